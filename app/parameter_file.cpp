// app/parameter_file.cpp: the two templates of the parameter file and their statements.
#include "app/parameter_file.h"

#include <span>
#include <string_view>

#include "app/parameters.h"
#include "recio/recio.h"

namespace bjt {

namespace {

// Nine pieces; the blanks and tabs between them are the template's own
// layout and have no effect on the records.
constexpr std::string_view WRITE_TEMPLATE =
    "1000(\"Data file for BJT model and v-i courve plotter\"/\t  "
    "g25.15,\",beta\"/\t  "
    "g25.15,\",Saturation_Resistance, Ohms; typically 100 Ohms or less\"/\t  "
    "g25.15,\",Early voltage, typically 50 Volts to 100 Volts\"/\t  "
    "g25.15,\",IC0, picoamps; collector leakage current\"/\t\t\t  "
    "g25.15,\",IBDelta, microamps; difference in base currents for v-i plots\"/\t  "
    "I25,\",NIBasee, number of v-i plots; IBase = i*IBDelta+VTransistion, i=0,NIBase\"/\t  "
    "g25.15,\",V_CEDelta, Volts; plot granularity in constant current region\"/\t  "
    "g25.15,\",V_CEMax, Volts; maximum drain voltage for v-i plots\"/)";

// The first "/" passes over the title; the last one needs a tenth record.
constexpr std::string_view READ_TEMPLATE = "2000(/5(g25.15/),i25/2(g25.15/))";

// The file's factors for IC0 (the label says picoamps; the factor is 1e9) and IBDelta.
constexpr double IC0_FILE_FACTOR = 1.0e9;
constexpr double IBDELTA_FILE_FACTOR = 1.0e6;

}  // namespace

void writeParameters(const recio::UnitDesignation& unit) {
  static recio::KeptFormat format(WRITE_TEMPLATE);
  const TransistorParameters& p = parameters();
  const double fileIC0 = p.IC0 * IC0_FILE_FACTOR;
  const double fileIBDelta = p.IBDelta * IBDELTA_FILE_FACTOR;
  const recio::DataItem items[] = {
      recio::DataItem::real64(p.beta),      recio::DataItem::real64(p.Saturation_Resistance),
      recio::DataItem::real64(p.Early_Voltage), recio::DataItem::real64(fileIC0),
      recio::DataItem::real64(fileIBDelta), recio::DataItem::integer32(p.NIBase),
      recio::DataItem::real64(p.V_CEDelta), recio::DataItem::real64(p.V_CEMax),
  };
  recio::write({.unit = unit, .format = format.designation(), .items = items});
}

void writeParameterFile(std::int32_t unit) { writeParameters(recio::UnitDesignation::unit(unit)); }

std::int32_t readParameters(const recio::UnitDesignation& unit, TransistorParameters& p, ReadCall call,
                            int& failedCall) {
  static recio::KeptFormat format(READ_TEMPLATE);
  // A begin call, one call per value in file order, an end call.
  failedCall = 0;
  if (std::int32_t rc = call({.begin = true, .end = false, .unit = unit, .format = format.designation()})) return rc;
  const recio::DataItem items[] = {
      recio::DataItem::real64(p.beta),      recio::DataItem::real64(p.Saturation_Resistance),
      recio::DataItem::real64(p.Early_Voltage), recio::DataItem::real64(p.IC0),
      recio::DataItem::real64(p.IBDelta),   recio::DataItem::integer32(p.NIBase),
      recio::DataItem::real64(p.V_CEDelta), recio::DataItem::real64(p.V_CEMax),
  };
  for (const recio::DataItem& item : items) {
    ++failedCall;
    if (std::int32_t rc = call({.begin = false, .end = false, .items = std::span(&item, 1)})) return rc;
  }
  ++failedCall;
  if (std::int32_t rc = call({.begin = false, .end = true})) return rc;
  failedCall = -1;
  return 0;
}

void readParameterFile(std::int32_t unit) {
  int failedCall = 0;
  // Any error is reported by the statement itself, which ends the program.
  (void)readParameters(recio::UnitDesignation::unit(unit), parameters(),
                       [](const recio::IoStatement& call) -> std::int32_t {
                         recio::read(call);
                         return 0;
                       },
                       failedCall);
}

void convertFileUnits() { convertFileUnits(parameters()); }

void convertFileUnits(TransistorParameters& p) {
  p.IC0 = p.IC0 / IC0_FILE_FACTOR;
  p.IBDelta = p.IBDelta / IBDELTA_FILE_FACTOR;
}

}  // namespace bjt
