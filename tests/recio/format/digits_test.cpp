// Digit generation and rounding, checked against a slow reference: the same
// binary64 scaling (it is part of the result), then the exact decimal
// expansion of the scaled value by big-integer arithmetic, truncation and
// half-up rounding on plain strings.
#include "recio/format/editing/digits.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace recio::detail {
namespace {

double fromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

struct Reference {
  std::string digits;  // 20 characters
  std::int32_t point;
  bool operator==(const Reference&) const = default;
};

// Decimal text of m * 5^fives, by schoolbook arithmetic in base 10^9.
std::string timesPowerOfFive(std::uint64_t m, int fives) {
  std::vector<std::uint64_t> limbs;  // little-endian, base 10^9
  for (; m != 0; m /= 1000000000) limbs.push_back(m % 1000000000);
  for (int i = 0; i < fives; ++i) {
    std::uint64_t carry = 0;
    for (std::uint64_t& limb : limbs) {
      std::uint64_t v = limb * 5 + carry;
      limb = v % 1000000000;
      carry = v / 1000000000;
    }
    if (carry != 0) limbs.push_back(carry);
  }
  std::string text = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    std::string part = std::to_string(limbs[i]);
    text += std::string(9 - part.size(), '0') + part;
  }
  return text;
}

double powerBySquaring(int n) {
  if (n == 0) return 1.0;
  double f = 1.0, b = 10.0;
  for (; n >= 2; n /= 2) {
    if (n % 2 == 1) f = b * f;
    b = b * b;
  }
  return b * f;
}

Reference referenceDigits(double x) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased == 0 || biased == 0x7ff) return {std::string(20, '0'), 0};
  const int q = static_cast<int>(std::floor((biased - 1023) * 19728 / 65536.0));
  double v = std::fabs(x);
  if (q > 0) v = v / powerBySquaring(q);
  if (q < 0) v = v * powerBySquaring(-q);
  int point = q + 1;
  if (v >= 10.0) {
    v = v / 10.0;
    point = q + 2;
  } else if (v < 1.0) {
    v = v * 10.0;
    point = q;
  }
  // v = m * 2^-k exactly, so v = m * 5^k / 10^k: its decimal digits are
  // those of m * 5^k with the point k places from the right.
  int exponent = 0;
  const double fraction = std::frexp(v, &exponent);  // v = fraction * 2^exponent
  const std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int k = 53 - exponent;
  std::string exact = timesPowerOfFive(m, k);
  // Keep the digit before the point and sixteen after it.
  std::string kept = exact.size() > static_cast<std::size_t>(k - 16) ? exact.substr(0, exact.size() - (k - 16)) : "";
  kept = std::string(17 - kept.size(), '0') + kept;
  return {kept + "000", point};
}

Reference referenceRound(Reference r, bool fixed, int n) {
  int l = n + 1 + (fixed ? r.point : 0);
  if (l <= 0) return r;
  l = std::min(l, 17);
  std::string& d = r.digits;
  if (d[static_cast<std::size_t>(l - 1)] >= '5') {
    d[static_cast<std::size_t>(l - 1)] = '0';
    int i = l - 2;
    for (; i >= 0 && d[static_cast<std::size_t>(i)] == '9'; --i) d[static_cast<std::size_t>(i)] = '0';
    if (i >= 0) {
      d[static_cast<std::size_t>(i)] += 1;
    } else {
      d[0] = '1';
      r.point += 1;
    }
  }
  if (l == 17) d[16] = '0';
  return r;
}

Reference fromDigitString(const DigitString& s) { return {std::string(s.digits, DIGIT_STRING_LENGTH), s.point}; }

// Compares the raw digits and every rounding the editors can ask for, with
// the point position a rounding would give when only looked at.
void checkValue(double x, int& failures) {
  const Reference expected = referenceDigits(x);
  const DigitString raw = generateDigits(x);
  if (fromDigitString(raw) != expected) {
    if (++failures <= 10) ADD_FAILURE() << std::hexfloat << x << ": " << raw.point << " " << std::string(raw.digits, 20);
    return;
  }
  for (int n = -3; n <= 20; ++n) {
    for (bool fixed : {true, false}) {
      const RoundingForm form = fixed ? RoundingForm::Fixed : RoundingForm::Exponent;
      const DigitString got = roundedDigits(raw, form, n);
      const Reference want = referenceRound(expected, fixed, n);
      if ((fromDigitString(got) != want || roundedPoint(raw, form, n) != want.point) && ++failures <= 10) {
        ADD_FAILURE() << std::hexfloat << x << (fixed ? " fixed " : " exponent ") << n << ": "
                      << std::string(got.digits, 20) << " P=" << got.point << " peeked P="
                      << roundedPoint(raw, form, n);
      }
    }
  }
}

