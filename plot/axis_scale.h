// plot/axis_scale.h: an axis from a range of values, with ticks at round numbers.
//
// The step between ticks is 1, 2 or 5 times a power of ten, chosen so the
// axis has about ten steps; the axis runs from the last tick at or below the
// smallest value to the first at or above the largest, unless its end is
// given. Tick values are whole multiples of the step, so no rounding error
// accumulates along the axis.
#pragma once

#include <string>
#include <vector>

namespace plot {

struct AxisScale {
  double low;
  double high;
  double step;
  int decimals;  // of the tick labels: enough to tell the step apart

  std::vector<double> ticks() const;
  std::string label(double tick) const;
  // Where a value lies between low (0) and high (1).
  double fraction(double value) const { return (value - low) / (high - low); }
};

// The axis for values from low to high. An empty range (low > high) gives
// 0 to 1; a single value gives the axis from 0 to it.
AxisScale chooseAxisScale(double low, double high);

// An axis that ends at `end` (above 0) whatever the values, with ticks at
// round numbers up to it; it starts at the last tick at or below the
// smallest value below `end`, or at 0 when there is none.
AxisScale chooseAxisScaleTo(double low, double end);

}  // namespace plot
