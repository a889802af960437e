// recio/format/editing/digits.cpp: digit generation and half-up rounding.
#include "recio/format/editing/digits.h"

#include <bit>
#include <cstring>

#include "recio/format/editing/binary64.h"
#include "recio/format/editing/digit_characters.h"

namespace recio::detail {

namespace {

constexpr std::uint64_t TEN_TO_16 = 10000000000000000ULL;

// Eight decimal digits of n < 10^8, with leading zeros.
void writeEight(char* out, std::uint32_t n) {
  std::uint32_t high = n / 10000;
  std::uint32_t low = n % 10000;
  writeTwoDigits(out, high / 100);
  writeTwoDigits(out + 2, high % 100);
  writeTwoDigits(out + 4, low / 100);
  writeTwoDigits(out + 6, low % 100);
}

// L, the count of digits up to the first one dropped, capped at 17; 0 when
// no rounding is done.
std::int32_t roundingLength(const DigitString& s, RoundingForm form, std::int32_t n) {
  std::int32_t l = n + 1;
  if (form == RoundingForm::Fixed) l += s.point;
  if (l <= 0) return 0;
  return l > 17 ? 17 : l;
}

}  // namespace

DigitString generateDigits(double x) {
  DigitString s;
  std::memset(s.digits, '0', sizeof s.digits);
  const ScaledMagnitude magnitude = scaleMagnitude(x);
  s.point = magnitude.point;
  s.zero = false;
  s.subnormal = false;
  if (magnitude.zeroDigits) {
    // Infinity and NaN come here too; the editors never ask for their digits.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    s.zero = (bits & ~SIGN_BIT) == 0;
    s.subnormal = !s.zero && biasedExponent(bits) == 0;
    return s;
  }

  // The 17 truncated digits, below 10^17.
  const std::uint64_t scaled = leadingDigits(magnitude, 16);
  const std::uint64_t top = scaled / TEN_TO_16;  // the digit before the point
  const std::uint64_t rest = scaled % TEN_TO_16;
  s.digits[0] = static_cast<char>('0' + top);
  writeEight(s.digits + 1, static_cast<std::uint32_t>(rest / 100000000));
  writeEight(s.digits + 9, static_cast<std::uint32_t>(rest % 100000000));
  return s;
}

void roundDigits(DigitString& s, RoundingForm form, std::int32_t n) {
  const std::int32_t l = roundingLength(s, form, n);
  if (l == 0) return;
  char* d = s.digits;
  if (d[l - 1] >= '5') {
    d[l - 1] = '0';
    std::int32_t i = l - 2;
    while (i >= 0 && d[i] == '9') d[i--] = '0';
    if (i >= 0) {
      ++d[i];
    } else {
      d[0] = '1';  // the carry passed the first digit
      ++s.point;
    }
  }
  if (l == 17) d[16] = '0';
}

std::int32_t roundedPoint(const DigitString& s, RoundingForm form, std::int32_t n) {
  const std::int32_t l = roundingLength(s, form, n);
  if (l == 0 || s.digits[l - 1] < '5') return s.point;
  // The carry passes the first digit only through an unbroken run of nines.
  for (std::int32_t i = 0; i < l - 1; ++i) {
    if (s.digits[i] != '9') return s.point;
  }
  return s.point + 1;
}

}  // namespace recio::detail
