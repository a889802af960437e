// plot/svg_picture.h: the picture of a curve table as an SVG 1.1 document.
//
// One line per curve through its kept points in increasing voltage, reduced
// once more to the first, last, lowest and highest point of each pixel
// column; axes with ticks at round numbers and a grid, V_CE in V across and
// I_C in mA up; a legend with each curve's label; a title naming the table.
// Plain SVG: no script, no style sheet, no reference outside the document.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "plot/curve_reducer.h"

namespace plot {

// The plot area in picture units (pixels); the legend goes to its right.
inline constexpr int PLOT_LEFT = 80;
inline constexpr int PLOT_TOP = 56;
inline constexpr int PLOT_WIDTH = 720;
inline constexpr int PLOT_HEIGHT = 480;

// labels: one per curve of the reducer. tableName is shown in the title as
// given (bytes that are not UTF-8 become U+FFFD).
std::string drawPicture(std::string_view tableName, std::span<const std::string> labels,
                        const CurveReducer& reducer);

// Text made safe for XML character data and attribute values.
std::string xmlText(std::string_view text);

}  // namespace plot
