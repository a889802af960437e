// plot/table_model.cpp: the parameters' rows, one by one, beside the table's.
#include "plot/table_model.h"

#include <algorithm>
#include <cmath>

#include "app/model.h"
#include "app/voltage_grid.h"
#include "plot/svg_text.h"

namespace plot {

namespace {

// F5.1 shows a value to within half a tenth, in five characters: 999.9 the
// most and -99.9 the least; beyond them the field is asterisks.
constexpr double HALF_TENTH = 0.05;
constexpr double FITS_BELOW = 999.95, FITS_ABOVE = -99.95;

// Whether a field read as `read` (NaN for asterisks, NaN or INF) is the
// value edited F5.1. Within a hair of a rounding edge either side is taken.
bool shows(double read, double value) {
  const double slack = 1e-9 * std::max(1.0, std::fabs(value));
  const bool fits = value < FITS_BELOW - slack && value > FITS_ABOVE + slack;
  const bool tooWide = !(value < FITS_BELOW + slack && value > FITS_ABOVE - slack);
  if (std::isnan(read)) return !fits;
  return !tooWide && std::fabs(read - value) <= HALF_TENTH + slack;
}

// A value as a field of the table shows it.
std::string modelWords(double value) {
  if (!std::isfinite(value)) return formatSignificant(value, 6);
  return std::fabs(value) < 1e15 ? formatFixed(value, 1) : formatSignificant(value, 6);
}

std::string fieldWords(double value) { return std::isnan(value) ? "asterisks, NaN or INF" : modelWords(value); }

}  // namespace

TableModelCheck::TableModelCheck(const bjt::TransistorParameters& parameters, std::size_t curves)
    : p_(parameters), curves_(curves), active_(curves) {
  for (std::size_t j = 0; j < curves; ++j) active_[j] = bjt::activeCurrent(bjt::baseCurrent(p_, j), p_);
}

void TableModelCheck::differ(std::string words) {
  differs_ = true;
  difference_ = std::move(words);
}

bool TableModelCheck::nextVoltage(double& voltage) {
  switch (stage_) {
    case Stage::zero:
      stage_ = Stage::knees;
      voltage = 0.0;
      return true;
    case Stage::knees:
      if (knee_ < curves_) {
        lastKnee_ = p_.Saturation_Resistance * active_[knee_++];
        voltage = lastKnee_;
        return true;
      }
      stage_ = Stage::ended;
      // No grid point follows a knee above V_CEMax; and bjt_vi walks no
      // grid whose step is no step, or too fine to reach the knee.
      if (lastKnee_ > p_.V_CEMax) return false;
      if (!(p_.V_CEDelta > 0.0) || std::isinf(p_.V_CEDelta) ||
          p_.V_CEDelta < bjt::walkedGridStart(lastKnee_) * bjt::MIN_STEP_OF_KNEE) {
        return false;
      }
      grid_ = bjt::firstGridPointNotBelow(lastKnee_, p_.V_CEDelta);
      stage_ = Stage::grid;
      [[fallthrough]];
    case Stage::grid:
      if (grid_ > p_.V_CEMax) {
        stage_ = Stage::ended;
        return false;
      }
      voltage = grid_;
      grid_ = grid_ + p_.V_CEDelta;
      return true;
    case Stage::ended: return false;
  }
  return false;
}

void TableModelCheck::addRow(std::uint64_t line, double voltage, std::span<const double> currents) {
  if (differs_) return;
  const auto where = [line] { return "line " + std::to_string(line); };
  double V = 0.0;
  if (!nextVoltage(V)) {
    differ(where() + " is a row beyond the last its parameters give");
    return;
  }
  if (!shows(voltage, V)) {
    differ(where() + ", field 1 reads " + fieldWords(voltage) + " where its parameters give V_CE " + modelWords(V));
    return;
  }
  if (drawable(V)) voltages_.add(V);
  const bjt::VoltageTerms terms = bjt::voltageTerms(V, p_);
  const std::size_t n = std::min(currents.size(), curves_);
  for (std::size_t j = 0; j < n; ++j) {
    const double current = bjt::collectorCurrent(active_[j], terms) * 1000.0;
    if (!shows(currents[j], current)) {
      differ(where() + ", field " + std::to_string(j + 2) + " reads " + fieldWords(currents[j]) +
             " where its parameters give " + modelWords(current));
      return;
    }
  }
}

bool TableModelCheck::finish() {
  double V = 0.0;
  if (!differs_ && nextVoltage(V)) differ("the table ends before the row at " + modelWords(V) + " V its parameters give");
  return !differs_;
}

}  // namespace plot
