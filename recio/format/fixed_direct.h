// recio/format/fixed_direct.h: F's direct road, from the scaled value straight to the field.
//
// Fw.d without a scale factor shows R / 10^d, R being the first P + d
// digits of the value's digit string rounded half-up at the next one: the
// same digits the general road (real_layout.cpp) takes from the rounded
// string, found here without building it and laid out by the same
// fixedParts. Inline, so that a compiled template's loop (format_program.cpp)
// and editReal both have it without a call.
#pragma once

#include <array>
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

// The widths of F(w,1) that writeFixedTenths lays out: from the narrowest
// whose leading "0" always fits beside a sign to the widest whose asterisk
// bound is a power of ten below 10^17.
inline constexpr std::int32_t TENTHS_NARROWEST = 4;
inline constexpr std::int32_t TENTHS_WIDEST = 17;

// The digit count of n, by comparisons for the few digits a table shows.
[[gnu::always_inline]] inline std::int32_t shortDecimalLength(std::uint64_t n) {
  if (n < 10) return 1;
  if (n < 100) return 2;
  if (n < 1000) return 3;
  return decimalLength(n);
}

// The text of F(w,1) for a rounded tenths value R < 10^4 without its sign
// and blanks: the digits of R / 10 without leading zeros, the point and
// R's last digit, the first in the lowest byte; in the highest byte the
// count of those bytes.
inline constexpr std::uint64_t TENTHS_TEXT_LIMIT = 10000;
inline constexpr std::array<std::uint64_t, TENTHS_TEXT_LIMIT> TENTHS_TEXT = [] {
  std::array<std::uint64_t, TENTHS_TEXT_LIMIT> table{};
  for (std::uint64_t r = 0; r < TENTHS_TEXT_LIMIT; ++r) {
    const std::uint64_t whole = r / 10;
    const std::uint64_t digits = whole < 10 ? 1 : whole < 100 ? 2 : 3;
    std::uint64_t packed = std::uint64_t{'.'} << (8 * digits) | ('0' + r % 10) << (8 * digits + 8);
    for (std::uint64_t i = 0, rest = whole; i < digits; ++i, rest /= 10) {
      packed |= ('0' + rest % 10) << (8 * (digits - 1 - i));
    }
    table[r] = packed | (digits + 2) << 56;
  }
  return table;
}();

// Up to this width every R that fits the field is in the table.
inline constexpr std::int32_t TENTHS_TEXT_WIDEST = 5;
static_assert(POWERS_OF_TEN_U64[TENTHS_TEXT_WIDEST - 1] <= TENTHS_TEXT_LIMIT);

// The same under -noleadzero for R < 10: the point and the digit.
inline std::uint64_t tenthsWithoutLeadZero(std::uint64_t r) {
  return std::uint64_t{'.'} | ('0' + r) << 8 | std::uint64_t{2} << 56;
}

// What the tenths finders below return for a value they cannot give R for.
inline constexpr std::uint64_t NO_TENTHS = ~std::uint64_t{0};

// F(w,1)'s rounded tenths R from the digits of the scaled value, as the
// general road rounds them: v = m * 2^-shift, and R is floor(v * 10^P + 1/2),
// the first P + 2 digits rounded half-up at the last (none below P = -1).
// For P from 0 to 3 that is floor((floor(m * 10^P / 2^(shift - 1)) + 1) / 2),
// exact in 64 bits: m * 10^3 < 2^63. NO_TENTHS for a value without digits or
// one that needs the digit string. Out of line: only the values that
// exactTenths below leaves come here.
[[gnu::cold, gnu::noinline]] inline std::uint64_t scaledTenths(double value) {
  const ScaledMagnitude scaled = scaleMagnitude(value);
  const std::int32_t p = scaled.point;
  if (scaled.zeroDigits || p > 15 || scaled.shift > 52) return NO_TENTHS;
  if (p >= 0 && p <= 3) return (((scaled.mantissa * POWERS_OF_TEN_U64[p]) >> (scaled.shift - 1)) + 1) >> 1;
  if (p >= -1) return (leadingDigits(scaled, p + 1) + 5) / 10;
  return 0;
}

// The same R for normal magnitudes below 2^10 and zero, from the value's bits
// alone. The scaled value v is |x| / 10^(P-1) within two binary64 roundings
// (a division or product by an exact power of ten, and perhaps one by 10),
// so v * 10^P is |x| * 10 within a relative 2^-52, less than 2^-38 below
// 2^14. R is therefore floor(|x| * 10 + 1/2) of the exact value wherever
// |x| * 10 lies 2^-36 or more from a half, and that is found from the exact
// product of the significand and 10, cut to 43 bits after the point (the
// cut moves it by less than 2^-43, well inside the room between 2^-38 and
// 2^-36). NO_TENTHS near a half, where only the scaled digits tell, and
// above those magnitudes.
inline constexpr std::int32_t EXACT_TENTHS_LOWEST = 1023 - 7;   // biased exponent of 2^-7
inline constexpr std::int32_t EXACT_TENTHS_HIGHEST = 1023 + 9;  // of the binade below 2^10
[[gnu::always_inline]] inline std::uint64_t exactTenths(std::uint64_t bits) {
  const std::int32_t biased = biasedExponent(bits);
  const std::uint32_t above = static_cast<std::uint32_t>(biased - EXACT_TENTHS_LOWEST);
  if (above > static_cast<std::uint32_t>(EXACT_TENTHS_HIGHEST - EXACT_TENTHS_LOWEST)) {
    // Below 2^-7 (far below 0.05) R is 0, but a subnormal value has no
    // scaled digits and is left to the general layout, where it keeps its sign.
    if (biased >= EXACT_TENTHS_LOWEST || (biased == 0 && (bits << 1) != 0)) return NO_TENTHS;
    return 0;
  }
  // |x| * 10 = significand * 10 * 2^-(59 - above), held with 43 bits after the point.
  constexpr std::uint64_t HALF = std::uint64_t{1} << 42;
  constexpr std::uint64_t MARGIN = std::uint64_t{1} << (43 - 36);
  const std::uint64_t tenTimes = ((bits & FRACTION_BITS) | (std::uint64_t{1} << 52)) * 10;
  const std::uint64_t fixed = tenTimes >> (16 - above);
  const std::uint64_t fraction = fixed & ((std::uint64_t{1} << 43) - 1);
  if (fraction - HALF + MARGIN < 2 * MARGIN) return NO_TENTHS;
  return (fixed + HALF) >> 43;
}

