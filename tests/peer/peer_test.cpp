// recio beside a real Fortran run-time: the same formatted statements
// through recio (in this process, internal records) and through a small
// program built with gfortran (fortran_peer.f90), compared byte for byte and
// bit for bit.
//
// The statements are random, from a fixed seed, and keep to what the
// Fortran standard defines: WRITE of a 64-bit real through F, E, D, ES, EN
// and G, of a 32-bit integer through I, with widths, digits, exponent
// digits, scale factors and sign modes; READ of real and integer fields with
// blanks in either mode. Every difference must be one of the families that
// docs/recio.md lists in its table of differences, each a rule of recio's own
// or of gfortran's; the test prints how many cases agree, in all and for
// each family. RECIO_PEER_CASES sets the number of cases (default 40000),
// RECIO_PEER_SEED the seed, RECIO_PEER_SHOW=<family> prints that family's
// cases. The gfortran column of those tables is held to gfortran too.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recio/recio.h"
#include "tests/docs/example_cells.h"
#include "tests/docs/markdown_blocks.h"
#include "tests/support/child_process.h"

namespace peer {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t RECORD_LENGTH = 80;  // of a READ's record, on both sides
constexpr std::size_t WRITE_LENGTH = 512;  // of a WRITE's internal record

enum class CaseKind { writeReal, writeInteger, readReal, readInteger };

struct Case {
  CaseKind kind = CaseKind::writeReal;
  std::string form;  // the template, the same text for both
  double real = 0;
  std::int32_t integer = 0;
  std::string record;  // of a READ

  bool isWrite() const { return kind == CaseKind::writeReal || kind == CaseKind::writeInteger; }
};

// What one side made of a case: a status (0, or recio's code, or gfortran's
// IOSTAT=) and the record written, or the bits of the value read.
struct Result {
  std::int32_t status = 0;
  std::string text;  // written record up to its last non-blank, or what was read
};

std::string hexBits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  std::ostringstream text;
  text << std::uppercase << std::hex << std::setw(16) << std::setfill('0') << bits;
  return text.str();
}

