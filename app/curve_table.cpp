// app/curve_table.cpp: the three runs of voltages and the row editing.
#include "app/curve_table.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/model.h"
#include "app/parameters.h"
#include "app/progress.h"
#include "app/voltage_grid.h"
#include "platform/platform.h"
#include "recio/errors/report.h"
#include "recio/errors/termination.h"
#include "recio/format/formatted_output.h"
#include "recio/recio.h"

namespace bjt {

namespace {

constexpr std::string_view TABLE_FILE_NAME = "BJT_Transistor_vi.csv";

// The repeat count covers every curve MAX_NIBASE allows, so the header and
// each row stay one record however many curves there are.
constexpr std::string_view HEADER_TEMPLATE = "1000(\"V_CE V\"32767(:\",\",f4.1,\" uA\"))";
constexpr std::string_view ROW_TEMPLATE = "1000(f5.1,32767(:\",\",f5.1))";

struct TableState {
  std::int32_t unit = 0;
  std::vector<double> baseCurrents;  // IBase_j = IBDelta * j, made once
  std::vector<double> activeCurrents;  // the active current of each curve, made once
  std::vector<double> values;        // the record's numbers, built afresh per record
  std::size_t rowLength = 0;         // the internal record of one row, in characters
  ProgressLine progress;             // on a terminal only
};

TableState table;

// The layer writes a subnormal as zero, which would show a step too small to
// walk as no step at all: such a value is written in the layer's E form from
// its exact digits instead.
std::string subnormalText(double value) {
  char text[40];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 15).ptr;
  std::string written(text, end);
  const auto exponent = written.find('e');
  if (exponent != std::string::npos) written[exponent] = 'E';  // always three digits below 1e-307
  return written;
}

// The text of a value, for messages: its list-directed form.
std::string valueText(double value) {
  if (std::fpclassify(value) == FP_SUBNORMAL) return subnormalText(value);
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
[[noreturn]] void refuseTable(const std::string& heading, const std::string& reason) {
  recio::detail::writeReportLine(heading);
  recio::detail::writeReportLine(reason);
  recio::detail::writeReportLine("No curve table was written.");
  recio::detail::endProgram(-1);
}

[[noreturn]] void refuse(const std::string& values, const std::string& reason) {
  refuseTable("Parameter refused:", values + " (from " + parameterSource() + ") " + reason + ".");
}

std::string wholeNumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

// The knee of the last curve, as the knee run computes it; 0 without curves.
double lastKnee(const TransistorParameters& p) {
  if (p.NIBase < 0) return 0.0;
  const double IBase = p.IBDelta * static_cast<double>(p.NIBase);
  return p.Saturation_Resistance * ((p.beta * IBase) + p.IC0);
}

// The fewest bytes the table can take: the header as edited (its F4.1
// fields keep their blanks), and every row at its shortest, two characters
// a value (".0" under -noleadzero) and a comma before each current, each
// record with its two ending bytes. The knee rows are one per curve whatever
// V_CEMax says.
double smallestTableBytes(const TransistorParameters& p, double VKnee) {
  const double curves = p.NIBase >= 0 ? static_cast<double>(p.NIBase) + 1.0 : 0.0;
  const double header = 6.0 + 8.0 * curves + 2.0;
  const double row = 2.0 + 3.0 * curves + 2.0;
  const double rows = 1.0 + curves + fewestGridRows(VKnee, p.V_CEDelta, p.V_CEMax);
  return header + rows * row;
}

// Parameters under which the table would never end, take hours, or not fit
// where it goes (or more curves than a record holds).
void refuseUnboundedTable() {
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
  // Edited only for a message: each value is a statement of its own.
  const auto grid = [&p] {
    return "V_CEMax = " + valueText(p.V_CEMax) + " with V_CEDelta = " + valueText(p.V_CEDelta);
  };
  if (p.V_CEMax / p.V_CEDelta > MAX_GRID_STEPS) {
    refuse(grid(), "needs more than 2^32 (" + wholeNumberText(MAX_GRID_STEPS) +
                     ") steps: the voltage grid would take hours to walk");
  }
  const std::int64_t space = platform::current().spaceForFile(TABLE_FILE_NAME.data());
  const double smallest = smallestTableBytes(p, lastKnee(p));
  if (space >= 0 && smallest > static_cast<double>(space)) {
    refuse(grid() + " and NIBase = " + std::to_string(p.NIBase),
           "make a table of at least " + wholeNumberText(smallest) + " bytes, more than the " +
               std::to_string(space) + " bytes its file system has room for");
  }
}

// The table is written over whatever its name reaches: never the parameter
// file, whose values would be lost to the table's rows.
void refuseTableOver(std::string_view parameterFile) {
  const std::string kept(parameterFile);
  if (platform::current().sameFile(TABLE_FILE_NAME.data(), kept.c_str())) {
    refuseTable("Table refused:", std::string(TABLE_FILE_NAME) + " is the parameter file " + kept +
                                      " under another name: the table would replace it.");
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
  recio::detail::writeWithoutBlanks(
      {.unit = recio::UnitDesignation::unit(table.unit), .format = rowFormat.designation(), .items = items},
      table.rowLength);
}

}  // namespace

void writeCurveTable(std::int32_t unit, std::string_view parameterFile) {
  refuseUnboundedTable();
  refuseTableOver(parameterFile);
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
  // write nothing, so it is not made. Below the knee the walk writes nothing
  // either: it starts at the first point the steps reach there.
  if (!(VKnee > p.V_CEMax)) {
    for (double V = firstGridPointNotBelow(VKnee, p.V_CEDelta); !(V > p.V_CEMax); V = V + p.V_CEDelta) {
      writeDataRow(V);
      table.progress.rowWritten(V);
    }
  }
  table.progress.finish();
  // The last of the run's files: the ones held back take their names with it.
  recio::closeAndReleaseStatement(unit);
}

}  // namespace bjt
