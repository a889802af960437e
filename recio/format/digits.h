// recio/format/digits.h: the one place where numbers become decimal digits.
//
// A finite binary64 magnitude becomes a string of 20 decimal digits and a
// point position P, the value being 0.d1d2d3... x 10^P. The digits are the
// first 17 of the exact value of the magnitude scaled by powerOfTen, so the
// roundings of the scaling are part of the result; roundDigits then rounds the
// string half-up, never to even, keeping at most 16 significant digits. The
// editors only place blanks, signs, points, zeros and exponents around them.
#pragma once

#include <cstdint>

namespace recio {

inline constexpr int DIGIT_STRING_LENGTH = 20;
inline constexpr int SIGNIFICANT_DIGITS = 16;  // positions beyond these are written as "0"

struct DigitString {
  char digits[DIGIT_STRING_LENGTH];  // '0' to '9'
  std::int32_t point;                // P
  bool zero;                         // made from zero or a subnormal value

  // The digit at 0-based position i as the editors write it.
  char digit(std::int32_t i) const { return i < SIGNIFICANT_DIGITS ? digits[i] : '0'; }
  bool isZero() const { return zero; }
};

enum class RoundingForm : std::uint8_t {
  Fixed,     // n is the count of decimals after the point
  Exponent,  // n is the count of significant digits
};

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

}  // namespace recio