TEST(Digits, KnownStrings) {
  struct Case {
    std::uint64_t bits;
    const char* digits;
    std::int32_t point;
  };
  const Case cases[] = {
      {0x3FC3333333333333, "15000000000000000000", 0},   // 0.15 scales to exactly 1.5
      {0x4023E66666666666, "99499999999999992000", 1},   // 9.95 lies below 9.95
      {0x4075E00000000000, "35000000000000000000", 3},   // 350
      {0x3FB999999999999A, "10000000000000000000", 0},   // 0.1 times 10: 1.0 after rounding
      {0x0000000000000001, "00000000000000000000", 0},   // subnormal
      {0x8000000000000000, "00000000000000000000", 0},   // -0.0
      {0x09201F4D0FF1038D, "99999999999999982000", -264},  // scaled just below 1, then once by ten
      {0x7FEFFFFFFFFFFFFF, "17976931348623146000", 309},  // the scaling by 10^307 is not exact
      {0x0010000000000000, "22250738585072027000", -307},
  };
  for (const Case& c : cases) {
    DigitString s = generateDigits(fromBits(c.bits));
    EXPECT_EQ(std::string(s.digits, 20), c.digits) << std::hex << c.bits;
    EXPECT_EQ(s.point, c.point) << std::hex << c.bits;
  }
}

TEST(Digits, RoundingIsHalfUpOnTheStringWithAtMostSixteenDigits) {
  struct Case {
    double value;
    RoundingForm form;
    std::int32_t n;
    const char* digits;
    std::int32_t point;
  };
  const Case cases[] = {
      {0.15, RoundingForm::Fixed, 1, "20000000000000000000", 0},
      {0.25, RoundingForm::Fixed, 1, "30000000000000000000", 0},
      {9.95, RoundingForm::Fixed, 1, "99499999999999992000", 1},   // the third digit decides: 4
      {0.05, RoundingForm::Fixed, 1, "10000000000000000000", 0},   // carry past the first digit
      {999.96, RoundingForm::Exponent, 4, "10000000000000009000", 4},  // digits past L stay
      {0.04, RoundingForm::Fixed, 0, "40000000000000000000", -1},  // L = 0: left alone
      {2.0 / 3.0, RoundingForm::Exponent, 15, "66666666666666700000", 0},
      {2.0 / 3.0, RoundingForm::Exponent, 30, "66666666666666660000", 0},  // L capped at 17
      {0.1 + 0.2, RoundingForm::Exponent, 16, "30000000000000000000", 0},  // its 17th digit, 4, zeroed
      {0.1 + 0.2, RoundingForm::Exponent, 15, "30000000000000004000", 0},
  };
  for (const Case& c : cases) {
    DigitString s = roundedDigits(generateDigits(c.value), c.form, c.n);
    EXPECT_EQ(std::string(s.digits, 20), c.digits) << c.value << " " << c.n;
    EXPECT_EQ(s.point, c.point) << c.value << " " << c.n;
  }
}

TEST(Digits, SweepAgainstExactArithmetic) {
  int failures = 0;
  std::mt19937_64 random(20240611);
  // Every binade, with its edge significands and random ones.
  for (std::uint64_t biased = 1; biased < 0x7ff; ++biased) {
    std::uint64_t base = biased << 52;
    checkValue(fromBits(base), failures);
    checkValue(fromBits(base | 0xfffffffffffffULL), failures);
    for (int i = 0; i < 6; ++i) checkValue(fromBits(base | (random() & 0xfffffffffffffULL)), failures);
  }
  // Powers of ten, where the estimate and the scaling are closest to their edges.
  for (int e = -307; e <= 308; ++e) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(std::stod("1e" + std::to_string(e)));
    for (int delta = -3; delta <= 3; ++delta) checkValue(fromBits(bits + static_cast<std::uint64_t>(delta)), failures);
  }
  // Values next to rounding edges: d.ddd5 x 10^e and its neighbours.
  std::uniform_int_distribution<int> exponents(-300, 300);
  std::uniform_int_distribution<int> lengths(1, 17);
  for (int i = 0; i < 4000; ++i) {
    std::string text = std::to_string(1 + random() % 9) + ".";
    for (int digits = lengths(random); digits > 1; --digits) text += static_cast<char>('0' + random() % 10);
    text += "5e" + std::to_string(exponents(random));
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(std::stod(text));
    for (int delta = -1; delta <= 1; ++delta) checkValue(fromBits(bits + static_cast<std::uint64_t>(delta)), failures);
  }
  // Everyday magnitudes of the program: voltages and currents on decimal grids.
  for (int i = 0; i <= 30000; ++i) checkValue(i / 1000.0, failures);
  for (double extreme : {DBL_MAX, DBL_MIN, DBL_TRUE_MIN, 1.0, 10.0, 1e15, 1e16, 1e17, 9007199254740993.0}) {
    checkValue(extreme, failures);
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace recio::detail
