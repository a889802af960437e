// The knees: the rows after the 0 V row, one per curve, when the table has them.
#include "plot/knee_run.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace plot {
namespace {

using Rows = std::vector<std::vector<double>>;

// Feeds the rows; returns the number of the row that ended the knee run (0: none).
std::size_t feed(KneeRun& run, const Rows& rows) {
  std::size_t ended = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (run.addRow(rows[i][0], std::span(rows[i]).subspan(1))) ended = i + 1;
  }
  return ended;
}

TEST(KneeRun, RowsTwoToCurvesPlusOneAreTheKnees) {
  // The default table's first rows, two curves: 0 V, the knees, the grid.
  KneeRun run(2);
  EXPECT_EQ(feed(run, {{0.0, 0.0, 0.0}, {9e-6, 0.0, 0.0}, {0.157509, 0.0, 3.5}, {1.0, 0.0, 3.5}}), 3u);
  ASSERT_EQ(run.knees().size(), 2u);
  EXPECT_EQ(run.knees()[0], (CurvePoint{9e-6, 0.0}));
  EXPECT_EQ(run.knees()[1], (CurvePoint{0.157509, 3.5}));
  EXPECT_EQ(run.lastKnee(), 0.157509);
}

TEST(KneeRun, ATableWithoutThemHasNone) {
  KneeRun notAtZero(2);
  feed(notAtZero, {{1.0, 0.0, 0.0}, {2.0, 0.0, 1.0}, {3.0, 0.0, 3.5}});
  EXPECT_TRUE(notAtZero.knees().empty());
  EXPECT_FALSE(notAtZero.lastKnee());
  KneeRun tooShort(3);
  feed(tooShort, {{0.0, 0.0, 0.0, 0.0}, {0.2, 0.0, 1.0, 2.0}});
  EXPECT_TRUE(tooShort.knees().empty());
  KneeRun noCurve(0);
  feed(noCurve, {{0.0}, {1.0}});
  EXPECT_TRUE(noCurve.knees().empty());
  // Knees at 0 V or left out give no view.
  KneeRun flat(2);
  feed(flat, {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {NAN, 1.0, 2.0}});
  ASSERT_EQ(flat.knees().size(), 2u);
  EXPECT_TRUE(std::isnan(flat.knees()[1].voltage));
  EXPECT_FALSE(flat.lastKnee());
}

}  // namespace
}  // namespace plot
