// plot/load_line.cpp: the brackets around each meeting and the crossing on a segment.
#include "plot/load_line.h"

#include <algorithm>
#include <cmath>

namespace plot {

namespace {

// Where the segment from a (not above the line, by `aboveA` <= 0) to b
// (above it, `aboveB` > 0) meets the line.
CurvePoint crossingBetween(const CurvePoint& a, double aboveA, const CurvePoint& b, double aboveB) {
  const double t = aboveA / (aboveA - aboveB);  // in [0, 1): aboveA <= 0 < aboveB
  return {a.voltage + t * (b.voltage - a.voltage), a.current + t * (b.current - a.current)};
}

}  // namespace

OperatingPointFinder::OperatingPointFinder(LoadLine line, std::size_t curves) : line_(line), brackets_(curves) {}

void OperatingPointFinder::addRow(double voltage, std::span<const double> currents) {
  if (!drawable(voltage)) return;
  const double lineCurrent = line_.milliamperesAt(voltage);
  const std::size_t n = std::min(currents.size(), brackets_.size());
  for (std::size_t curve = 0; curve < n; ++curve) {
    const double current = currents[curve];
    if (!drawable(current)) continue;
    Bracket& bracket = brackets_[curve];
    // Among equal voltages the first point seen is kept on either side.
    if (current - lineCurrent > 0.0) {
      if (!(voltage >= bracket.above.voltage)) bracket.above = {voltage, current};
    } else if (!(voltage <= bracket.below.voltage)) {
      bracket.below = {voltage, current};
    }
  }
}

OperatingPointFinder::Result OperatingPointFinder::operatingPoint(std::size_t curve) const {
  const Bracket& bracket = brackets_[curve];
  // NaN voltages: that side was never seen.
  if (!(bracket.below.voltage <= bracket.above.voltage)) {
    const bool bothSeen = !std::isnan(bracket.below.voltage) && !std::isnan(bracket.above.voltage);
    return {bothSeen ? Meeting::severalCrossings : Meeting::none, {}};
  }
  const double aboveBelow = bracket.below.current - line_.milliamperesAt(bracket.below.voltage);
  const double aboveAbove = bracket.above.current - line_.milliamperesAt(bracket.above.voltage);
  return {Meeting::found, crossingBetween(bracket.below, aboveBelow, bracket.above, aboveAbove)};
}

std::optional<CurvePoint> crossingOnLine(const LoadLine& line, std::span<const CurvePoint> points) {
  for (std::size_t i = 1; i < points.size(); ++i) {
    const CurvePoint& a = points[i - 1];
    const CurvePoint& b = points[i];
    const double aboveA = a.current - line.milliamperesAt(a.voltage);
    const double aboveB = b.current - line.milliamperesAt(b.voltage);
    if (aboveA <= 0.0 && aboveB > 0.0) return crossingBetween(a, aboveA, b, aboveB);
    if (aboveA > 0.0 && aboveB <= 0.0) return crossingBetween(b, aboveB, a, aboveA);
  }
  return std::nullopt;
}

}  // namespace plot
