// recio/format/editing/fixed_direct.h: F's direct roads, from the value straight to the field.
//
// Fw.d without a scale factor shows R / 10^d, R being the first P + d
// digits of the value's digit string rounded half-up at the next one: the
// same digits the digit string (real_layout.cpp) gives once rounded, found
// here without building it, from the scaled value (any d) or, for one
// decimal, from the value's bits. Either is laid out by fixedParts. Inline,
// so that the compiled pass (format_program.cpp) and editReal both have it
// without a call.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "recio/format/editing/binary64.h"
#include "recio/format/editing/digit_characters.h"
#include "recio/format/editing/digits.h"
#include "recio/format/editing/editing_state.h"
#include "recio/format/editing/fixed_form.h"
#include "recio/format/editing/fixed_roads.h"
#include "recio/format/editing/real_layout.h"

namespace recio::detail {

// Bytes past the field that writeFixedDirect may use as scratch.
inline constexpr std::size_t FIXED_DIRECT_SLACK = 16;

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

// One sign's half of F(w,1)'s field by its rounded tenths R, as fixedParts
// lays it out for a width and modes. Texts are in TENTHS_TEXT's form, their
// length in the highest byte.
struct TenthsSide {
  // R from ownBelow to below tableBelow: TENTHS_TEXT's text, with the sign
  // in front when `sign` is not 0.
  std::uint64_t tableBelow = 0;
  std::uint64_t ownBelow = 0;  // 0, or 10 when an R < 10 has a text of its own in `small`
  std::uint64_t sign = 0;
  // R < 10 (P = 0, or P = -1 for 0): the whole text, sign and leading "0"
  // where the layout has them; 0 where the field overflows.
  std::uint64_t small[10] = {};
  // R from 10 on (P from 1 on, every digit of R / 10 shown): the first R
  // whose field overflows.
  std::uint64_t limit = 0;
};

struct TenthsLayout {
  TenthsSide side[2];  // [negative]
};

// Packs the text of the parts fixedParts gave R < 10: the sign, the "0",
// the point and the digit.
constexpr std::uint64_t smallTenthsText(const NumberParts& parts, std::uint64_t r) {
  std::uint64_t text = 0;
  std::int32_t length = 0;
  auto put = [&](std::uint64_t byte) { text |= byte << (8 * length++); };
  if (parts.sign != 0) put(static_cast<unsigned char>(parts.sign));
  if (parts.leadZero) put('0');
  put('.');
  put('0' + r);
  return text | static_cast<std::uint64_t>(length) << 56;
}

constexpr TenthsLayout tenthsLayoutOf(std::int32_t w, const EditingState& modes) {
  TenthsLayout layout;
  for (const bool negative : {false, true}) {
    TenthsSide& side = layout.side[negative ? 1 : 0];
    NumberParts first;
    fixedParts(1, negative, w, 1, modes, first);
    side.sign = static_cast<unsigned char>(first.sign);
    side.limit = 10;
    for (std::int32_t p = 1; p <= 16; ++p, side.limit *= 10) {
      NumberParts parts;
      fixedParts(p, negative, w, 1, modes, parts);
      if (parts.overflow) break;
    }
    side.tableBelow = side.limit < TENTHS_TEXT_LIMIT ? side.limit : TENTHS_TEXT_LIMIT;
    for (std::uint64_t r = 0; r < 10; ++r) {
      NumberParts parts;
      fixedParts(r == 0 ? -1 : 0, negative, w, 1, modes, parts);
      side.small[r] = parts.overflow ? 0 : smallTenthsText(parts, r);
      // The text the table road would write, its length in place.
      const std::uint64_t table = TENTHS_TEXT[r];
      const std::uint64_t count = (table >> 56) + (side.sign != 0 ? 1 : 0);
      const std::uint64_t text = side.sign != 0 ? table << 8 | side.sign : table;
      const std::uint64_t lengthByte = std::uint64_t{0xFF} << 56;
      if (side.small[r] != ((text & ~lengthByte) | count << 56)) side.ownBelow = 10;
    }
  }
  return layout;
}

// The layouts of every width and of the modes F's direct road meets (no
// scale factor): a constant table, made by the C++ compiler, not at run time.
inline constexpr std::int32_t TENTHS_MODES = 4;  // plus sign, no leading zero
inline constexpr auto TENTHS_LAYOUTS = [] {
  std::array<std::array<TenthsLayout, TENTHS_MODES>, TENTHS_WIDEST - TENTHS_NARROWEST + 1> layouts{};
  for (std::int32_t w = TENTHS_NARROWEST; w <= TENTHS_WIDEST; ++w) {
    for (std::int32_t m = 0; m < TENTHS_MODES; ++m) {
      EditingState modes;
      modes.plusSign = (m & 1) != 0;
      modes.noLeadZero = (m & 2) != 0;
      layouts[static_cast<std::size_t>(w - TENTHS_NARROWEST)][static_cast<std::size_t>(m)] = tenthsLayoutOf(w, modes);
    }
  }
  return layouts;
}();

[[gnu::always_inline]] inline const TenthsLayout& tenthsLayout(std::int32_t w, const EditingState& modes) {
  const std::size_t m = (modes.plusSign ? 1u : 0u) | (modes.noLeadZero ? 2u : 0u);
  return TENTHS_LAYOUTS[static_cast<std::size_t>(w - TENTHS_NARROWEST)][m];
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

// writeFixedTenths for the R that TENTHS_TEXT does not give: asterisks for
// an R from the side's limit on, else the sign, R / 10's digits, the point
// and the tenth; nothing past the field.
[[gnu::cold, gnu::noinline]] inline std::int32_t writeTenthsBeyondTable(char* field, std::uint64_t tenths,
                                                                        std::int32_t w, const TenthsSide& side,
                                                                        bool withoutBlanks) {
  if (tenths >= side.limit) {
    std::memset(field, '*', static_cast<std::size_t>(w));
    return w;
  }
  const std::uint64_t whole = tenths / 10;
  const std::int32_t length = decimalLength(whole) + 2 + (side.sign != 0 ? 1 : 0);
  char* start = field;
  if (!withoutBlanks) {
    std::memset(field, ' ', static_cast<std::size_t>(w - length));
    start = field + (w - length);
  }
  char* point = start + (length - 2);
  point[0] = '.';
  point[1] = static_cast<char>('0' + (tenths - 10 * whole));
  writeDigitsBefore(point, whole);
  if (side.sign != 0) start[0] = static_cast<char>(side.sign);
  return withoutBlanks ? length : w;
}

// The field of R on one side of the layout.
[[gnu::always_inline]] inline std::int32_t writeTenthsOnSide(char* field, std::uint64_t tenths, std::int32_t w,
                                                             const TenthsSide& side, bool withoutBlanks,
                                                             bool scratch) {
  if (tenths >= side.tableBelow) [[unlikely]] return writeTenthsBeyondTable(field, tenths, w, side, withoutBlanks);
  std::uint64_t text;
  std::int32_t length;
  if (tenths < side.ownBelow) [[unlikely]] {
    text = side.small[tenths];
    if (text == 0) {
      std::memset(field, '*', static_cast<std::size_t>(w));
      return w;
    }
    length = static_cast<std::int32_t>(text >> 56);
  } else {
    text = TENTHS_TEXT[tenths];
    length = static_cast<std::int32_t>(text >> 56);
    if (side.sign != 0) {
      text = text << 8 | side.sign;
      ++length;
    }
  }
  char* start = field;
  if (!withoutBlanks) {
    if (scratch && w <= static_cast<std::int32_t>(FIXED_DIRECT_SLACK)) {
      std::memcpy(field, "                ", FIXED_DIRECT_SLACK);
    } else {
      std::memset(field, ' ', static_cast<std::size_t>(w));
    }
    start = field + (w - length);
  }
  if (std::endian::native == std::endian::little && scratch) {
    // The whole text in one word, stored at once; the length's byte goes
    // along, into the scratch past the text.
    std::memcpy(start, &text, sizeof text);
  } else {
    for (std::int32_t i = 0; i < length; ++i) start[i] = static_cast<char>(text >> (8 * i));
  }
  return withoutBlanks ? length : w;
}

// F(w,1) for w from TENTHS_NARROWEST to TENTHS_WIDEST of the layout's
// width and modes, as writeFixedDirect takes it (the other arguments the
// same). Only the digits are found here, as the rounded tenths R; the field
// is the layout's for them. Returns -1 for a subnormal value, INF and NaN,
// or a value that needs the digit string, as writeFixedDirect does.
[[gnu::always_inline]] inline std::int32_t writeFixedTenths(char* field, double value, std::int32_t w,
                                                            const TenthsLayout& layout, bool withoutBlanks,
                                                            bool scratch) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  std::uint64_t tenths = exactTenths(bits);
  if (tenths == NO_TENTHS) [[unlikely]] {
    tenths = scaledTenths(value);
    if (tenths == NO_TENTHS) return -1;
  }
  // Negative as isNegative says: the sign bit set, on a value other than
  // zero. Each side by its own call, so that a layout known when this is
  // compiled gives each its constants.
  if ((bits >> 63) != 0 && (bits << 1) != 0) {
    return writeTenthsOnSide(field, tenths, w, layout.side[1], withoutBlanks, scratch);
  }
  return writeTenthsOnSide(field, tenths, w, layout.side[0], withoutBlanks, scratch);
}

// Writes Fw.d of `value` at `field` (for w and d whose road is not the
// digit string's under a scale factor of 0), the field's leading blanks (an F field has
// no others) left out when `withoutBlanks`; returns the count of bytes
// written, or -1 when the value needs the digit string: infinity and NaN,
// or digits beyond the 16 significant ones, where the cap at 17 digits
// would apply, or a scaled value whose first digit is 0. With `scratch`,
// the FIXED_DIRECT_SLACK bytes after the field may be written over;
// without it nothing past the field is touched.
[[gnu::always_inline]] inline std::int32_t writeFixedDirect(char* field, double value, std::int32_t w, std::int32_t d,
                                     const EditingState state, bool withoutBlanks, bool scratch) {
  if (fixedRoadOf(w, d, 0) == FixedRoad::tenths) {
    const std::int32_t length = writeFixedTenths(field, value, w, tenthsLayout(w, state), withoutBlanks, scratch);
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

}  // namespace recio::detail
