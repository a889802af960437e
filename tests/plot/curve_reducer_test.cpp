// The kept points: every point of a small table, a bounded few of a large one.
#include "plot/curve_reducer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace plot {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

bool increasing(const std::vector<CurvePoint>& points) {
  return std::is_sorted(points.begin(), points.end(),
                        [](const CurvePoint& a, const CurvePoint& b) { return a.voltage < b.voltage; });
}

TEST(CurveReducer, SmallTableKeepsEveryPointInIncreasingVoltage) {
  // The order bjt_vi writes: the 0 V row, the knee rows, the grid with a
  // voltage equal to the last knee written twice.
  const double rows[][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.2, 0.0, 3.5}, {0.3, 0.0, 3.5},
                            {1.0, 0.0, 3.5}, {1.0, 0.0, 3.5}, {2.0, 0.0, 3.6}, {0.5, 0.1, 3.5}};
  CurveReducer reducer(2);
  for (const auto& row : rows) reducer.addRow(row[0], std::span(row + 1, 2));
  EXPECT_EQ(reducer.points(0), (std::vector<CurvePoint>{{0.0, 0.0}, {0.2, 0.0}, {0.3, 0.0}, {0.5, 0.1}, {1.0, 0.0},
                                                        {2.0, 0.0}}));
  EXPECT_EQ(reducer.points(1), (std::vector<CurvePoint>{{0.0, 0.0}, {0.2, 3.5}, {0.3, 3.5}, {0.5, 3.5}, {1.0, 3.5},
                                                        {2.0, 3.6}}));
  EXPECT_EQ(reducer.voltages().low, 0.0);
  EXPECT_EQ(reducer.voltages().high, 2.0);
  EXPECT_EQ(reducer.currents().high, 3.6);
}

TEST(CurveReducer, LeftOutValuesAndRowsDrawNothing) {
  CurveReducer reducer(2);
  const double a[] = {1.0, NaN}, b[] = {INFINITY, 2.0}, c[] = {2e300, -3.0}, d[] = {5.0, 5.0};
  reducer.addRow(0.0, a);
  reducer.addRow(1.0, b);
  reducer.addRow(2.0, c);
  reducer.addRow(NaN, d);
  reducer.addRow(-INFINITY, d);
  EXPECT_EQ(reducer.points(0), (std::vector<CurvePoint>{{0.0, 1.0}}));
  EXPECT_EQ(reducer.points(1), (std::vector<CurvePoint>{{1.0, 2.0}, {2.0, -3.0}}));
  EXPECT_EQ(reducer.voltages().high, 2.0);
  EXPECT_EQ(reducer.currents().low, -3.0);
  EXPECT_EQ(reducer.currents().high, 2.0);
}

// Two million rows of a curve that swings at every row, in rising, falling
// and shuffled order of voltage: a bounded few points per column, and the
// first, last, lowest and highest points of the whole curve among them.
TEST(CurveReducer, LargeTableKeepsAFewPointsPerColumn) {
  constexpr int ROWS = 2'000'000;
  const auto voltageOf = [](int i) { return 21.0 * i / (ROWS - 1); };
  const auto currentOf = [](int i) { return (i % 2 == 0 ? 1.0 : -1.0) * (1.0 + i % 1000) + (i == 1234567 ? 5000 : 0); };
  const auto orderOf = [](int order, int k) {
    if (order == 0) return k;
    if (order == 1) return ROWS - 1 - k;
    return static_cast<int>((static_cast<long long>(k) * 1'000'003) % ROWS);  // every row once
  };
  for (int order = 0; order < 3; ++order) {
    CurveReducer reducer(1);
    for (int k = 0; k < ROWS; ++k) {
      const int i = orderOf(order, k);
      const double current = currentOf(i);
      reducer.addRow(voltageOf(i), std::span(&current, 1));
    }
    const std::vector<CurvePoint> kept = reducer.points(0);
    EXPECT_LE(kept.size(), 4 * CurveReducer::COLUMNS) << "order " << order;
    EXPECT_TRUE(increasing(kept)) << "order " << order;
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.front(), (CurvePoint{0.0, currentOf(0)})) << "order " << order;
    EXPECT_EQ(kept.back(), (CurvePoint{21.0, currentOf(ROWS - 1)})) << "order " << order;
    const auto highest =
        std::max_element(kept.begin(), kept.end(), [](auto& a, auto& b) { return a.current < b.current; });
    EXPECT_EQ(*highest, (CurvePoint{voltageOf(1234567), currentOf(1234567)})) << "order " << order;
    // Fine enough for a picture 720 pixels wide: no gap between kept
    // points as wide as a pixel.
    double widestGap = 0.0;
    for (std::size_t k = 1; k < kept.size(); ++k) {
      widestGap = std::max(widestGap, kept[k].voltage - kept[k - 1].voltage);
    }
    EXPECT_LT(widestGap, 21.0 / 720) << "order " << order;

    const auto column = [](double voltage) { return static_cast<int>(voltage / 21.0 * 719.999); };
    const std::vector<CurvePoint> pixels = keepColumnExtremes(kept, column);
    EXPECT_LE(pixels.size(), 4 * 720u);
    EXPECT_TRUE(increasing(pixels));
  }
}