double fromHexBits(const std::string& text) {
  const std::uint64_t bits = std::stoull(text, nullptr, 16);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string rightTrimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Sentinels the read starts from, on both sides, so that a value a failed
// read leaves alone shows as such.
const double REAL_SENTINEL = fromHexBits("7FF4000000000000");
constexpr std::int32_t INTEGER_SENTINEL = -77777;

Result throughRecio(const Case& c) {
  Result result;
  const recio::FormatDesignation format = recio::FormatDesignation::of(c.form);
  if (c.isWrite()) {
    std::string record(WRITE_LENGTH, ' ');
    const recio::UnitDesignation unit = recio::UnitDesignation::internal(record.data(), record.size());
    result.status = c.kind == CaseKind::writeReal ? recio::executeWrite(unit, format, c.real)
                                                  : recio::executeWrite(unit, format, c.integer);
    result.text = rightTrimmed(record);
    return result;
  }
  std::string record = c.record;
  record.resize(RECORD_LENGTH, ' ');
  const recio::UnitDesignation unit = recio::UnitDesignation::internal(record.data(), record.size());
  if (c.kind == CaseKind::readReal) {
    double value = REAL_SENTINEL;
    result.status = recio::executeRead(unit, format, value);
    result.text = hexBits(value);
  } else {
    std::int32_t value = INTEGER_SENTINEL;
    result.status = recio::executeRead(unit, format, value);
    result.text = std::to_string(value);
  }
  return result;
}

// The cases through the gfortran program, in one run.
bool throughFortran(const std::vector<Case>& cases, std::vector<Result>& results, std::string& failure) {
  const fs::path directory = fs::temp_directory_path() / ("recio_peer_" + std::to_string(::getpid()));
  fs::create_directories(directory);
  const fs::path input = directory / "cases.txt";
  {
    std::ofstream out(input, std::ios::binary);
    for (const Case& c : cases) {
      switch (c.kind) {
        case CaseKind::writeReal: out << "WR\n" << c.form << "\n" << hexBits(c.real) << "\n"; break;
        case CaseKind::writeInteger: out << "WI\n" << c.form << "\n" << c.integer << "\n"; break;
        case CaseKind::readReal: out << "RR\n" << c.form << "\n" << c.record << "\n"; break;
        case CaseKind::readInteger: out << "RI\n" << c.form << "\n" << c.record << "\n"; break;
      }
    }
  }
  e2e::ChildRun run;
  run.program = FORTRAN_PEER;
  run.arguments = {input.string()};
  run.directory = directory.string();
  run.run();
  std::error_code ignored;
  fs::remove_all(directory, ignored);
  if (run.status != 0) {
    failure = "the Fortran peer ended with status " + std::to_string(run.status) + ": " + run.err;
    return false;
  }
  std::istringstream lines(run.out);
  results.clear();
  for (std::string line; std::getline(lines, line);) {
    const std::size_t blank = line.find(' ');
    Result r;
    r.status = std::stoi(line.substr(0, blank));
    r.text = blank == std::string::npos ? "" : line.substr(blank + 1);
    results.push_back(r);
  }
  if (results.size() != cases.size()) {
    failure = "the Fortran peer answered " + std::to_string(results.size()) + " of " + std::to_string(cases.size()) +
              " cases";
    return false;
  }
  return true;
}

// ------------------------------------------------------------- the cases

class CaseMaker {
 public:
  explicit CaseMaker(std::uint64_t seed) : random_(seed) {}

  Case next() {
    const int pick = below(100);
    if (pick < 55) return writeReal();
    if (pick < 65) return writeInteger();
    if (pick < 92) return readReal();
    return readInteger();
  }

 private:
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(int percent) { return below(100) < percent; }

  std::string signMode() {
    switch (below(6)) {
      case 0: return "SP,";
      case 1: return "SS,";
      case 2: return "S,";
      default: return "";
    }
  }

  // A value of the kinds that tell editors apart: short decimals, exact
  // binary fractions (ties), any bit pattern, and the special values.
  double realValue() {
    double v = 0;
    switch (below(10)) {
      case 0:
      case 1:
      case 2: {
        // digits × 10^n, as a program's data look
        const int digits = between(1, 17);
        std::string text;
        for (int i = 0; i < digits; ++i) text += static_cast<char>('0' + (i == 0 ? between(1, 9) : below(10)));
        text += "e" + std::to_string(between(-25, 25));
        v = std::strtod(text.c_str(), nullptr);
        break;
      }
      case 3:
      case 4: {
        // an odd multiple of a power of two: ties at some digit
        v = std::ldexp(static_cast<double>(2 * between(0, 5000) + 1), -between(1, 12));
        break;
      }
      case 5:
      case 6:
      case 7: {
        // any significand, a moderate exponent
        std::uint64_t bits = std::uniform_int_distribution<std::uint64_t>()(random_) & 0x000FFFFFFFFFFFFFULL;
        bits |= static_cast<std::uint64_t>(1023 + between(-70, 70)) << 52;
        std::memcpy(&v, &bits, sizeof v);
        break;
      }
      case 8: {
        // any exponent at all, subnormals among them
        std::uint64_t bits = std::uniform_int_distribution<std::uint64_t>()(random_) & 0x7FEFFFFFFFFFFFFFULL;
        std::memcpy(&v, &bits, sizeof v);
        break;
      }
      default: {
        const double specials[] = {0.0,  1.0,         0.5,         0.1,          0.05,
                                   9.5,  99.95,       0.999999,    1e15,         1e16,
                                   1e22, 123456789.0, HUGE_VAL,    std::nan(""), 5e-324,
                                   2.2250738585072014e-308,         1.7976931348623157e308};
        v = specials[below(static_cast<int>(std::size(specials)))];
      }
    }
    return chance(40) ? -v : v;
  }

  // A scale factor for the descriptor, mostly within what the standard
  // allows for E and D (-d < k < d + 2), sometimes outside it.
  std::string scaleFactor(char letter, int d) {
    if (!chance(30)) return "";
    int k = 0;
    if (letter == 'E' || letter == 'D') {
      k = chance(90) ? between(-d + 1, d + 1) : between(-d - 2, d + 4);
    } else {
      k = between(-4, 4);
    }
    return std::to_string(k) + "P,";
  }

  std::string realDescriptor(char& letter, int& d) {
    const char* letters[] = {"F", "F", "E", "E", "D", "ES", "EN", "G", "G"};
    const std::string name = letters[below(static_cast<int>(std::size(letters)))];
    letter = name == "ES" ? 'S' : name == "EN" ? 'N' : name[0];
    const int w = between(2, 30);
    if (letter == 'F') {
      d = between(0, std::min(w - 1, 18));
      if (chance(5)) return "F0." + std::to_string(d);
      return "F" + std::to_string(w) + "." + std::to_string(d);
    }
    d = between(letter == 'S' || letter == 'N' ? 0 : 1, std::min(std::max(w - 1, 1), 18));
    std::string text = name + std::to_string(w) + "." + std::to_string(d);
    // Dw.d takes no exponent width.
    if (letter != 'D' && chance(35)) text += "E" + std::to_string(between(1, 4));
    return text;
  }

  Case writeReal() {
    Case c;
    c.kind = CaseKind::writeReal;
    char letter = 0;
    int d = 0;
    const std::string descriptor = realDescriptor(letter, d);
    c.form = "(" + signMode() + scaleFactor(letter, d) + descriptor + ",'|')";
    c.real = realValue();
    return c;
  }

  Case writeInteger() {
    Case c;
    c.kind = CaseKind::writeInteger;
    std::string descriptor = "I" + std::to_string(between(chance(5) ? 0 : 1, 15));
    // Iw.m with m no greater than w.
    if (chance(40) && descriptor != "I0")
      descriptor += "." + std::to_string(between(0, std::stoi(descriptor.substr(1))));
    c.form = "(" + signMode() + descriptor + ",'|')";
    const int digits = between(1, 10);
    std::int64_t v = std::uniform_int_distribution<std::int64_t>(0, 9999999999LL)(random_);
    for (int i = digits; i < 10; ++i) v /= 10;
    if (chance(40)) v = -v;
    if (chance(3)) v = chance(50) ? INT32_MIN : 0;
    c.integer = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    return c;
  }

  std::string digits(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += static_cast<char>('0' + below(10));
    return text;
  }

  // A blank put between two digits of a field, as a hand-edited record may
  // have it (elsewhere, under BZ, it would make a field the standard does not
  // define: a zero between an exponent letter and its sign).
  std::string withInnerBlanks(std::string text) {
    if (text.size() < 2 || !chance(10)) return text;
    const std::size_t at = static_cast<std::size_t>(between(1, static_cast<int>(text.size()) - 1));
    if (std::isdigit(static_cast<unsigned char>(text[at - 1])) && std::isdigit(static_cast<unsigned char>(text[at]))) {
      text.insert(at, " ");
    }
    return text;
  }

  std::string sign() {
    switch (below(4)) {
      case 0: return "-";
      case 1: return "+";
      default: return "";
    }
  }

  // A real field of the standard's form: a sign, digits with or without a
  // point, and an exponent with a letter or with a sign alone.
  std::string realField() {
    if (chance(4)) return chance(50) ? "" : sign();
    std::string mantissa;
    const int before = between(0, 12), after = between(0, 12);
    mantissa = digits(before);
    if (chance(70)) mantissa += "." + digits(after);
    if (mantissa.find_first_of("0123456789") == std::string::npos) mantissa += digits(between(1, 3));
    if (chance(15)) mantissa = digits(between(13, 25)) + (chance(50) ? "." + digits(between(0, 8)) : "");
    std::string exponent;
    if (chance(40)) {
      const std::string letters[] = {"E", "e", "D", "d"};
      const std::string signs[] = {"", "+", "-"};
      const int size = chance(10) ? 3 : between(1, 2);
      if (chance(80)) {
        exponent = letters[below(4)] + signs[below(3)] + digits(size);
      } else {
        exponent = (chance(50) ? "+" : "-") + digits(size);
      }
    }
    return withInnerBlanks(sign() + mantissa + exponent);
  }

  Case readReal() {
    Case c;
    c.kind = CaseKind::readReal;
    const std::string field = realField();
    const int lead = chance(30) ? between(1, 4) : 0;
    const int trail = chance(30) ? between(1, 4) : 0;
    c.record =
        std::string(static_cast<std::size_t>(lead), ' ') + field + std::string(static_cast<std::size_t>(trail), ' ');
    // The descriptor's width covers the field, sometimes less of it when
    // what it leaves is a field still (no exponent letter or sign cut from
    // its digits).
    int width = static_cast<int>(c.record.size());
    if (chance(10)) {
      const int shorter = std::max(1, width - between(1, 3));
      const std::string kept = rightTrimmed(c.record.substr(0, static_cast<std::size_t>(shorter)));
      if (!kept.empty() && std::string("EeDd+-. ").find(kept.back()) == std::string::npos) width = shorter;
    }
    width = std::max(width, 1);
    const char* letters[] = {"F", "E", "D", "G", "ES", "EN"};
    const std::string name = letters[below(static_cast<int>(std::size(letters)))];
    const int d = between(0, 15);
    std::string modes;
    if (chance(25)) modes += chance(50) ? "BZ," : "BN,";
    if (chance(20)) modes += std::to_string(between(-4, 4)) + "P,";
    c.form = "(" + modes + name + std::to_string(width) + "." + std::to_string(d) + ")";
    return c;
  }

  Case readInteger() {
    Case c;
    c.kind = CaseKind::readInteger;
    std::string field;
    if (chance(5)) {
      field = chance(50) ? "" : sign();
    } else {
      field = withInnerBlanks(sign() + digits(chance(5) ? between(10, 12) : between(1, 9)));
    }
    const int lead = chance(30) ? between(1, 4) : 0;
    c.record = std::string(static_cast<std::size_t>(lead), ' ') + field + (chance(30) ? "  " : "");
    std::string modes = chance(25) ? (chance(50) ? "BZ," : "BN,") : "";
    c.form = "(" + modes + "I" + std::to_string(std::max<std::size_t>(1, c.record.size())) + ")";
    return c;
  }

  std::mt19937_64 random_;
};

// ------------------------------------------------------ the differences

// A field of a WRITE as a decimal number: its sign, all its digits in order
// (leading zeros included), and the power of ten of its last digit.
struct Decimal {
  bool negative = false;
  std::string digits;
  int lastPower = 0;
  bool exponentForm = false;
  bool valid = false;
};

Decimal decimalOf(const std::string& field) {
  Decimal d;
  std::string text;
  for (char c : field) {
    if (c != ' ') text += c;
  }
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) d.negative = text[i++] == '-';
  int fraction = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      d.digits += c;
      if (point) ++fraction;
    } else {
      break;
    }
  }
  int exponent = 0;
  if (i < text.size()) {
    d.exponentForm = true;
    if (text[i] == 'E' || text[i] == 'D') ++i;
    if (i >= text.size()) return d;
    exponent = std::atoi(text.c_str() + i);
  }
  d.lastPower = exponent - fraction;
  d.valid = !d.digits.empty();
  return d;
}

