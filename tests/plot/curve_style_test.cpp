// The curves' colours stay apart for twenty curves, and the dashes beyond.
#include "plot/curve_style.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace plot {
namespace {

// Turns the colour strings of curveStyle and scaleColour into channel values and measures how far
// apart they lie, from each other and from white. The first two tests take the fixed palette and
// its dashes, the third the colours spread over a known number of curves.
struct Rgb {
  double r, g, b;
};

// Needs the form #rrggbb: the offsets 1, 3 and 5 skip the hash and take two hex digits each, so
// "#0b2f6b" gives 11, 47 and 107.
Rgb rgbOf(std::string_view colour) {
  const auto channel = [&](int at) {
    return static_cast<double>(std::stoi(std::string(colour.substr(at, 2)), nullptr, 16));
  };
  return {channel(1), channel(3), channel(5)};
}

// A colour distance that weighs the channels roughly as the eye does.
double distance(Rgb a, Rgb b) {
  const double r = (a.r + b.r) / 2, dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  // The mean red shifts weight between red and blue, each between 2 and 3, while green stays at 4.
  // Black against white comes to about 765, a measure for the thresholds below.
  return std::sqrt((2 + r / 256) * dr * dr + 4 * dg * dg + (2 + (255 - r) / 256) * db * db);
}

TEST(CurveStyle, TwentyColoursStayApartAndOffWhite) {
  const Rgb white{255, 255, 255};
  for (std::size_t i = 0; i < DISTINCT_COLOURS; ++i) {
    const Rgb a = rgbOf(curveStyle(i).colour);
    EXPECT_GT(distance(a, white), 250.0) << curveStyle(i).colour;
    EXPECT_TRUE(curveStyle(i).dash.empty());
    // The distance is symmetric, so starting at i + 1 compares each pair once.
    for (std::size_t j = i + 1; j < DISTINCT_COLOURS; ++j) {
      EXPECT_GT(distance(a, rgbOf(curveStyle(j).colour)), 100.0) << curveStyle(i).colour << " " << curveStyle(j).colour;
    }
  }
}

TEST(CurveStyle, BeyondTwentyADashTellsTheCurvesApart) {
  std::set<std::pair<std::string_view, std::string_view>> styles;
  for (std::size_t i = 0; i < 4 * DISTINCT_COLOURS; ++i) styles.insert({curveStyle(i).colour, curveStyle(i).dash});
  // The set drops duplicates, so the full size means that no pair of colour and dash came twice.
  EXPECT_EQ(styles.size(), 4 * DISTINCT_COLOURS);
  EXPECT_EQ(curveStyle(DISTINCT_COLOURS).colour, curveStyle(0).colour);
  EXPECT_NE(curveStyle(DISTINCT_COLOURS).dash, curveStyle(0).dash);
}

TEST(CurveStyle, OnTheScaleNeighboursDifferAndUpToFiveHundredCurvesHaveAColourEach) {
  const Rgb white{255, 255, 255};
  for (std::size_t count : {26, 200, 500, 32767}) {
    std::set<std::string> colours;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string colour = scaleColour(i, count);
      colours.insert(colour);
      EXPECT_GT(distance(rgbOf(colour), white), 250.0) << colour;
      // The first curve has no predecessor to compare with.
      if (i > 0) {
        EXPECT_GT(distance(rgbOf(colour), rgbOf(scaleColour(i - 1, count))), 80.0) << count << " " << i;
      }
    }
    // Beyond 500 curves colours may repeat; only neighbours must still differ.
    if (count <= 500) {
      EXPECT_EQ(colours.size(), count);
    }
  }
  EXPECT_EQ(scaleColour(0, 200), "#0b2f6b");   // navy for the first
  EXPECT_EQ(scaleColour(198, 199), "#7f1010");  // maroon for the last (an even one: not darkened)
}

}  // namespace
}  // namespace plot