TEST(CurveReducer, VoltagesFarApartStillOrderAndEnd) {
  CurveReducer reducer(1);
  const double voltages[] = {0.0, 1e-300, -1e-300, 1e300, -1e300, 5.0, 1e-300, 1e300};
  for (double voltage : voltages) {
    const double current = voltage;
    reducer.addRow(voltage, std::span(&current, 1));
  }
  const std::vector<CurvePoint> kept = reducer.points(0);
  EXPECT_TRUE(increasing(kept));
  EXPECT_EQ(kept.front().voltage, -1e300);
  EXPECT_EQ(kept.back().voltage, 1e300);
}

TEST(CurveReducer, BeyondTheLimitEachCurveKeepsItsFirstPointOnly) {
  CurveReducer reducer(2);
  reducer.limitVoltages(2.0);
  const double rows[][3] = {{0.0, 0.0, 0.0}, {5.0, 5.0, NaN},  {1.0, 1.0, 1.0}, {3.0, 3.0, NaN},
                            {3.0, 30.0, NaN}, {2.0, 2.0, 2.0}, {4.0, 4.0, NaN}};
  for (const auto& row : rows) reducer.addRow(row[0], std::span(row + 1, 2));
  const std::vector<CurvePoint> inView = {{0.0, 0.0}, {1.0, 1.0}, {2.0, 2.0}};
  EXPECT_EQ(reducer.points(0), inView);
  EXPECT_EQ(reducer.firstBeyond(0), (CurvePoint{3.0, 3.0}));  // the first seen at the lowest voltage
  EXPECT_EQ(reducer.line(0), (std::vector<CurvePoint>{{0.0, 0.0}, {1.0, 1.0}, {2.0, 2.0}, {3.0, 3.0}}));
  EXPECT_FALSE(reducer.firstBeyond(1));
  EXPECT_EQ(reducer.line(1), inView);
  // The ranges the axes are chosen from leave the points beyond out.
  EXPECT_EQ(reducer.voltages().high, 2.0);
  EXPECT_EQ(reducer.currents().high, 2.0);
}

TEST(CurveReducer, ManyCurvesTakeFewerColumnsEach) {
  EXPECT_EQ(CurveReducer(7).columnsPerCurve(), CurveReducer::COLUMNS);
  const CurveReducer wide(32767);
  EXPECT_LT(wide.columnsPerCurve(), CurveReducer::COLUMNS);
  EXPECT_GE(wide.columnsPerCurve(), CurveReducer::MIN_COLUMNS);
}

TEST(KeepColumnExtremes, KeepsFirstLowestHighestLastOfEachColumnInOrder) {
  const std::vector<CurvePoint> points = {{0.0, 5.0}, {0.1, 9.0}, {0.2, 1.0}, {0.3, 4.0}, {0.4, 4.0},
                                          {1.0, 2.0}, {1.5, 2.0}, {2.2, 7.0}};
  const auto column = [](double voltage) { return static_cast<int>(voltage); };
  EXPECT_EQ(keepColumnExtremes(points, column),
            (std::vector<CurvePoint>{{0.0, 5.0}, {0.1, 9.0}, {0.2, 1.0}, {0.4, 4.0}, {1.0, 2.0}, {1.5, 2.0},
                                     {2.2, 7.0}}));
}

}  // namespace
}  // namespace plot