bool allZeros(const std::string& digits) { return digits.find_first_not_of('0') == std::string::npos; }

// |a - b| in units of 10^power, as a decimal string without leading zeros.
std::string difference(const Decimal& a, const Decimal& b, int& power) {
  power = std::min(a.lastPower, b.lastPower);
  std::string x = a.digits + std::string(static_cast<std::size_t>(a.lastPower - power), '0');
  std::string y = b.digits + std::string(static_cast<std::size_t>(b.lastPower - power), '0');
  const std::size_t n = std::max(x.size(), y.size());
  x.insert(0, n - x.size(), '0');
  y.insert(0, n - y.size(), '0');
  if (a.negative != b.negative && !(allZeros(x) && allZeros(y))) {
    // Of opposite signs: the sum of the magnitudes.
    std::string sum(n + 1, '0');
    int carry = 0;
    for (std::size_t i = n; i-- > 0;) {
      const int v = (x[i] - '0') + (y[i] - '0') + carry;
      sum[i + 1] = static_cast<char>('0' + v % 10);
      carry = v / 10;
    }
    sum[0] = static_cast<char>('0' + carry);
    x = sum;
  } else {
    if (x < y) std::swap(x, y);
    int borrow = 0;
    for (std::size_t i = n; i-- > 0;) {
      int v = (x[i] - '0') - (y[i] - '0') - borrow;
      borrow = v < 0 ? 1 : 0;
      x[i] = static_cast<char>('0' + (v + 10) % 10);
    }
  }
  x.erase(0, std::min(x.find_first_not_of('0'), x.size()));
  return x.empty() ? "0" : x;
}

