// plot/knee_run.h: the knee of each curve, from the rows that bjt_vi writes first.
//
// bjt_vi writes the 0 V row, then one row per curve at the voltage where
// that curve leaves saturation (its knee), in the order of the curves, and
// only then the grid. So when a table's first row is at 0 V, its next rows,
// one per curve, are the knees: curve j's knee is row j + 2, at that row's
// voltage and curve j's current there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "plot/curve_reducer.h"

namespace plot {

// The highest voltage among the knees, when it is above 0.
std::optional<double> highestKnee(std::span<const CurvePoint> knees);

class KneeRun {
 public:
  explicit KneeRun(std::size_t curves);

  // Every row in the table's order. True for the row that ends the knee run.
  bool addRow(double voltage, std::span<const double> currents);

  // Per curve, its knee (NaN voltage where none is known); empty when the
  // table has no knee run.
  std::span<const CurvePoint> knees() const;
  // The highest knee voltage, when it is above 0.
  std::optional<double> lastKnee() const;

 private:
  std::vector<CurvePoint> knees_;
  std::uint64_t rows_ = 0;
  bool run_ = false;  // the first row was at 0 V
};

}  // namespace plot
