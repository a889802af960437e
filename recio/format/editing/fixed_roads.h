// recio/format/editing/fixed_roads.h: the roads of an F field, and the choice among them.
//
// Whatever road its statement takes (statements/write_roads.h), an F field
// takes the first of its own roads whose precondition fixedRoadOf finds;
// each writes the text the digit string would:
//
//   tenths          writeFixedTenths (fixed_direct.h). F(w,1), w from
//                   TENTHS_NARROWEST to TENTHS_WIDEST, no scale factor: the
//                   rounded tenths from the value's bits, the layout from
//                   fixedParts by width and modes.
//   scaled digits   writeFixedDirect (fixed_direct.h). Fw.d with w > d and
//                   d up to 16, no scale factor: the digits from the scaled
//                   value, laid out by fixedParts.
//   digit string    real_layout.cpp: every real form, from the digit string.
//
// A value a road cannot take (a subnormal one on the tenths road, INF, NaN,
// digits beyond the 16 significant ones) goes down to the next.
// Held by FastRoads.FixedDirectRoadWritesTheDigitStringsText,
// ...FixedDirectRoadWithoutScratchStaysInItsField and
// ...TenthsBesideAHalfFollowTheScaledDigits (tests/recio/format/fast_road_test.cpp).
#pragma once

#include <cstdint>

#include "recio/format/editing/digits.h"

namespace recio::detail {

enum class FixedRoad : std::uint8_t { tenths, scaledDigits, digitString };

// The widths of F(w,1) that writeFixedTenths lays out: from the narrowest F
// with a decimal to the widest whose overflow begins at a power of ten
// below 10^17.
inline constexpr std::int32_t TENTHS_NARROWEST = 2;
inline constexpr std::int32_t TENTHS_WIDEST = 17;

// The first road of an F field of width w (given, from 1) and d decimals
// under scale factor k. A field no wider than its decimals always
// overflows, and more decimals than significant digits need the digit
// string's zeros: both are the digit string's.
constexpr FixedRoad fixedRoadOf(std::int32_t w, std::int32_t d, std::int32_t k) {
  if (k != 0 || w <= d || d < 0 || d > SIGNIFICANT_DIGITS) return FixedRoad::digitString;
  if (d == 1 && w >= TENTHS_NARROWEST && w <= TENTHS_WIDEST) return FixedRoad::tenths;
  return FixedRoad::scaledDigits;
}

}  // namespace recio::detail