// The exact value of |x| as significant digits S and a power P, |x| = 0.S × 10^P.
void exactDigits(double x, std::string& digits, int& power) {
  char text[1100];
  const auto end = std::to_chars(text, text + sizeof text, std::fabs(x), std::chars_format::scientific, 800).ptr;
  const std::string s(text, end);
  const std::size_t e = s.find('e');
  digits = s.substr(0, 1) + s.substr(2, e - 2);
  power = std::atoi(s.c_str() + e + 1) + 1;
  digits.erase(digits.find_last_not_of('0') + 1);
  if (digits.empty()) digits = "0";
}

// The power just above a field's first significant digit: |value| = 0.S × 10^top.
int topPower(const Decimal& d) {
  const std::size_t first = d.digits.find_first_not_of('0');
  if (first == std::string::npos) return d.lastPower;
  return d.lastPower + static_cast<int>(d.digits.size() - first);
}

// How far recio's digits of x may lie from its exact ones, in units of the
// 17th significant digit: the scaling by 10^q (q its decimal exponent) rounds
// at every step of the powering, more steps and larger errors the farther q
// is from 0 (measured: about 22 units near 1, 80 near the ends of the range).
double digitNoise(double x) { return 30 + 0.35 * std::fabs(std::log10(std::fabs(x))); }

