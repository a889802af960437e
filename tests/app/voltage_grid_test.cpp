// The grid's start reached by binades, held against the walk taken step by step.
#include "app/voltage_grid.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace bjt {
namespace {

// The walk as the table once took it: every step.
double walkedStart(double VKnee, double step) {
  double V = 0.0;
  do {
    V = V + step;
  } while (V < VKnee);
  return V;
}

// Grid rows of the walk, counted step by step.
double walkedRows(double VKnee, double step, double VMax) {
  double rows = 0;
  for (double V = walkedStart(VKnee, step); !(V > VMax); V = V + step) ++rows;
  return rows;
}

::testing::AssertionResult sameStart(double VKnee, double step) {
  const double got = firstGridPointNotBelow(VKnee, step);
  const double walked = walkedStart(VKnee, step);
  if (std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(walked)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << "knee " << VKnee << " step " << step << ": " << got
                                       << " where the walk reaches " << walked;
}

TEST(VoltageGrid, StartIsThePointTheWalkReaches) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  struct {
    double knee, step;
  } const cases[] = {
      {0.945009, 1.0},               // the defaults: the first point already
      {0.945009, 0.001},
      {0.3, 0.1},                    // 0.30000000000000004: the third sum passes 0.3
      {1.0, 0.1},                    // the tenth sum, 0.9999999999999999, is below 1
      {0.5, 0.25},                   // a knee on a grid point
      {NAN, 0.01},                   // holds nothing back
      {-3.0, 0.5},
      {0.0, 0.5},
      {1e-7, 1e-12},
      // Step / spacing ends in one half inside [1, 2): 2^32 + 1/2 (an even
      // whole part) and 2^32 + 3/2 (an odd one), the tie going to even.
      {1.75, 0x1.00000001p-20},
      {1.75, 0x1.00000003p-20},
      {1.999999, 0x1.00000001p-20},  // up to the binade's top
      {2.5, 0x1.00000003p-20},       // and through it
      {1000.0 * tiny, 3.0 * tiny},   // subnormal sums are exact
      {0x1p-1021, 0x1.8p-1040},      // from subnormal to normal
  };
  for (const auto& c : cases) EXPECT_TRUE(sameStart(c.knee, c.step));
}

TEST(VoltageGrid, StartMatchesTheWalkOverRandomGrids) {
  std::mt19937_64 random(20240512);
  std::uniform_int_distribution<int> exponent(-60, 40);
  std::uniform_int_distribution<int> keptBits(1, 52);
  std::uniform_real_distribution<double> ratio(0.0, 20000.0);
  for (int i = 0; i < 2000; ++i) {
    // A mantissa cut short now and then, so that ties happen.
    std::uint64_t bits = random() & ((1ULL << 52) - 1);
    if (i % 2 == 0) bits &= ~((1ULL << (52 - keptBits(random))) - 1);
    const double step = std::ldexp(1.0 + std::ldexp(static_cast<double>(bits), -52), exponent(random));
    const double knee = step * ratio(random);
    ASSERT_TRUE(sameStart(knee, step)) << i;
  }
}

// A true lower bound, and a close one.
TEST(VoltageGrid, FewestRowsIsNoMoreThanTheWalkWrites) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 300; ++i) {
    const double step = std::ldexp(0.5 + unit(random), -static_cast<int>(random() % 30));
    const double VMax = step * 30000.0 * unit(random);
    const double knee = i % 10 == 0 ? NAN : VMax * (1.2 * unit(random) - 0.1);
    const double rows = walkedRows(knee, step, VMax);
    const double fewest = fewestGridRows(knee, step, VMax);
    ASSERT_LE(fewest, rows) << std::hexfloat << knee << ' ' << step << ' ' << VMax;
    ASSERT_GE(fewest, rows - 4) << std::hexfloat << knee << ' ' << step << ' ' << VMax;
  }
  EXPECT_EQ(fewestGridRows(2.0, 0.1, 1.0), 0.0);  // a knee above the grid
  EXPECT_EQ(fewestGridRows(0.0, 1.0, 0.5), 0.0);  // the first point above V_CEMax
}

}  // namespace
}  // namespace bjt
