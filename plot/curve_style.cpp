// plot/curve_style.cpp: the palette and the dash patterns.
#include "plot/curve_style.h"

namespace plot {

namespace {

constexpr std::string_view COLOURS[DISTINCT_COLOURS] = {
    "#1f5fbf",  // steel blue
    "#d7301f",  // red
    "#2a9d3a",  // green
    "#f28e00",  // orange
    "#7b3fb5",  // purple
    "#00a2b4",  // teal
    "#8c5a2b",  // brown
    "#e0479e",  // pink
    "#5f5f5f",  // grey
    "#9a9a00",  // olive
    "#0b2f6b",  // navy
    "#7f1010",  // maroon
    "#0f5c2e",  // dark green
    "#ff7f6e",  // salmon
    "#5aa7f0",  // sky blue
    "#0000ff",  // blue
    "#55c255",  // light green
    "#b58ae6",  // lavender
    "#ff00ff",  // magenta
    "#000000",  // black
};

constexpr std::string_view DASHES[] = {"", "8,4", "2,3", "10,3,2,3"};

}  // namespace

CurveStyle curveStyle(std::size_t curve) {
  return {COLOURS[curve % DISTINCT_COLOURS], DASHES[(curve / DISTINCT_COLOURS) % std::size(DASHES)]};
}

}  // namespace plot
