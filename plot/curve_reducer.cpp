// plot/curve_reducer.cpp: the columns, their merging and the kept points.
#include "plot/curve_reducer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace plot {

namespace {

constexpr double NO_VOLTAGE = std::numeric_limits<double>::quiet_NaN();

// A column index at a width 2^steps times larger: floor division, exact.
std::int64_t coarser(std::int64_t index, int steps) {
  if (steps >= 63) return index < 0 ? -1 : 0;
  return index >> steps;  // arithmetic: rounds towards minus infinity
}

}  // namespace

CurveReducer::CurveReducer(std::size_t curves) : curves_(curves), columns_(COLUMNS) {
  while (columns_ > MIN_COLUMNS && curves_ * columns_ * sizeof(Column) > MEMORY_BUDGET) columns_ /= 2;
}

double CurveReducer::indexAt(double voltage, int widthExponent) const {
  // A product with a power of two is rounded as ldexp rounds: the same index.
  if (widthExponent == scaleExponent_) return std::floor((voltage - origin_) * scale_);
  return std::floor(std::ldexp(voltage - origin_, -widthExponent));
}

void CurveReducer::setWidthExponent(int widthExponent) {
  widthExponent_ = widthExponent;
  // 2^-widthExponent as a double, when it is one.
  if (widthExponent >= -1023 && widthExponent <= 1074) {
    scale_ = std::ldexp(1.0, -widthExponent);
    scaleExponent_ = widthExponent;
  } else {
    scaleExponent_ = NO_SCALE;
  }
}

std::size_t CurveReducer::slotFor(double voltage) {
  const auto slotOf = [this](std::int64_t index) { return static_cast<std::size_t>(index) & (columns_ - 1); };
  if (!started_) {
    started_ = true;
    origin_ = voltage;
    const CurvePoint none{NO_VOLTAGE, 0.0};
    ring_.assign(columns_ * curves_, Column{none, none, none, none});
    scratch_.resize(columns_);
    return 0;
  }
  if (!scaled_) {
    if (voltage == origin_) return 0;
    // The first other voltage sets the width: the two lie about half the
    // columns apart, and later ones merge columns as they need.
    scaled_ = true;
    setWidthExponent(std::ilogb(voltage - origin_) - std::countr_zero(columns_) + 1);
  }
  const auto fits = [this](double index, int steps) {
    const double low = std::min(static_cast<double>(coarser(lowIndex_, steps)), index);
    const double high = std::max(static_cast<double>(coarser(highIndex_, steps)), index);
    return high - low < static_cast<double>(columns_);
  };
  int steps = 0;
  double index = indexAt(voltage, widthExponent_);
  while (!fits(index, steps)) {
    ++steps;
    index = indexAt(voltage, widthExponent_ + steps);
  }
  if (steps > 0) merge(steps);
  const auto at = static_cast<std::int64_t>(index);
  lowIndex_ = std::min(lowIndex_, at);
  highIndex_ = std::max(highIndex_, at);
  return slotOf(at);
}

void CurveReducer::mergeInto(Column& into, const Column& from) {
  if (from.empty()) return;
  if (into.empty()) {
    into = from;
    return;
  }
  // Columns merge in increasing voltage, so `from` lies wholly above `into`.
  into.last = from.last;
  if (from.lowest.current < into.lowest.current) into.lowest = from.lowest;
  if (from.highest.current > into.highest.current) into.highest = from.highest;
}

void CurveReducer::merge(int steps) {
  const auto slotOf = [this](std::int64_t index) { return static_cast<std::size_t>(index) & (columns_ - 1); };
  const CurvePoint none{NO_VOLTAGE, 0.0};
  const Column empty{none, none, none, none};
  const std::int64_t count = highIndex_ - lowIndex_ + 1;
  for (std::size_t curve = 0; curve < curves_; ++curve) {
    for (std::int64_t k = 0; k < count; ++k) {
      Column& column = ring_[slotOf(lowIndex_ + k) * curves_ + curve];
      scratch_[static_cast<std::size_t>(k)] = column;
      column = empty;
    }
    for (std::int64_t k = 0; k < count; ++k) {
      mergeInto(ring_[slotOf(coarser(lowIndex_ + k, steps)) * curves_ + curve], scratch_[static_cast<std::size_t>(k)]);
    }
  }
  setWidthExponent(widthExponent_ + steps);
  lowIndex_ = coarser(lowIndex_, steps);
  highIndex_ = coarser(highIndex_, steps);
}

void CurveReducer::limitVoltages(double highest) {
  limited_ = true;
  highest_ = highest;
  beyond_.assign(curves_, CurvePoint{NO_VOLTAGE, 0.0});
}

std::optional<CurvePoint> CurveReducer::firstBeyond(std::size_t curve) const {
  if (!limited_ || std::isnan(beyond_[curve].voltage)) return std::nullopt;
  return beyond_[curve];
}

void CurveReducer::addRow(double voltage, std::span<const double> currents) {
  if (!drawable(voltage) || curves_ == 0) return;
  const bool anyPoint = std::any_of(currents.begin(), currents.end(), drawable);
  if (!anyPoint) return;
  hasPoints_ = true;
  if (limited_ && voltage > highest_) {
    const std::size_t n = std::min(currents.size(), curves_);
    for (std::size_t curve = 0; curve < n; ++curve) {
      // A NaN voltage (none yet) compares false: the first point is taken.
      if (drawable(currents[curve]) && !(voltage >= beyond_[curve].voltage)) {
        beyond_[curve] = {voltage, currents[curve]};
      }
    }
    return;
  }
  const std::size_t slot = slotFor(voltage);  // may merge columns: the ring is read after it
  Column* row = &ring_[slot * curves_];
  voltages_.add(voltage);
  const std::size_t n = std::min(currents.size(), curves_);
  for (std::size_t curve = 0; curve < n; ++curve) {
    const double current = currents[curve];
    if (!drawable(current)) continue;
    currents_.add(current);
    Column& column = row[curve];
    const CurvePoint point{voltage, current};
    if (column.empty()) {
      column = {point, point, point, point};
      continue;
    }
    // Strict and non-strict so that, among equal voltages, first is the
    // earliest seen and last the latest.
    if (voltage < column.first.voltage) column.first = point;
    if (voltage >= column.last.voltage) column.last = point;
    if (current < column.lowest.current) column.lowest = point;
    if (current > column.highest.current) column.highest = point;
  }
}

std::vector<CurvePoint> CurveReducer::points(std::size_t curve) const {
  std::vector<CurvePoint> kept;
  if (!started_) return kept;
  for (std::int64_t i = lowIndex_; i <= highIndex_; ++i) {
    const Column& column = ring_[(static_cast<std::size_t>(i) & (columns_ - 1)) * curves_ + curve];
    if (column.empty()) continue;
    CurvePoint chosen[4];
    std::size_t count = 0;
    for (const CurvePoint& point : {column.first, column.lowest, column.highest, column.last}) {
      if (std::find(chosen, chosen + count, point) == chosen + count) chosen[count++] = point;
    }
    std::stable_sort(chosen, chosen + count,
                     [](const CurvePoint& a, const CurvePoint& b) { return a.voltage < b.voltage; });
    for (std::size_t k = 0; k < count; ++k) {
      if (kept.empty() || !(kept.back() == chosen[k])) kept.push_back(chosen[k]);
    }
  }
  return kept;
}

}  // namespace plot
