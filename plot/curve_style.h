// plot/curve_style.h: the colour and dash of each curve's line.
//
// Twenty colours chosen to stay apart from each other and readable on white;
// from the twenty-first curve on the colours come round again with a dash
// pattern, so every curve up to eighty has a line of its own, and beyond
// that curves next to each other in the legend still differ.
//
// A family of more curves than a legend lists takes its colours from a
// scale instead, in the order of the curves: navy for the first, through
// blue, teal, green, olive, orange and red, to maroon for the last, every
// other curve a shade darker (lighter where the scale is dark) so that two
// neighbours never look alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plot {

struct CurveStyle {
  std::string_view colour;  // "#rrggbb"
  std::string_view dash;    // an SVG stroke-dasharray, empty for a solid line
};

inline constexpr std::size_t DISTINCT_COLOURS = 20;

CurveStyle curveStyle(std::size_t curve);  // curve counted from 0

// "#rrggbb" of curve `curve` (from 0) of `count` on the scale; unshaded,
// the scale's own colour there (readable on white, for text).
std::string scaleColour(std::size_t curve, std::size_t count, bool shaded = true);

}  // namespace plot
