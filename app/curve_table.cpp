// app/curve_table.cpp: the three runs of voltages and the row editing.
#include "app/curve_table.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "app/model.h"
#include "app/parameters.h"
#include "app/progress.h"
#include "recio/errors/report.h"
#include "recio/errors/termination.h"
#include "recio/format/file_statements.h"
#include "recio/format/formatted_output.h"
#include "recio/format/kept_format.h"
#include "recio/format/statement_sequence.h"

namespace bjt {

namespace {

constexpr std::string_view TABLE_FILE_NAME = "BJT_Transistor_vi.csv";

// The repeat count covers every curve MAX_NIBASE allows, so the header and
// each row stay one record however many curves there are.
constexpr std::string_view HEADER_TEMPLATE = "1000(\"V_CE V\"32767(:\",\",f4.1,\" uA\"))";
constexpr std::string_view ROW_TEMPLATE = "1000(f5.1,32767(:\",\",f5.1))";

// Above this ratio adding the step no longer moves the voltage, and the grid
// would never pass V_CEMax.
constexpr double MAX_GRID_STEPS = 4503599627370496.0;  // 2^52

struct TableState {
  std::int32_t unit = 0;
  std::vector<double> baseCurrents;  // IBase_j = IBDelta * j, made once
  std::vector<double> activeCurrents;  // the active current of each curve, made once
  std::vector<double> values;        // the record's numbers, built afresh per record
  std::size_t rowLength = 0;         // the internal record of one row, in characters
  ProgressLine progress;             // on a terminal only
};

TableState table;

// The list-directed text of a value, for messages.
std::string valueText(double value) {
  char text[40];
  const recio::DataItem item = recio::DataItem::real64(value);
  recio::write({.unit = recio::UnitDesignation::internal(text, sizeof text),
                .format = recio::FormatDesignation::listDirected(),
                .items = std::span(&item, 1)});
  std::string_view view(text, sizeof text);
  const auto first = view.find_first_not_of(' ');
  const auto last = view.find_last_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(view.substr(first, last - first + 1));
}

// Three lines in the manner of an error report: what was refused, the
// value and where it came from and why, and that no table was written.
[[noreturn]] void refuse(const std::string& values, const std::string& reason) {
  recio::writeReportLine("Parameter refused:");
  recio::writeReportLine(values + " (from " + parameterSource() + ") " + reason + ".");
  recio::writeReportLine("No curve table was written.");
  recio::endProgram(-1);
}

// The parameters under which the table as designed would never end.
void refuseEndlessTable() {
  const TransistorParameters& p = parameters();
  if (p.NIBase > MAX_NIBASE) {
    refuse("NIBase = " + std::to_string(p.NIBase),
           "is more than " + std::to_string(MAX_NIBASE) + ", the most curves a table row holds");
  }
  if (!(p.V_CEDelta > 0.0) || std::isinf(p.V_CEDelta)) {
    refuse("V_CEDelta = " + valueText(p.V_CEDelta),
           "is not a positive finite step: the voltage grid would never end");
  }
  if (std::isnan(p.V_CEMax) || p.V_CEMax == INFINITY) {
    refuse("V_CEMax = " + valueText(p.V_CEMax), "is no finite voltage: the voltage grid would never end");
  }
  if (p.V_CEMax / p.V_CEDelta > MAX_GRID_STEPS) {
    refuse("V_CEMax = " + valueText(p.V_CEMax) + " with V_CEDelta = " + valueText(p.V_CEDelta),
           "needs more than 2^52 steps: adding the step would no longer move the voltage");
  }
}

void writeHeaderRow() {
  static recio::KeptFormat format(HEADER_TEMPLATE);
  table.values.clear();
  for (double IBase : table.baseCurrents) table.values.push_back(IBase * 1.0e6);
  const recio::DataItem item = recio::DataItem::real64Array(table.values.data(), table.values.size());
  recio::write({.unit = recio::UnitDesignation::unit(table.unit), .format = format.designation(),
                .items = std::span(&item, 1)});
}

// The row is edited into an internal record of rowLength characters, its
// blanks are removed, and the rest is written whole: one statement of the
// layer does the three.
void writeDataRow(double V_CE) {
  static recio::KeptFormat rowFormat(ROW_TEMPLATE);
  double* currents = table.values.data();
  const VoltageTerms terms = voltageTerms(V_CE, parameters());
  const double* active = table.activeCurrents.data();
  for (std::size_t j = 0; j < table.activeCurrents.size(); ++j) {
    currents[j] = collectorCurrent(active[j], terms) * 1000.0;
  }
  const recio::DataItem items[] = {
      recio::DataItem::real64(V_CE),
      recio::DataItem::real64Array(currents, table.baseCurrents.size()),
  };
  recio::writeWithoutBlanks(
      {.unit = recio::UnitDesignation::unit(table.unit), .format = rowFormat.designation(), .items = items},
      table.rowLength);
}

}  // namespace

void writeCurveTable(std::int32_t unit) {
  refuseEndlessTable();
  const TransistorParameters& p = parameters();
  recio::openStatement(unit, TABLE_FILE_NAME.data(), TABLE_FILE_NAME.size());
  table.unit = unit;

  const std::size_t curves = p.NIBase >= 0 ? static_cast<std::size_t>(p.NIBase) + 1 : 0;
  table.baseCurrents.resize(curves);
  table.activeCurrents.resize(curves);
  for (std::size_t j = 0; j < curves; ++j) {
    table.baseCurrents[j] = p.IBDelta * static_cast<double>(j);
    table.activeCurrents[j] = activeCurrent(table.baseCurrents[j], p);
  }
  table.values.reserve(curves);
  // Exactly one record: the voltage F5.1, then "," and F5.1 per current (a
  // field too narrow is asterisks of the same width), so no blanks pad it.
  table.rowLength = 5 + 6 * curves;

  table.progress.start(p.V_CEMax);
  // The table's statements run one after the other with the model's
  // arithmetic between them, which leaves the floating-point mode alone.
  const recio::StatementSequence sequence;
  writeHeaderRow();
  table.values.resize(curves);
  writeDataRow(0.0);
  table.progress.rowWritten(0.0);

  double VKnee = 0.0;
  for (std::size_t i = 0; i < curves; ++i) {
    VKnee = p.Saturation_Resistance * ((p.beta * table.baseCurrents[i]) + p.IC0);
    writeDataRow(VKnee);
    table.progress.rowWritten(VKnee);
  }

  // No grid point can follow a knee above V_CEMax: the walk up to it would
  // write nothing, so it is not made.
  if (!(VKnee > p.V_CEMax)) {
    double V = 0.0;
    for (;;) {
      V = V + p.V_CEDelta;
      if (V < VKnee) {
        table.progress.walked(V);
        continue;
      }
      if (V > p.V_CEMax) break;
      writeDataRow(V);
      table.progress.rowWritten(V);
    }
  }
  table.progress.finish();
  recio::closeStatement(unit);
}

}  // namespace bjt
