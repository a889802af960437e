// plot/model_curves.cpp: the pieces of each curve, their points and meetings.
#include "plot/model_curves.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/model.h"
#include "plot/knee_run.h"
#include "plot/svg_picture.h"

namespace plot {

namespace {

constexpr double NO_VOLTAGE = std::numeric_limits<double>::quiet_NaN();
// Bisection halves the bracket; after this many halvings it holds two
// neighbouring doubles, whatever their size.
constexpr int MOST_HALVINGS = 2200;
// Segments of one saturated piece: finer than the pixels of the widest view.
constexpr double MOST_SEGMENTS = 4.0 * WIDE_LAYOUT.plotWidth;
constexpr double FEWEST_SEGMENTS_CAP = 16.0;

}  // namespace

ModelCurves::ModelCurves(const bjt::TransistorParameters& parameters, std::size_t curves, const ValueRange& span)
    : p_(parameters), active_(curves), span_(span) {
  for (std::size_t j = 0; j < curves; ++j) active_[j] = bjt::activeCurrent(bjt::baseCurrent(p_, j), p_);
}

void ModelCurves::limitVoltages(double highest) {
  limited_ = true;
  highest_ = highest;
}

double ModelCurves::milliamperes(std::size_t curve, double volts) const {
  return bjt::collectorCurrent(active_[curve], bjt::voltageTerms(volts, p_)) * 1000.0;
}

// The knee row's voltage of the table.
double ModelCurves::kneeVoltage(std::size_t curve) const { return p_.Saturation_Resistance * active_[curve]; }

// A piece lies on one side of the knee: its middle tells which.
bool ModelCurves::saturatedBetween(std::size_t curve, double a, double b) const {
  const double middle = a + (b - a) / 2.0;
  return active_[curve] > bjt::voltageTerms(middle, p_).saturated;
}

std::vector<double> ModelCurves::breaks(std::size_t curve, double low, double high) const {
  std::vector<double> at{low, high};
  const double knee = kneeVoltage(curve);
  if (low < knee && knee < high) at.push_back(knee);
  if (limited_ && low < highest_ && highest_ < high) at.push_back(highest_);
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  return at;
}

std::pair<ValueRange, ValueRange> ModelCurves::rangesInView() const {
  ValueRange voltages, currents;
  const double high = limited_ ? std::min(span_.high, highest_) : span_.high;
  if (span_.empty() || !(span_.low <= high)) return {voltages, currents};
  // (V / R)(1 + V / VA) is at its top or bottom where V = -VA / 2.
  const double top = -p_.Early_Voltage / 2.0;
  for (std::size_t curve = 0; curve < curveCount(); ++curve) {
    std::vector<double> keys = breaks(curve, span_.low, high);
    for (std::size_t i = 1, n = keys.size(); i < n; ++i) {
      if (keys[i - 1] < top && top < keys[i] && saturatedBetween(curve, keys[i - 1], keys[i])) keys.push_back(top);
    }
    for (double volts : keys) {
      const double current = milliamperes(curve, volts);
      if (!drawable(current)) continue;
      voltages.add(volts);
      currents.add(current);
    }
  }
  return {voltages, currents};
}

ValueRange ModelCurves::voltages() const { return rangesInView().first; }
ValueRange ModelCurves::currents() const { return rangesInView().second; }

// A chord of a parabola of second derivative f'' over h volts strays at
// most |f''| h^2 / 8 from it; f'' of 1000 (V / R)(1 + V / VA) mA is
// 2000 / (R VA) mA per square volt.
std::size_t ModelCurves::segmentsFor(double a, double b, double pixelsPerMilliampere) const {
  const double bend = std::fabs(2000.0 / (p_.Saturation_Resistance * p_.Early_Voltage)) * pixelsPerMilliampere;
  if (!(bend > 0.0) || !std::isfinite(bend)) return 1;
  const double most = std::clamp(POINT_BUDGET / static_cast<double>(std::max<std::size_t>(curveCount(), 1)),
                                 FEWEST_SEGMENTS_CAP, MOST_SEGMENTS);
  const double segments = std::ceil((b - a) / std::sqrt(8.0 * CHORD_TOLERANCE / bend));
  return static_cast<std::size_t>(std::clamp(segments, 1.0, most));
}

void ModelCurves::sample(double pixelsPerMilliampere) {
  lines_.assign(curveCount(), {});
  if (span_.empty()) return;
  for (std::size_t curve = 0; curve < curveCount(); ++curve) {
    std::vector<CurvePoint>& line = lines_[curve];
    const auto add = [&](double volts) {
      const CurvePoint point{volts, milliamperes(curve, volts)};
      if (drawable(point.current) && (line.empty() || !(line.back() == point))) line.push_back(point);
    };
    const std::vector<double> at = breaks(curve, span_.low, span_.high);
    add(at.front());
    for (std::size_t i = 1; i < at.size(); ++i) {
      const double a = at[i - 1], b = at[i];
      const std::size_t segments = saturatedBetween(curve, a, b) ? segmentsFor(a, b, pixelsPerMilliampere) : 1;
      for (std::size_t k = 1; k < segments; ++k) add(a + (b - a) * (static_cast<double>(k) / segments));
      add(b);
    }
  }
}

std::vector<CurvePoint> ModelCurves::points(std::size_t curve) const {
  const std::vector<CurvePoint>& line = lines_[curve];
  if (!limited_) return line;
  const auto end = std::find_if(line.begin(), line.end(), [this](const CurvePoint& p) { return p.voltage > highest_; });
  return {line.begin(), end};
}

std::optional<CurvePoint> ModelCurves::firstBeyond(std::size_t curve) const {
  if (!limited_) return std::nullopt;
  for (const CurvePoint& point : lines_[curve]) {
    if (point.voltage > highest_) return point;
  }
  return std::nullopt;
}

bool ModelCurves::hasPoints() const {
  return std::any_of(lines_.begin(), lines_.end(), [](const auto& line) { return !line.empty(); });
}

std::vector<CurvePoint> ModelCurves::knees() const {
  std::vector<CurvePoint> knees(curveCount(), CurvePoint{NO_VOLTAGE, 0.0});
  for (std::size_t curve = 0; curve < curveCount(); ++curve) {
    const double volts = kneeVoltage(curve), current = milliamperes(curve, volts);
    if (drawable(volts) && drawable(current)) knees[curve] = {volts, current};
  }
  return knees;
}

std::optional<double> ModelCurves::lastKnee() const { return highestKnee(knees()); }

// The curve less the line is monotonic on each piece once a saturated piece
// is split where its derivative, 1000 (1 / R + 2 V / (R VA) + 1 / RC), is
// zero: at V = -(VA / 2)(1 + R / RC). The first piece whose ends lie on
// either side of the line holds the first meeting, found by halving.
std::optional<CurvePoint> ModelCurves::operatingPoint(std::size_t curve, const LoadLine& line) const {
  if (span_.empty()) return std::nullopt;
  const auto above = [&](double volts) { return milliamperes(curve, volts) - line.milliamperesAt(volts); };
  std::vector<double> at = breaks(curve, span_.low, span_.high);
  const double turn = -(p_.Early_Voltage / 2.0) * (1.0 + p_.Saturation_Resistance / line.collectorOhms);
  for (std::size_t i = 1, n = at.size(); i < n; ++i) {
    if (at[i - 1] < turn && turn < at[i] && saturatedBetween(curve, at[i - 1], at[i])) at.push_back(turn);
  }
  std::sort(at.begin(), at.end());
  for (std::size_t i = 1; i < at.size(); ++i) {
    double low = at[i - 1], high = at[i];
    const double fromLow = above(low), fromHigh = above(high);
    if (std::isnan(fromLow) || std::isnan(fromHigh) || (fromLow > 0.0) == (fromHigh > 0.0)) continue;
    const bool rising = fromHigh > 0.0;
    for (int step = 0; step < MOST_HALVINGS; ++step) {
      const double middle = low + (high - low) / 2.0;
      if (middle == low || middle == high) break;
      ((above(middle) > 0.0) == rising ? high : low) = middle;
    }
    const double volts = low + (high - low) / 2.0;
    const double current = milliamperes(curve, volts);
    if (drawable(volts) && drawable(current)) return CurvePoint{volts, current};
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace plot
