// plot/curve_table_reader.cpp: the header, the rows and the fields of a table.
#include "plot/curve_table_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/shown_text.h"
#include "plot/curve_reducer.h"
#include "plot/failure_reason.h"

namespace plot {

namespace {

constexpr std::string_view VOLTAGE_HEADER = "V_CE V";
constexpr std::string_view CURRENT_UNIT = "uA";
// NaN fails drawable() like any value beyond LARGEST_DRAWN, so a field marked with it gets no
// point.
constexpr double NOT_DRAWN = std::numeric_limits<double>::quiet_NaN();

// Strips blanks and tabs only and returns a view into the caller's text, which must outlive it.
// Once a first kept character is found a last one exists too, so the length never underflows.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Only `text` is folded, and only A to Z, so `lower` must already be in lower case.
bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + ('a' - 'A') : a) == b; });
}

bool isNotANumberWord(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  return equalsIgnoringCase(text, "nan") || equalsIgnoringCase(text, "inf") ||
         equalsIgnoringCase(text, "infinity");
}

// Exact powers of ten: a mantissa below 2^53 divided by one of them is
// correctly rounded, which covers every field bjt_vi writes.
constexpr double EXACT_POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A field quoted in a message, as every text from outside is shown.
std::string quoted(std::string_view text) { return platform::shownText(text, "\""); }

}  // namespace

// Sorts a field into number, left out or invalid. The form is checked by hand while the digits
// gather in an integer mantissa; the value is then one exact division or, failing that,
// from_chars. "-0.25" gives mantissa 25 and two fraction digits, so 25 / 100, negated.
TableField readTableField(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return {FieldKind::invalid, 0.0};
  if (text.find_first_not_of('*') == std::string_view::npos) return {FieldKind::leftOut, 0.0};
  if (isNotANumberWord(text)) return {FieldKind::leftOut, 0.0};

  // The decimal form [sign] digits [. digits] [e [sign] digits], checked here
  // because from_chars would also take "inf", hex digits after "0x" and so on.
  std::size_t i = 0;
  const bool negative = text[0] == '-';
  if (text[0] == '+' || text[0] == '-') ++i;
  // The number is converted without its sign, because from_chars refuses a leading '+'; the sign
  // is put back afterwards, which also keeps "-0.0" a negative zero.
  const std::size_t numberStart = i;
  std::uint64_t mantissa = 0;
  int digits = 0, fractionDigits = 0;
  bool exact = true;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      // Tested before the digit is added: below 900719925474099 the next mantissa is at most
      // 9007199254740989, still under 2^53. The flag is never set back, so a mantissa that wraps
      // on a longer number is not used.
      if (mantissa >= (std::uint64_t{1} << 53) / 10) exact = false;
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      ++digits;
      if (point) ++fractionDigits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // A lone sign or point ends here, while "5." and ".5" have a digit and pass.
  if (digits == 0) return {FieldKind::invalid, 0.0};
  if (i < text.size()) {
    if (text[i] != 'e' && text[i] != 'E') return {FieldKind::invalid, 0.0};
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    // An exponent needs a digit of its own: "1e" and "1e+" are invalid.
    if (j == text.size()) return {FieldKind::invalid, 0.0};
    for (; j < text.size(); ++j) {
      if (text[j] < '0' || text[j] > '9') return {FieldKind::invalid, 0.0};
    }
    // The mantissa leaves the exponent out, so even "1e0" must go through from_chars.
    exact = false;
  }

  double value;
  // EXACT_POWERS ends at 1e22, the largest power of ten binary64 holds exactly; the limit also
  // keeps the index inside the table.
  if (exact && fractionDigits <= 22) {
    value = static_cast<double>(mantissa) / EXACT_POWERS[fractionDigits];
    if (negative) value = -value;
  } else {
    const char* begin = text.data() + numberStart;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error == std::errc::result_out_of_range && stop == end) {
      // Beyond binary64: too large to draw (1e400), or a zero (1e-400).
      const std::size_t exponent = text.find_first_of("eE");
      if (exponent + 1 < text.size() && text[exponent + 1] == '-') return {FieldKind::number, negative ? -0.0 : 0.0};
      return {FieldKind::leftOut, 0.0, true};
    }
    if (error != std::errc() || stop != end) {
      return {FieldKind::invalid, 0.0};
    }
    if (negative) value = -value;
  }
  // A finite value can still be too large for the picture: 1e301 is left out here.
  if (!drawable(value)) return {FieldKind::leftOut, 0.0, true};
  return {FieldKind::number, value};
}

