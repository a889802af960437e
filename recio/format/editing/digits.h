// recio/format/editing/digits.h: the one place where numbers become decimal digits.
//
// A finite binary64 magnitude becomes a string of 20 decimal digits and a
// point position P, the value being 0.d1d2d3... x 10^P. The digits are the
// first 17 of the exact value of the magnitude scaled by powerOfTen, so the
// roundings of the scaling are part of the result; roundDigits then rounds the
// string half-up, never to even, keeping at most 16 significant digits. The
// editors only place blanks, signs, points, zeros and exponents around them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "recio/format/editing/binary64.h"
#include "recio/format/editing/power_of_ten.h"

namespace recio::detail {

inline constexpr int DIGIT_STRING_LENGTH = 20;
inline constexpr int SIGNIFICANT_DIGITS = 16;  // positions beyond these are written as "0"

// Zero and subnormal values both give all "0" digits with P = 0, but only
// zero is a zero value to the editors: a subnormal one still takes the scale
// factor under F and shows digits before the point under E.
struct DigitString {
  char digits[DIGIT_STRING_LENGTH];  // '0' to '9'
  std::int32_t point;                // P
  bool zero;                         // made from zero
  bool subnormal;                    // made from a subnormal value
};

enum class RoundingForm : std::uint8_t {
  Fixed,     // n is the count of decimals after the point
  Exponent,  // n is the count of significant digits
};

// |x| scaled by powerOfTen to a value v a little either side of [1, 10),
// held as v = mantissa * 2^-shift, with the point position P. Zero and
// subnormal values (and infinity and NaN) are not scaled: they have
// `zeroDigits`, all "0" with P = 0.
struct ScaledMagnitude {
  std::uint64_t mantissa;
  std::int32_t shift;  // 49 to 53
  std::int32_t point;
  bool zeroDigits;
};

// Inline: F's direct road and generateDigits both start here, once per value.
[[gnu::always_inline]] inline ScaledMagnitude scaleMagnitude(double x) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const std::int32_t biased = biasedExponent(bits);
  // biased is 0 or EXPONENT_ALL_ONES: one unsigned comparison for both.
  if (static_cast<std::uint32_t>(biased - 1) >= static_cast<std::uint32_t>(EXPONENT_ALL_ONES - 1)) {
    return ScaledMagnitude{0, 0, 0, true};
  }

  // The decimal estimate: a 32-bit product, shifted arithmetically.
  const std::int32_t exponent = biased - 1023;
  const std::int32_t q = (exponent * 19728) >> 16;

  double v = std::bit_cast<double>(bits & ~SIGN_BIT);
  if (q > 0) {
    v = v / powerOfTen(q);
  } else if (q < 0) {
    v = v * powerOfTen(-q);
  }
  std::int32_t point;
  if (v < 10.0) {
    // The estimate runs a little high for large negative exponents (19728 /
    // 65536 lies just above log10(2)): below about 1e-205 a value can scale
    // to just under 1, and its digits would begin with a zero.
    if (v < 1.0) [[unlikely]] {
      v = v * 10.0;
      point = q;
    } else {
      point = q + 1;
    }
  } else {
    v = v / 10.0;
    point = q + 2;
  }

  // v lies a little either side of [1, 10), so it is normal with a binary
  // exponent near 0: v = m * 2^-shift with shift between 49 and 53.
  const std::uint64_t vbits = std::bit_cast<std::uint64_t>(v);
  const std::uint64_t mantissa = (vbits & FRACTION_BITS) | (1ULL << 52);
  const std::int32_t shift = 1075 - static_cast<std::int32_t>(vbits >> 52);
  return ScaledMagnitude{mantissa, shift, point, false};
}

inline constexpr std::uint64_t POWERS_OF_TEN_U64[17] = {
    1ULL,           10ULL,           100ULL,           1000ULL,           10000ULL,          100000ULL,
    1000000ULL,     10000000ULL,     100000000ULL,     1000000000ULL,     10000000000ULL,    100000000000ULL,
    1000000000000ULL, 10000000000000ULL, 100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL};

// floor(v * 10^n), for n from 0 to 16: the first n + 1 digits of the exact
// value of v as one integer (truncated, as the digit string holds them).
[[gnu::always_inline]] inline std::uint64_t leadingDigits(ScaledMagnitude s, std::int32_t n) {
  __extension__ using Uint128 = unsigned __int128;
  return static_cast<std::uint64_t>((static_cast<Uint128>(s.mantissa) * POWERS_OF_TEN_U64[n]) >> s.shift);
}

// The unrounded digits of |x|. Zero and subnormal values give all zeros with
// P = 0; so do infinity and NaN, which the editors handle before asking.
DigitString generateDigits(double x);

// Half-up rounding of `s` to n digits in the given form.
void roundDigits(DigitString& s, RoundingForm form, std::int32_t n);

// The point position that roundDigits would leave, without changing `s`.
std::int32_t roundedPoint(const DigitString& s, RoundingForm form, std::int32_t n);

inline DigitString roundedDigits(const DigitString& raw, RoundingForm form, std::int32_t n) {
  DigitString s = raw;
  roundDigits(s, form, n);
  return s;
}

}  // namespace recio::detail
