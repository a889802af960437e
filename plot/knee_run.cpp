// plot/knee_run.cpp: the rows after the 0 V row, one per curve.
#include "plot/knee_run.h"

#include <limits>

namespace plot {

KneeRun::KneeRun(std::size_t curves) : knees_(curves, CurvePoint{std::numeric_limits<double>::quiet_NaN(), 0.0}) {}

bool KneeRun::addRow(double voltage, std::span<const double> currents) {
  ++rows_;
  if (rows_ == 1) {
    run_ = voltage == 0.0 && !knees_.empty();
    return false;
  }
  // Rows count from 1, so rows_ is at least 2 here and the subtraction cannot wrap. With 3 curves,
  // rows 2 to 4 fill slots 0 to 2; row 5 gives 3 and is ignored.
  if (!run_ || rows_ - 2 >= knees_.size()) return false;
  const std::size_t curve = static_cast<std::size_t>(rows_ - 2);
  const double current = curve < currents.size() ? currents[curve] : std::numeric_limits<double>::quiet_NaN();
  if (drawable(voltage) && drawable(current)) knees_[curve] = {voltage, current};
  return curve + 1 == knees_.size();
}

std::span<const CurvePoint> KneeRun::knees() const {
  // A table that ends inside the run yields no knees at all: 3 curves need 4 rows.
  if (!run_ || rows_ < knees_.size() + 1) return {};
  return knees_;
}

std::optional<double> highestKnee(std::span<const CurvePoint> knees) {
  double highest = 0.0;
  for (const CurvePoint& knee : knees) {
    // A NaN voltage compares false, so an unknown knee is passed over.
    if (knee.voltage > highest) highest = knee.voltage;
  }
  if (highest > 0.0) return highest;
  return std::nullopt;
}

std::optional<double> KneeRun::lastKnee() const { return highestKnee(knees()); }

}  // namespace plot
