// recio/format/fixed_direct.h: F's direct road, from the scaled value straight to the field.
//
// Fw.d without a scale factor shows R / 10^d, R being the first P + d
// digits of the value's digit string rounded half-up at the next one: the
// same digits the general road (real_layout.cpp) takes from the rounded
// string, found here without building it and laid out by the same
// fixedParts. Inline, so that a compiled template's loop (format_program.cpp)
// and editReal both have it without a call.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "recio/format/binary64.h"
#include "recio/format/digit_characters.h"
#include "recio/format/digits.h"
#include "recio/format/editing_state.h"
#include "recio/format/fixed_form.h"
#include "recio/format/real_layout.h"

namespace recio {

// Bytes past the field that writeFixedDirect may use as scratch.
inline constexpr std::size_t FIXED_DIRECT_SLACK = 16;

// Whether Fw.d can take the direct road at all. A field no wider than its
// decimals always overflows, and the general road writes its asterisks;
// more decimals than significant digits need the digit string's zeros.
inline bool fixedDirectApplies(std::int32_t w, std::int32_t d) { return w > d && d >= 0 && d <= SIGNIFICANT_DIGITS; }

// Writes Fw.d of `value` at `field` (for w and d that fixedDirectApplies
// to, and a scale factor of 0), the field's leading blanks (an F field has
// no others) left out when `withoutBlanks`; returns the count of bytes
// written, or -1 when the value needs the digit string: infinity and NaN,
// or digits beyond the 16 significant ones, where the cap at 17 digits
// would apply, or a scaled value whose first digit is 0. With `scratch`,
// the FIXED_DIRECT_SLACK bytes after the field may be written over;
// without it nothing past the field is touched.
[[gnu::always_inline]] inline std::int32_t writeFixedDirect(char* field, double value, std::int32_t w, std::int32_t d,
                                     const EditingState& state, bool withoutBlanks, bool scratch) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  if (biasedExponent(bits) == EXPONENT_ALL_ONES) return -1;
  // Negative as isNegative says: the sign bit set, on a value other than zero.
  const bool negative = (bits >> 63) != 0 && (bits << 1) != 0;
  const ScaledMagnitude scaled = scaleMagnitude(value);
  // Zero and subnormal values have P = 0 and no digit, with no scale factor
  // to move them.
  std::int32_t p = scaled.point;
  std::uint64_t shown = 0;
  if (!scaled.zeroDigits) {
    const std::int32_t l = d + 1 + scaled.point;  // the digit that decides the rounding
    if (l > 17 || scaled.shift > 52) return -1;
    if (l >= 1) {
      // kept / 10, plus one when its last digit is 5 or more.
      shown = (leadingDigits(scaled, l - 1) + 5) / 10;
      // R has P + d digits, one more where the carry passed the first.
      if (shown == POWERS_OF_TEN_U64[l - 1]) ++p;
    }
  }
  NumberParts parts;
  fixedParts(p, negative, w, d, state, parts);
  if (parts.overflow) {
    std::memset(field, '*', static_cast<std::size_t>(w));
    return w;
  }
  // The field is written from its end: the decimals, the point, the integer
  // digits or the leading zero, the sign.
  std::int32_t length = w;
  if (withoutBlanks) {
    length -= parts.blanks;
  } else if (scratch && w <= static_cast<std::int32_t>(FIXED_DIRECT_SLACK)) {
    std::memcpy(field, "                ", FIXED_DIRECT_SLACK);
  } else {
    std::memset(field, ' ', static_cast<std::size_t>(w));
  }
  char* out = field + length;
  std::uint64_t whole = shown;
  if (d == 1) {
    // The table's form: no loop for its one decimal.
    const std::uint64_t tenths = whole / 10;
    *--out = static_cast<char>('0' + (whole - 10 * tenths));
    whole = tenths;
  } else {
    for (std::int32_t i = 0; i < d; ++i) {
      *--out = static_cast<char>('0' + whole % 10);
      whole /= 10;
    }
  }
  *--out = '.';
  if (parts.intDigits > 0) {
    out = writeDigitsBefore(out, whole);
  } else if (parts.leadZero) {
    *--out = '0';
  }
  if (parts.sign) *--out = parts.sign;
  return length;
}

}  // namespace recio