// True when the exact value of x × 10^shift lies at, or within recio's digit
// noise of, the middle between two numbers whose last digit has the power
// lastPower: recio rounds that middle up, gfortran to the even neighbour, and
// next to it recio's digits may fall on either side.
bool nearTie(double x, int shift, int lastPower) {
  std::string digits;
  int power = 0;
  exactDigits(x, digits, power);
  power += shift;
  const int cut = power - lastPower;  // the significant digits up to the last one written
  if (cut < 0 || cut > 17) return false;
  const std::string rest =
      static_cast<std::size_t>(cut) < digits.size() ? digits.substr(static_cast<std::size_t>(cut)) : "";
  const double fraction = std::strtod(("0." + rest.substr(0, 30)).c_str(), nullptr);
  return std::fabs(fraction - 0.5) <= digitNoise(x) * std::pow(10.0, cut - 17);
}

// The parts of a WRITE template as the cases make them.
struct Written {
  char letter = 0;  // F, E, D, S (ES), N (EN), G, I
  int d = 0;
  bool exponentGiven = false;
  int k = 0;
  bool plus = false;
};

Written writtenOf(const std::string& form) {
  Written p;
  static const std::regex scale(R"(([-+]?\d+)P,)");
  std::smatch m;
  if (std::regex_search(form, m, scale)) p.k = std::stoi(m[1]);
  p.plus = form.find("SP,") != std::string::npos;
  static const std::regex descriptor(R"((ES|EN|F|E|D|G|I)(\d+)(?:\.(\d+))?(?:E(\d+))?,'\|')");
  if (std::regex_search(form, m, descriptor)) {
    const std::string name = m[1];
    p.letter = name == "ES" ? 'S' : name == "EN" ? 'N' : name[0];
    p.d = m[3].matched ? std::stoi(m[3]) : 0;
    p.exponentGiven = m[4].matched;
  }
  return p;
}

std::string fieldOf(const std::string& record) { return record.substr(0, record.rfind('|')); }
bool stars(const std::string& field) { return !field.empty() && field.find_first_not_of('*') == std::string::npos; }

