// plot/curve_names.cpp: the three sources of a curve's base current.
#include "plot/curve_names.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plot/power_of_ten.h"
#include "plot/svg_text.h"

namespace plot {

namespace {

constexpr int MOST_DECIMALS = 6;
constexpr int SIGNIFICANT = 12;      // beyond this a product's last bits show
constexpr std::string_view ALMOST = "\xe2\x89\x88";  // U+2248 ALMOST EQUAL TO

std::string withUnit(std::string number) { return number + " " + std::string(MICRO) + "A"; }

std::string notFinite(double value) {
  return withUnit(std::isnan(value) ? "NaN" : value > 0 ? "INF" : "-INF");
}

// The fewest decimals, up to `most`, that show each value as it is to
// SIGNIFICANT digits.
int decimalsFor(const std::vector<double>& values, int most = MOST_DECIMALS) {
  for (int decimals = 0; decimals < most; ++decimals) {
    bool enough = true;
    for (double value : values) {
      if (!std::isfinite(value) || value == 0.0) continue;
      const double exact = std::stod(formatSignificant(value, SIGNIFICANT));
      const double shown = std::stod(formatFixed(exact, decimals));
      if (std::fabs(shown - exact) > std::fabs(exact) * 1e-12) {
        enough = false;
        break;
      }
    }
    if (enough) return decimals;
  }
  return most;
}

std::vector<CurveName> fromParameters(const TransistorParameters& parameters, std::size_t curves) {
  std::vector<double> values(curves);
  for (std::size_t j = 0; j < curves; ++j) values[j] = bjt::baseCurrent(parameters, j) * 1e6;
  const int decimals = decimalsFor(values);
  std::vector<CurveName> names;
  names.reserve(curves);
  for (double value : values) {
    names.push_back({value, std::isfinite(value) ? withUnit(formatFixed(value, decimals)) : notFinite(value)});
  }
  return names;
}

// The readable curve farthest from curve 0, the best estimate of the step;
// 0 when there is none.
std::size_t lastReadable(std::span<const HeaderCurrent> header) {
  std::size_t last = 0;
  for (std::size_t j = 1; j < header.size(); ++j) {
    if (header[j].kind == HeaderCurrent::Kind::number) last = j;
  }
  return last;
}

// The step the readable currents of the header show, when every one of
// them is a whole number of it (within the header's rounding) and the
// asterisks stand where a current is too wide for F4.1.
std::optional<double> stepOf(std::span<const HeaderCurrent> header) {
  const std::size_t last = lastReadable(header);
  if (last == 0) return std::nullopt;
  const double step = header[last].microamperes / static_cast<double>(last);
  if (step == 0.0) return std::nullopt;
  for (std::size_t j = 0; j < header.size(); ++j) {
    const double slack = HeaderCurrent::HALF_TENTH * static_cast<double>(j) / static_cast<double>(last) + 1e-9;
    if (!header[j].shows(step * static_cast<double>(j), slack)) return std::nullopt;
  }
  return step;
}

}  // namespace

std::vector<CurveName> nameCurves(std::span<const HeaderCurrent> header,
                                  const std::optional<TransistorParameters>& parameters) {
  if (parameters) return fromParameters(*parameters, header.size());
  const std::optional<double> step = stepOf(header);
  const std::size_t last = lastReadable(header);
  // One form for every number: the fewest decimals that show each readable
  // current as the header writes it ("90.0" and "100" become "90", "100").
  std::vector<double> readable;
  int written = 0;
  for (const HeaderCurrent& current : header) {
    if (current.kind != HeaderCurrent::Kind::number) continue;
    readable.push_back(current.microamperes);
    written = std::max(written, current.decimals);
  }
  const int decimals = decimalsFor(readable, std::min(written, MOST_DECIMALS));
  std::vector<CurveName> names;
  names.reserve(header.size());
  for (std::size_t j = 0; j < header.size(); ++j) {
    const HeaderCurrent& current = header[j];
    if (current.kind == HeaderCurrent::Kind::number) {
      names.push_back({current.microamperes, withUnit(formatFixed(current.microamperes, decimals))});
    } else if (current.kind == HeaderCurrent::Kind::notFinite) {
      names.push_back({std::numeric_limits<double>::quiet_NaN(), notFinite(current.microamperes)});
    } else if (step) {
      const double estimate = *step * static_cast<double>(j);
      // The step is known to a tenth over `last` steps; curve j's current to
      // j times that, which the last decimal shown must cover.
      const double uncertainty = HeaderCurrent::HALF_TENTH * static_cast<double>(j) / static_cast<double>(last);
      const bool almost = uncertainty > 0.5 / powerOfTen(decimals);
      names.push_back({estimate, std::string(almost ? ALMOST : "") + withUnit(formatFixed(estimate, decimals))});
    } else {
      names.push_back({std::numeric_limits<double>::quiet_NaN(), "curve " + std::to_string(j + 1)});
    }
  }
  return names;
}

}  // namespace plot