// F(w,1) for w from TENTHS_NARROWEST to TENTHS_WIDEST, as writeFixedDirect
// takes it (same arguments), laid out from the rounded tenths R alone: with
// one decimal the integer digits are those of R / 10 (a "0" when there are
// none, unless -noleadzero), so the field is the sign, those digits, the
// point and R's last digit, and it overflows when R reaches 10^(w - 1 - sign).
// The sign shows for a negative value that does not round to zero, and for
// any other under SP (zero of either sign among them). At these widths the
// leading "0" always has its room. Returns -1 for a subnormal value, INF and
// NaN, or a value that needs the digit string, as writeFixedDirect does.
[[gnu::always_inline]] inline std::int32_t writeFixedTenths(char* field, double value, std::int32_t w,
                                                            const EditingState state, bool withoutBlanks,
                                                            bool scratch) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  std::uint64_t tenths = exactTenths(bits);
  if (tenths == NO_TENTHS) [[unlikely]] {
    tenths = scaledTenths(value);
    if (tenths == NO_TENTHS) return -1;
  }
  // Negative as isNegative says: the sign bit set, on a value other than zero.
  const bool negative = (bits >> 63) != 0 && (bits << 1) != 0;
  const std::int32_t sign = (negative ? tenths != 0 : state.plusSign) ? 1 : 0;
  if (tenths >= (sign != 0 ? POWERS_OF_TEN_U64[w - 2] : POWERS_OF_TEN_U64[w - 1])) {
    std::memset(field, '*', static_cast<std::size_t>(w));
    return w;
  }
  const char signChar = negative ? '-' : '+';
  const bool inTable = w <= TENTHS_TEXT_WIDEST || tenths < TENTHS_TEXT_LIMIT;
  if (std::endian::native == std::endian::little && scratch && inTable) {
    // The whole text in one word, stored at once: the sign, the digits, the
    // point and the tenth, in the order of their bytes. The count's byte
    // goes along, into the scratch past the text (or off the word's end
    // behind a sign).
    const std::uint64_t entry = state.noLeadZero && tenths < 10 ? tenthsWithoutLeadZero(tenths) : TENTHS_TEXT[tenths];
    std::uint64_t text = entry;
    if (sign != 0) text = text << 8 | static_cast<unsigned char>(signChar);
    const std::int32_t length = sign + static_cast<std::int32_t>(entry >> 56);
    char* start = field;
    if (!withoutBlanks) {
      if (w <= static_cast<std::int32_t>(FIXED_DIRECT_SLACK)) {
        std::memcpy(field, "                ", FIXED_DIRECT_SLACK);
      } else {
        std::memset(field, ' ', static_cast<std::size_t>(w));
      }
      start = field + (w - length);
    }
    std::memcpy(start, &text, sizeof text);
    return withoutBlanks ? length : w;
  }
  const std::uint64_t whole = tenths / 10;
  const char tenth = static_cast<char>('0' + (tenths - 10 * whole));
  const std::int32_t digits = whole == 0 && state.noLeadZero ? 0 : shortDecimalLength(whole);
  const std::int32_t length = sign + digits + 2;
  char* start = field;
  if (!withoutBlanks) {
    if (scratch && w <= static_cast<std::int32_t>(FIXED_DIRECT_SLACK)) {
      std::memcpy(field, "                ", FIXED_DIRECT_SLACK);
    } else {
      std::memset(field, ' ', static_cast<std::size_t>(w));
    }
    start = field + (w - length);
  }
  char* point = start + sign + digits;
  point[0] = '.';
  point[1] = tenth;
  if (digits != 0) writeDigitsBefore(point, whole);
  if (sign != 0) start[0] = signChar;
  return withoutBlanks ? length : w;
}

// Writes Fw.d of `value` at `field` (for w and d that fixedDirectApplies
// to, and a scale factor of 0), the field's leading blanks (an F field has
// no others) left out when `withoutBlanks`; returns the count of bytes
// written, or -1 when the value needs the digit string: infinity and NaN,
// or digits beyond the 16 significant ones, where the cap at 17 digits
// would apply, or a scaled value whose first digit is 0. With `scratch`,
// the FIXED_DIRECT_SLACK bytes after the field may be written over;
// without it nothing past the field is touched.
[[gnu::always_inline]] inline std::int32_t writeFixedDirect(char* field, double value, std::int32_t w, std::int32_t d,
                                     const EditingState state, bool withoutBlanks, bool scratch) {
  if (d == 1 && w >= TENTHS_NARROWEST && w <= TENTHS_WIDEST) {
    const std::int32_t length = writeFixedTenths(field, value, w, state, withoutBlanks, scratch);
    if (length >= 0) return length;
  }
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
