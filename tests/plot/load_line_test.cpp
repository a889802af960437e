// The operating point on the load line, from rows in any order.
#include "plot/load_line.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace plot {
namespace {

const LoadLine TWELVE_VOLTS{12.0, 1000.0};  // 12 mA at 0 V

using Rows = std::vector<std::vector<double>>;  // voltage, then each curve's current

OperatingPointFinder::Result meet(const Rows& rows, std::size_t curve = 0, LoadLine line = TWELVE_VOLTS) {
  OperatingPointFinder finder(line, rows.front().size() - 1);
  for (const auto& row : rows) finder.addRow(row[0], std::span(row).subspan(1));
  return finder.operatingPoint(curve);
}

TEST(LoadLine, CurrentsAlongIt) {
  EXPECT_EQ(TWELVE_VOLTS.milliamperesAt(0.0), 12.0);
  EXPECT_EQ(TWELVE_VOLTS.milliamperesAt(12.0), 0.0);
  EXPECT_EQ(TWELVE_VOLTS.milliamperesAt(6.0), 6.0);
}

TEST(LoadLine, TheCrossingOfEachCurveInAnyOrderOfRows) {
  // The default table's curves of 10 and 30 uA, in bjt_vi's order: 0 V, knees, grid.
  Rows rows = {{0.0, 0.0, 0.0},   {0.2, 3.5, 3.5},   {0.5, 3.5, 10.5},  {1.0, 3.5, 10.6}, {2.0, 3.6, 10.7},
               {8.0, 3.8, 11.3},  {9.0, 3.8, 11.4},  {10.0, 3.9, 11.6}, {12.0, 3.9, 11.8}};
  for (int order = 0; order < 3; ++order) {
    const OperatingPointFinder::Result ten = meet(rows, 0), thirty = meet(rows, 1);
    ASSERT_EQ(ten.meeting, OperatingPointFinder::Meeting::found);
    // Between (8, 3.8) and (9, 3.8): the line is at 4 mA and 3 mA there.
    EXPECT_DOUBLE_EQ(ten.point.voltage, 8.2);
    EXPECT_DOUBLE_EQ(ten.point.current, 3.8);
    ASSERT_EQ(thirty.meeting, OperatingPointFinder::Meeting::found);
    // Between (1, 10.6), 11 mA on the line, and (2, 10.7), 10 mA on it.
    EXPECT_NEAR(thirty.point.voltage, 1.0 + 0.4 / 1.1, 1e-12);
    EXPECT_NEAR(thirty.point.current, TWELVE_VOLTS.milliamperesAt(thirty.point.voltage), 1e-12);
    // The same from a list of the drawn points.
    std::vector<CurvePoint> line;
    for (const auto& row : rows) line.push_back({row[0], row[2]});
    std::sort(line.begin(), line.end(), [](auto& a, auto& b) { return a.voltage < b.voltage; });
    EXPECT_NEAR(crossingOnLine(TWELVE_VOLTS, line)->voltage, thirty.point.voltage, 1e-12);
    if (order == 0) {
      std::reverse(rows.begin(), rows.end());
    } else {
      std::rotate(rows.begin(), rows.begin() + 4, rows.end());
    }
  }
}

TEST(LoadLine, CurvesThatDoNotMeetItOrMeetItMoreThanOnce) {
  // Below the line up to the table's last voltage (the supply lies beyond it).
  EXPECT_EQ(meet({{0.0, 0.0}, {5.0, 1.0}}).meeting, OperatingPointFinder::Meeting::none);
  // Above it everywhere.
  EXPECT_EQ(meet({{0.0, 20.0}, {5.0, 20.0}}).meeting, OperatingPointFinder::Meeting::none);
  // Left out fields are not points.
  EXPECT_EQ(meet({{0.0, NAN}, {NAN, 1.0}, {5.0, INFINITY}}).meeting, OperatingPointFinder::Meeting::none);
  // Up through the line, back below it, up again.
  const Rows twice = {{0.0, 0.0}, {2.0, 11.0}, {4.0, 1.0}, {8.0, 10.0}};
  EXPECT_EQ(meet(twice).meeting, OperatingPointFinder::Meeting::severalCrossings);
  const std::vector<CurvePoint> line = {{0.0, 0.0}, {2.0, 11.0}, {4.0, 1.0}, {8.0, 10.0}};
  const std::optional<CurvePoint> first = crossingOnLine(TWELVE_VOLTS, line);
  ASSERT_TRUE(first);
  EXPECT_DOUBLE_EQ(first->voltage, 2.0 * 12.0 / 13.0);  // 5.5 t = 12 - t on the first segment
  // A point on the line itself is the operating point.
  const OperatingPointFinder::Result on = meet({{0.0, 0.0}, {6.0, 6.0}, {7.0, 8.0}});
  ASSERT_EQ(on.meeting, OperatingPointFinder::Meeting::found);
  EXPECT_EQ(on.point.voltage, 6.0);
  EXPECT_EQ(on.point.current, 6.0);
}

}  // namespace
}  // namespace plot
