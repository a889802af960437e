// plot/curve_style.cpp: the palette and the dash patterns.
#include "plot/curve_style.h"

#include <algorithm>
#include <iterator>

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

// The scale's anchors, evenly spaced; colours between are mixed linearly.
constexpr unsigned char SCALE[][3] = {
    {0x0b, 0x2f, 0x6b}, {0x1f, 0x5f, 0xbf}, {0x00, 0xa2, 0xb4}, {0x2a, 0x9d, 0x3a},
    {0x9a, 0x9a, 0x00}, {0xf2, 0x8e, 0x00}, {0xd7, 0x30, 0x1f}, {0x7f, 0x10, 0x10},
};
// Every other curve is shaded: darkened where the scale is light, lightened
// where it is dark (by its luminance), so that the two stay apart.
constexpr double DARKER = 0.6, LIGHTER = 0.4, DARK_BELOW = 0.3;

}  // namespace

std::string scaleColour(std::size_t curve, std::size_t count, bool shaded) {
  constexpr std::size_t SEGMENTS = std::size(SCALE) - 1;
  const double at = count > 1 ? static_cast<double>(curve) / static_cast<double>(count - 1) * SEGMENTS : 0.0;
  const std::size_t segment = std::min(static_cast<std::size_t>(at), SEGMENTS - 1);
  const double t = at - static_cast<double>(segment);
  static constexpr char HEX[] = "0123456789abcdef";
  double rgb[3];
  for (int channel = 0; channel < 3; ++channel) {
    rgb[channel] = SCALE[segment][channel] + t * (SCALE[segment + 1][channel] - SCALE[segment][channel]);
  }
  if (shaded && curve % 2 == 1) {
    const double luminance = (0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]) / 255.0;
    for (double& value : rgb) value = luminance < DARK_BELOW ? value + (255.0 - value) * LIGHTER : value * DARKER;
  }
  std::string colour = "#";
  for (double value : rgb) {
    const int byte = static_cast<int>(value + 0.5);
    colour += HEX[byte >> 4];
    colour += HEX[byte & 15];
  }
  return colour;
}

CurveStyle curveStyle(std::size_t curve) {
  return {COLOURS[curve % DISTINCT_COLOURS], DASHES[(curve / DISTINCT_COLOURS) % std::size(DASHES)]};
}

}  // namespace plot
