// plot/curve_style.h: the colour and dash of each curve's line.
//
// Twenty colours chosen to stay apart from each other and readable on white;
// from the twenty-first curve on the colours come round again with a dash
// pattern, so every curve up to eighty has a line of its own, and beyond
// that curves next to each other in the legend still differ.
#pragma once

#include <cstddef>
#include <string_view>

namespace plot {

struct CurveStyle {
  std::string_view colour;  // "#rrggbb"
  std::string_view dash;    // an SVG stroke-dasharray, empty for a solid line
};

inline constexpr std::size_t DISTINCT_COLOURS = 20;

CurveStyle curveStyle(std::size_t curve);  // curve counted from 0

}  // namespace plot