// Whether the header's text could stand for `value`. stepOf asks this for each curve with j steps,
// and `slack` widens the bounds by what the step itself may be off. NaN needs its own test because
// it equals nothing, itself included.
bool HeaderCurrent::shows(double value, double slack) const {
  switch (kind) {
    case Kind::number: return std::fabs(value - microamperes) <= HALF_TENTH + slack;
    case Kind::asterisks: return value >= TOO_WIDE_ABOVE - slack || value <= TOO_WIDE_BELOW + slack;
    case Kind::notFinite: return std::isnan(microamperes) ? std::isnan(value) : value == microamperes;
  }
  return false;
}

// Returns false so that callers can report and leave in one statement. The line is that of the
// record read last, and failed_ makes every later nextRow return false.
bool CurveTableReader::fail(std::string message) {
  failed_ = true;
  problem_ = {records_.lineNumber(), std::move(message)};
  return false;
}

bool CurveTableReader::fromRecordStatus(RecordReader::Status status) {
  if (status == RecordReader::Status::readError) {
    return fail("cannot read: " + failureReason(records_.readError()));
  }
  if (status == RecordReader::Status::tooLong) {
    return fail("a record longer than " + std::to_string(RecordReader::MAX_RECORD_LENGTH) +
                " bytes: not a curve table");
  }
  // The plain end of the file comes here: false, with failed_ left unset.
  return false;
}

// Must run before nextRow: it sizes values_, the field count every row is held to.
bool CurveTableReader::readHeader() {
  std::string_view record;
  const RecordReader::Status status = records_.next(record);
  if (status == RecordReader::Status::end) {
    problem_ = {1, "an empty file: not a curve table"};
    failed_ = true;
    return false;
  }
  if (status != RecordReader::Status::record) return fromRecordStatus(status);

  // The voltage field has no comma before it, so commas and curves are equal in number. The limit
  // is checked before anything is reserved for them.
  const std::size_t curves = static_cast<std::size_t>(std::count(record.begin(), record.end(), ','));
  if (curves > MAX_CURVES) {
    return fail("a header of " + std::to_string(curves) + " curves: bjt_plot draws at most " +
                std::to_string(MAX_CURVES) + " (the most bjt_vi writes)");
  }
  baseCurrents_.reserve(curves);
  std::size_t field = 0;
  for (;;) {
    const std::size_t comma = record.find(',');
    const std::string_view text = trimmed(record.substr(0, comma));
    ++field;
    if (field == 1) {
      if (text != VOLTAGE_HEADER) {
        return fail("not a curve table: the header does not begin with \"" + std::string(VOLTAGE_HEADER) + "\"");
      }
    } else {
      const bool unit = text.size() > CURRENT_UNIT.size() && text.ends_with(CURRENT_UNIT);
      // An empty amount becomes an invalid field below, so a missing unit and a bare "uA" get the
      // same message.
      const std::string_view amount = unit ? trimmed(text.substr(0, text.size() - CURRENT_UNIT.size())) : "";
      const bool asterisks = !amount.empty() && amount.find_first_not_of('*') == std::string_view::npos;
      const TableField value = amount.empty() ? TableField{FieldKind::invalid, 0.0} : readTableField(amount);
      // NaN and INF are base currents bjt_vi can write too (from a NaN or
      // infinite IBDelta); they keep their label as written.
      if (value.kind == FieldKind::invalid) {
        return fail("not a curve table: header field " + std::to_string(field) + " " + quoted(text) +
                    " is not a base current in uA");
      }
      HeaderCurrent current{HeaderCurrent::Kind::number, 0, value.value};
      // Asterisks also come back as leftOut, so they must be taken first; the next branch would
      // make them an infinity.
      if (asterisks) {
        current = {HeaderCurrent::Kind::asterisks, 0, NOT_DRAWN};
      } else if (value.kind == FieldKind::leftOut) {
        std::string_view word = amount;
        const bool negative = word[0] == '-';
        if (word[0] == '+' || word[0] == '-') word.remove_prefix(1);
        const double infinity = negative ? -std::numeric_limits<double>::infinity()
                                         : std::numeric_limits<double>::infinity();
        // The first letter after the sign decides: n is NaN, anything else an infinity of that
        // sign, including a number too large to draw.
        current = {HeaderCurrent::Kind::notFinite, 0, (word[0] == 'n' || word[0] == 'N') ? NOT_DRAWN : infinity};
      } else {
        const std::size_t point = amount.find('.');
        if (point != std::string_view::npos) {
          // Counting stops at the first character that is no digit, so an exponent adds nothing:
          // "30.0" has one decimal, "1.25e1" two. nameCurves takes the largest count as its upper
          // limit.
          const std::size_t digitsEnd = amount.find_first_not_of("0123456789", point + 1);
          current.decimals = static_cast<int>((digitsEnd == std::string_view::npos ? amount.size() : digitsEnd) -
                                              point - 1);
        }
      }
      baseCurrents_.push_back(current);
    }
    if (comma == std::string_view::npos) break;
    record.remove_prefix(comma + 1);
  }
  values_.assign(baseCurrents_.size() + 1, NOT_DRAWN);
  return true;
}