// The family a difference of a WRITE of a real belongs to, or "".
std::string writeFamily(const Case& c, const Result& ours, const Result& theirs) {
  const double x = c.real;
  const Written p = writtenOf(c.form);
  const bool eForm = p.letter == 'E' || p.letter == 'D' || p.letter == 'G';
  if (theirs.status != 0) {
    // gfortran refuses a scale factor the standard does not allow for the
    // exponent form; recio writes what its rule makes of it.
    if (ours.status == 0 && eForm && !(p.k > -p.d && p.k < p.d + 2)) return "scale-range";
    return "";
  }
  if (ours.status != 0) return "";
  const std::string a = fieldOf(ours.text), b = fieldOf(theirs.text);
  if (std::isinf(x)) return "INF";
  if (std::isnan(x)) return "NaN-sign";
  const Decimal r = decimalOf(a), g = decimalOf(b);
  const bool oursZero = r.valid && allZeros(r.digits), theirsZero = g.valid && allZeros(g.digits);
  if (x != 0 && std::fabs(x) < 2.2250738585072014e-308) return "subnormal";
  if (p.letter == 'G' && x == 0) return "G-zero";
  if (std::signbit(x) && oursZero && !r.negative && ((theirsZero && g.negative) || stars(b))) return "zero-sign";
  if (p.plus && oursZero && a.find('+') == std::string::npos &&
      ((theirsZero && b.find('+') != std::string::npos) || stars(b))) {
    return "SP-zero";
  }
  if (x == 0 && (p.letter == 'E' || p.letter == 'D' || p.letter == 'S' || p.letter == 'N')) return "zero-exponent-form";
  if (p.letter == 'G' && p.k != 0) return "G-scale";
  // The 17th significant digit rounded up into a new one: recio's field
  // overflows where gfortran's still fits, or fits where gfortran's, with
  // its sixteen nines and more, does not.
  std::string exact;
  int exactPower = 0;
  exactDigits(x, exact, exactPower);
  if (stars(a) != stars(b) && exact.compare(0, 16, std::string(16, '9')) == 0) return "16-digits";
  if (stars(a) != stars(b) || !r.valid || !g.valid) {
    // Ew.dEe with an exponent too wide for e digits: the standard asks for
    // asterisks, recio drops the letter as for Ew.d.
    if (stars(b) && p.exponentGiven && r.exponentForm && a.find_first_of("ED") == std::string::npos) {
      return "exponent-width";
    }
    return "";
  }
  // G takes the F form for a value that rounds to 0.1 at d decimals, where
  // the standard takes the E form below 0.1 - 0.5 × 10^(-d-1).
  if (r.exponentForm != g.exponentForm) {
    return p.letter == 'G' && std::fabs(x) < 0.1 && !r.exponentForm && g.exponentForm ? "G-form" : "";
  }
  int power = 0;
  const std::string apart = difference(r, g, power);
  // Sixteen significant digits or more: recio's digits come from a binary64
  // value, exact to about 16 of them, and are zeros from the 17th on.
  const int top = topPower(g);
  if (top - std::min(r.lastPower, g.lastPower) >= 16 &&
      static_cast<int>(apart.size()) + power <= top - 15) {  // less than ten units of the 16th digit
    return "16-digits";
  }
  // F shows x × 10^k; the other forms show x itself.
  const int shift = p.letter == 'F' ? p.k : 0;
  // (A carry into a new digit may move the exponent: the unit is gfortran's.)
  if (apart == "1" && power == g.lastPower && nearTie(x, shift, g.lastPower)) return "half-up";
  return "";
}

// The family a difference of a WRITE of an integer belongs to, or "".
std::string integerFamily(const Case& c, const Result& ours, const Result& theirs) {
  if (c.integer == 0 && writtenOf(c.form).plus && ours.status == 0 && theirs.status == 0 &&
      (fieldOf(theirs.text).find('+') != std::string::npos || stars(fieldOf(theirs.text)))) {
    return "SP-zero";
  }
  return "";
}

// The field as recio edits it: blanks removed, or under BZ those after its
// first character turned into zeros.
std::string editedField(const std::string& field, bool blankZero) {
  std::string text;
  bool started = false;
  for (char ch : field) {
    if (ch != ' ') started = true;
    if (ch != ' ') {
      text += ch;
    } else if (blankZero && started) {
      text += '0';
    }
  }
  return text;
}

// True for a field recio must read exactly as gfortran does: at most 15
// significant digits, and a power of ten within ±22 whatever the implied
// decimals and the scale factor make of it.
bool exactlyConverted(const std::string& text, int d, int k) {
  std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  std::string mantissa;
  int fraction = 0;
  bool point = false;
  for (; i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'); ++i) {
    if (text[i] == '.') {
      point = true;
    } else {
      mantissa += text[i];
      if (point) ++fraction;
    }
  }
  if (!point) fraction = d;  // the implied point: zeros put in front of a short mantissa
  const std::size_t first = mantissa.find_first_not_of('0');
  const std::size_t significant = first == std::string::npos ? 0 : mantissa.size() - first;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) ++i;
  const int exponent = i < text.size() ? std::abs(std::atoi(text.c_str() + i)) : 0;
  return significant <= 15 && exponent + fraction + std::abs(k) <= 22;
}

