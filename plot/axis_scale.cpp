// plot/axis_scale.cpp: round steps, the axis ends and the tick labels.
#include "plot/axis_scale.h"

#include <cmath>
#include <cstdio>

#include "plot/power_of_ten.h"

namespace plot {

namespace {

constexpr double STEPS_WANTED = 10.0;
constexpr double NARROWEST_SPAN = 1e-280;

}  // namespace

namespace {

// The step for a span of values: 1, 2 or 5 times a power of ten, about a
// tenth of it.
AxisScale stepFor(double low, double high) {
  // A span too narrow for a power of ten in binary64 is widened: the data
  // lie on one line at any scale the picture can show.
  if (!(high - low >= NARROWEST_SPAN)) high = low + NARROWEST_SPAN;
  const double raw = (high - low) / STEPS_WANTED;
  const double exponent = std::floor(std::log10(raw));
  const double magnitude = powerOfTen(exponent);
  const double normal = raw / magnitude;
  // log10 may land a hair off a power of ten: 1.0000001 is still a 1.
  const double factor = normal <= 1.000001 ? 1.0 : normal <= 2.000001 ? 2.0 : normal <= 5.000001 ? 5.0 : 10.0;
  AxisScale scale;
  scale.step = factor * magnitude;
  const double stepExponent = factor == 10.0 ? exponent + 1.0 : exponent;
  scale.decimals = stepExponent < 0.0 ? static_cast<int>(-stepExponent) : 0;
  scale.low = std::floor(low / scale.step) * scale.step;
  // The end as a multiple of the step may round inside the values.
  if (scale.low > low) scale.low -= scale.step;
  scale.high = high;
  return scale;
}

}  // namespace

AxisScale chooseAxisScaleTo(double low, double end) {
  if (!(low < end)) low = 0.0;
  AxisScale scale = stepFor(low, end);
  scale.high = end;
  return scale;
}

AxisScale chooseAxisScale(double low, double high) {
  if (!(low <= high)) {
    low = 0.0;
    high = 1.0;
  } else if (low == high) {
    if (low == 0.0) {
      high = 1.0;
    } else if (low > 0.0) {
      low = 0.0;
    } else {
      high = 0.0;
    }
  }
  if (!(high - low >= NARROWEST_SPAN)) high = low + NARROWEST_SPAN;
  AxisScale scale = stepFor(low, high);
  scale.high = std::ceil(high / scale.step) * scale.step;
  if (scale.high < high) scale.high += scale.step;
  return scale;
}

std::vector<double> AxisScale::ticks() const {
  std::vector<double> values;
  const double first = std::round(low / step);
  // An end that is no tick (an axis cut at a given value) has its last
  // tick below it.
  const double count = std::floor((high - low) / step + 1e-6);
  for (double i = 0; i <= count; ++i) values.push_back((first + i) * step);
  return values;
}

std::string AxisScale::label(double tick) const {
  char text[64];
  // A tick that is zero but for rounding is labelled "0", never "-0".
  if (std::fabs(tick) < step * 1e-9) tick = 0.0;
  // Beyond what fixed notation shows in a few characters, the exponent form.
  if (decimals > 9 || std::fabs(tick) >= 1e15) {
    std::snprintf(text, sizeof text, "%.6g", tick);
  } else {
    std::snprintf(text, sizeof text, "%.*f", decimals, tick);
  }
  return text;
}

}  // namespace plot