// True when the count was wrong and has been reported; false leaves the caller to name another
// cause. It counts the whole record, since readRow may have stopped partway.
bool CurveTableReader::fieldCountProblem(std::string_view record) {
  const std::size_t fields = static_cast<std::size_t>(std::count(record.begin(), record.end(), ',')) + 1;
  if (fields == values_.size()) return false;
  fail(std::to_string(fields) + (fields == 1 ? " field" : " fields") + " where the header has " +
       std::to_string(values_.size()));
  return true;
}

bool CurveTableReader::nextRow() {
  if (failed_) return false;
  for (;;) {
    std::string_view record;
    const RecordReader::Status status = records_.next(record);
    if (status != RecordReader::Status::record) return fromRecordStatus(status);
    if (trimmed(record).empty()) {
      // Told only if a row follows: blank lines at the end are no rows.
      if (blankLine_.line == 0 && !readRow(record)) {
        blankLine_ = problem_;
        failed_ = false;
      }
      continue;
    }
    if (blankLine_.line != 0) {
      problem_ = blankLine_;
      failed_ = true;
      return false;
    }
    return readRow(record);
  }
}

// Fills values_ in place, the voltage first. After a false return it may hold a mix of this row
// and the one before.
bool CurveTableReader::readRow(std::string_view record) {
  // One pass over the record. The fields bjt_vi writes ([-]digits.digit) are
  // read on the spot; any other field goes to readTableField whole.
  const char* p = record.data();
  const char* const end = p + record.size();
  std::uint64_t leftOut = 0;
  for (std::size_t i = 0;; ++i) {
    if (i == values_.size()) {
      fieldCountProblem(record);
      return false;
    }
    const char* const start = p;
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    std::uint64_t mantissa = 0;
    int digits = 0, fractionDigits = 0;
    bool point = false;
    for (; p < end; ++p) {
      // Unsigned subtraction turns characters below '0' into huge numbers, so one comparison
      // rejects both sides.
      const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
      if (digit < 10) {
        mantissa = mantissa * 10 + digit;
        ++digits;
        fractionDigits += point ? 1 : 0;
      } else if (*p == '.' && !point) {
        point = true;
      } else {
        break;
      }
    }
    double value;
    // Below 10^15 the mantissa is exact, and so is its quotient's rounding.
    if (digits > 0 && digits <= 15 && (p == end || *p == ',')) {
      // "-12.5" arrives as mantissa 125 with one fraction digit: 125 / 10, negated. At most 15
      // digits also means at most 15 after the point, within the table.
      value = static_cast<double>(mantissa) / EXACT_POWERS[fractionDigits];
      if (negative) value = -value;
      // The voltage column does not count towards the decimals, nor do fields that take the slower
      // path. decimalsSeen_ tells whole-number currents from none read yet.
      if (i > 0 && (!decimalsSeen_ || fractionDigits > mostDecimals_)) {
        mostDecimals_ = fractionDigits;
        decimalsSeen_ = true;
      }
    } else {
      // The scan stopped at or before the field's comma, so searching on from p cannot skip one;
      // the text is then taken from `start`, sign and blanks included.
      const void* comma = std::memchr(p, ',', static_cast<std::size_t>(end - p));
      p = comma != nullptr ? static_cast<const char*>(comma) : end;
      const std::string_view text(start, static_cast<std::size_t>(p - start));
      const TableField field = readTableField(text);
      if (field.kind == FieldKind::invalid) {
        // A wrong number of fields is reported in preference to the bad field.
        if (!fieldCountProblem(record)) {
          fail("field " + std::to_string(i + 1) + " " + quoted(text) + " is not a number");
        }
        return false;
      }
      if (field.kind == FieldKind::leftOut) {
        ++leftOut;
        if (field.tooLarge) ++leftOut_.tooLarge;
        if (i == 0) ++leftOut_.voltages;
      }
      value = field.kind == FieldKind::number ? field.value : NOT_DRAWN;
    }
    values_[i] = value;
    if (p == end) {
      if (i + 1 != values_.size()) {
        fieldCountProblem(record);
        return false;
      }
      break;
    }
    // After a trailing comma p equals end and the loop runs once more, so the empty last field is
    // seen and refused.
    ++p;  // the comma
  }
  if (leftOut > 0) {
    // firstLine has to be set before the addition, while a zero count still marks the first row
    // with something left out.
    if (leftOut_.count == 0) leftOut_.firstLine = records_.lineNumber();
    leftOut_.count += leftOut;
  }
  return true;
}

}  // namespace plot