// The family a difference of a READ belongs to, or "".
std::string readFamily(const Case& c, const Result& ours, const Result& theirs) {
  static const std::regex descriptor(R"((?:ES|EN|[FEDGI])(\d+)(?:\.(\d+))?)");
  static const std::regex scale(R"(([-+]?\d+)P,)");
  static const std::regex longExponent(R"([EeDd+-][+-]?0*(\d{5,})$)");
  std::smatch m;
  std::string field = c.record;
  int d = 0, k = 0;
  if (std::regex_search(c.form, m, descriptor)) {
    field = field.substr(0, std::stoul(m[1]));
    d = m[2].matched ? std::stoi(m[2]) : 0;
  }
  if (std::regex_search(c.form, m, scale)) k = std::stoi(m[1]);
  const std::string text = editedField(field, c.form.find("BZ,") != std::string::npos);
  const std::string squeezed = editedField(field, false);
  if (squeezed == "-" || squeezed == "+") return "sign-only";
  if (ours.status != 0 || theirs.status != 0) {
    // gfortran refuses exponents beyond its range; recio reads them, to
    // infinity or zero.
    if (ours.status == 0 && theirs.status != 0 && std::regex_search(text, m, longExponent)) return "long-exponent";
    return "";
  }
  if (c.kind == CaseKind::readInteger) return "";
  // A sign before the digits keeps the scale factor from the value.
  const bool exponent = text.find_first_of("EeDd+-", 1) != std::string::npos;
  if (k != 0 && (text[0] == '-' || text[0] == '+') && !exponent) return "signed-scale";
  const double a = fromHexBits(ours.text), b = fromHexBits(theirs.text);
  if (std::isfinite(a) && std::isfinite(b) && std::signbit(a) == std::signbit(b) &&
      !exactlyConverted(text, d, exponent ? 0 : k)) {
    std::uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    if ((x > y ? x - y : y - x) <= 64) return "truncating-conversion";
  }
  return "";
}

std::string describe(const Case& c) {
  std::ostringstream text;
  text << c.form << " ";
  switch (c.kind) {
    case CaseKind::writeReal: text << std::setprecision(17) << c.real << " (" << hexBits(c.real) << ")"; break;
    case CaseKind::writeInteger: text << c.integer; break;
    default: text << "\"" << c.record << "\"";
  }
  return text.str();
}

std::string describe(const Result& r) { return "status " + std::to_string(r.status) + " \"" + r.text + "\""; }

std::size_t settingOr(const char* name, std::size_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::stoull(value) : fallback;
}

bool agree(const Result& ours, const Result& theirs) {
  if (ours.status != 0 || theirs.status != 0) return ours.status != 0 && theirs.status != 0;
  return ours.text == theirs.text;
}

// The tables of docs/recio.md that hold a family and gfortran's answer.
std::vector<const docs::Table*> differenceTables(const docs::Document& reference) {
  std::vector<const docs::Table*> tables;
  for (const docs::Table& t : reference.tables) {
    if (t.column("family") >= 0 && t.column("gfortran") >= 0) tables.push_back(&t);
  }
  return tables;
}

std::string cellOf(const docs::Table& t, const docs::TableRow& row, const char* name) {
  const int c = t.column(name);
  return c >= 0 && static_cast<std::size_t>(c) < row.cells.size() ? row.cells[static_cast<std::size_t>(c)] : "";
}

#define SKIP_WITHOUT_GFORTRAN()                                                                          \
  if (std::string(FORTRAN_PEER).empty()) {                                                               \
    GTEST_SKIP() << "gfortran was not found when the build was configured: install it (apt-get install " \
                    "gfortran) and configure again to compare recio with its run-time";                  \
  }

