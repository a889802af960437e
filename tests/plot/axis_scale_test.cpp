// Axes at round numbers for the ranges tables have, and for the odd ones.
#include "plot/axis_scale.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace plot {
namespace {

// Gives ranges to chooseAxisScale and checks the resulting scale by its tick labels, its ends and
// its fraction method. Joining ticks() with label() lets one list of strings pin down the step,
// both ends and the number of decimals together.
std::vector<std::string> labels(const AxisScale& scale) {
  std::vector<std::string> all;
  for (double tick : scale.ticks()) all.push_back(scale.label(tick));
  return all;
}

TEST(AxisScale, RangesGetRoundStepsAndEndsOnTicks) {
  struct {
    // The axis may reach well past these: a single value is stretched to zero, so 5.0 gives 0.0 to
    // 5.0 and -3.0 gives -3.0 to 0.0.
    double low, high;
    std::vector<std::string> ticks;
  } const cases[] = {
      {0.0, 20.0, {"0", "2", "4", "6", "8", "10", "12", "14", "16", "18", "20"}},
      {0.0, 25.2, {"0", "5", "10", "15", "20", "25", "30"}},
      {0.0, 0.945009, {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}},
      {-0.2, 0.3, {"-0.20", "-0.15", "-0.10", "-0.05", "0.00", "0.05", "0.10", "0.15", "0.20", "0.25", "0.30"}},
      {0.0, 999.9, {"0", "100", "200", "300", "400", "500", "600", "700", "800", "900", "1000"}},
      {3.5, 3.6, {"3.50", "3.51", "3.52", "3.53", "3.54", "3.55", "3.56", "3.57", "3.58", "3.59", "3.60"}},
      {0.0, 0.0, {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}},
      {5.0, 5.0, {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0", "4.5", "5.0"}},
      {-3.0, -3.0, {"-3.0", "-2.5", "-2.0", "-1.5", "-1.0", "-0.5", "0.0"}},
      {1.0, 0.0, {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}},  // empty
      {0.0, 1e300, {"0", "1e+299", "2e+299", "3e+299", "4e+299", "5e+299", "6e+299", "7e+299", "8e+299", "9e+299",
                    "1e+300"}},
  };
  for (const auto& c : cases) {
    const AxisScale scale = chooseAxisScale(c.low, c.high);
    EXPECT_EQ(labels(scale), c.ticks) << c.low << " .. " << c.high;
    // A reversed pair stands for an empty range, which has nothing to enclose. For the others the
    // ends are compared as numbers too, since a label is rounded text and could hide an end just
    // short of the data.
    if (c.low <= c.high) {
      EXPECT_LE(scale.low, c.low);
      EXPECT_GE(scale.high, c.high);
    }
  }
}

TEST(AxisScale, FractionPlacesTheEndsAtZeroAndOne) {
  const AxisScale scale = chooseAxisScale(0.3, 25.2);
  // Compared exactly, so the ends may not miss 0 and 1 even by a rounding error.
  EXPECT_EQ(scale.fraction(scale.low), 0.0);
  EXPECT_EQ(scale.fraction(scale.high), 1.0);
}

}  // namespace
}  // namespace plot
