// plot/curve_lines.h: the lines a picture draws, whatever made them.
//
// A picture draws each curve through its points in increasing voltage. The
// points come from the table's rows, reduced (CurveReducer), or from the
// transistor model itself when the parameter file beside the table made it
// (ModelCurves). A view that ends at some voltage has each curve's points up
// to there and, apart, its first point beyond, through which its line
// leaves the picture.
#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

namespace plot {

// Values beyond this magnitude are left out like non-finite ones, so every
// difference and scale computed from the points stays finite.
inline constexpr double LARGEST_DRAWN = 1e300;

// Whether a value has a place in the picture: false for NaN too.
inline bool drawable(double value) { return std::fabs(value) <= LARGEST_DRAWN; }

struct CurvePoint {
  double voltage;
  double current;
  bool operator==(const CurvePoint&) const = default;
};

// The smallest and largest value seen; empty while low > high.
struct ValueRange {
  double low = 1.0;
  double high = 0.0;
  bool empty() const { return !(low <= high); }
  void add(double value) {
    if (empty()) {
      low = high = value;
    } else {
      low = value < low ? value : low;
      high = value > high ? value : high;
    }
  }
};

class CurveLines {
 public:
  virtual ~CurveLines() = default;
  virtual std::size_t curveCount() const = 0;
  // A curve's points in increasing voltage, none beyond the view's end.
  virtual std::vector<CurvePoint> points(std::size_t curve) const = 0;
  // Its point of lowest voltage beyond the view's end, when there is one.
  virtual std::optional<CurvePoint> firstBeyond(std::size_t curve) const = 0;
  // The line drawn: the points, then the first beyond.
  std::vector<CurvePoint> line(std::size_t curve) const {
    std::vector<CurvePoint> kept = points(curve);
    if (const std::optional<CurvePoint> beyond = firstBeyond(curve)) kept.push_back(*beyond);
    return kept;
  }
};

}  // namespace plot