TEST(FortranPeer, RandomStatementsDifferOnlyByTheFamiliesOfTheReference) {
  SKIP_WITHOUT_GFORTRAN();
  std::set<std::string> listed;
  const docs::Document reference = docs::readDocument(RECIO_REFERENCE);
  for (const docs::Table* t : differenceTables(reference)) {
    for (const docs::TableRow& row : t->rows) listed.insert(docs::codeSpan(cellOf(*t, row, "family")));
  }
  ASSERT_FALSE(listed.empty()) << "docs/recio.md lists no family of differences";

  const std::size_t count = settingOr("RECIO_PEER_CASES", 40000);
  const std::uint64_t seed = settingOr("RECIO_PEER_SEED", 27);
  CaseMaker maker(seed);
  std::vector<Case> cases;
  for (std::size_t i = 0; i < count; ++i) cases.push_back(maker.next());
  std::vector<Result> fortran;
  std::string failure;
  ASSERT_TRUE(throughFortran(cases, fortran, failure)) << failure;

  // RECIO_PEER_SHOW=<family> prints the cases of that family.
  const std::string show = std::getenv("RECIO_PEER_SHOW") ? std::getenv("RECIO_PEER_SHOW") : "";
  std::size_t same = 0;
  std::map<std::string, std::size_t> families;
  std::vector<std::string> unexplained;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Result ours = throughRecio(cases[i]);
    if (agree(ours, fortran[i])) {
      ++same;
      continue;
    }
    const std::string family = cases[i].kind == CaseKind::writeReal      ? writeFamily(cases[i], ours, fortran[i])
                               : cases[i].kind == CaseKind::writeInteger ? integerFamily(cases[i], ours, fortran[i])
                                                                         : readFamily(cases[i], ours, fortran[i]);
    const std::string shown =
        describe(cases[i]) + "\n   recio    " + describe(ours) + "\n   gfortran " + describe(fortran[i]);
    if (family.empty() || !listed.contains(family)) {
      unexplained.push_back((family.empty() ? "" : "(" + family + ", not in docs/recio.md) ") + shown);
      continue;
    }
    ++families[family];
    if (show == family) std::cout << family << ": " << shown << "\n";
  }

  const auto percent = [&](std::size_t n) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(2) << 100.0 * static_cast<double>(n) / static_cast<double>(cases.size())
         << "%";
    return text.str();
  };
  std::cout << "recio and gfortran on " << cases.size() << " random statements (seed " << seed << "): identical "
            << same << " (" << percent(same) << ")\n";
  for (const auto& [family, n] : families) std::cout << "  " << family << ": " << n << " (" << percent(n) << ")\n";
  std::cout << "  unexplained: " << unexplained.size() << "\n";
  for (std::size_t i = 0; i < unexplained.size() && i < 20; ++i) ADD_FAILURE() << unexplained[i];
}

// The gfortran column of the reference's tables of differences: each row's
// statement through the Fortran peer gives what the column says.
TEST(FortranPeer, TheReferenceSaysWhatGfortranDoes) {
  SKIP_WITHOUT_GFORTRAN();
  const docs::Document reference = docs::readDocument(RECIO_REFERENCE);
  std::vector<Case> cases;
  std::vector<std::string> expected, where;
  for (const docs::Table* t : differenceTables(reference)) {
    const bool write = t->column("items") >= 0;
    for (const docs::TableRow& row : t->rows) {
      where.push_back("docs/recio.md:" + std::to_string(row.line));
      Case c;
      const std::string form = docs::codeSpan(cellOf(*t, row, "template"));
      std::vector<docs::ExampleValue> values;
      ASSERT_TRUE(docs::exampleValues(cellOf(*t, row, write ? "items" : "values"), values) && values.size() == 1)
          << where.back() << ": one number";
      const bool real = values[0].kind == docs::ExampleValue::Kind::real;
      const std::string answer = cellOf(*t, row, "gfortran");
      if (write) {
        // The sentinel after the field shows its trailing blanks.
        c.kind = real ? CaseKind::writeReal : CaseKind::writeInteger;
        c.form = form.substr(0, form.rfind(')')) + ",'|')";
        c.real = values[0].real;
        c.integer = values[0].integer;
        expected.push_back(answer == "error" ? "error" : docs::quotedStrings(answer).at(0) + "|");
      } else {
        c.kind = real ? CaseKind::readReal : CaseKind::readInteger;
        c.form = form;
        c.record = docs::quotedStrings(cellOf(*t, row, "records")).at(0);
        std::vector<docs::ExampleValue> read;
        if (answer != "error") {
          ASSERT_TRUE(docs::exampleValues(answer, read) && read.size() == 1) << where.back();
        }
        expected.push_back(answer == "error" ? "error"
                           : real            ? hexBits(read[0].real)
                                             : std::to_string(read[0].integer));
      }
      cases.push_back(c);
    }
  }
  ASSERT_FALSE(cases.empty());
  std::vector<Result> fortran;
  std::string failure;
  ASSERT_TRUE(throughFortran(cases, fortran, failure)) << failure;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string got = fortran[i].status != 0 ? "error" : fortran[i].text;
    EXPECT_EQ(got, expected[i]) << where[i] << ": " << describe(cases[i]);
  }
}

}  // namespace
}  // namespace peer
