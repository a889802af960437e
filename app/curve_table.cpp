// app/curve_table.cpp: the three runs of voltages and the row editing.
#include "app/curve_table.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/model.h"
#include "app/parameters.h"
#include "app/program_files.h"
#include "app/progress.h"
#include "app/value_text.h"
#include "app/voltage_grid.h"
#include "platform/platform.h"
#include "recio/recio.h"

namespace bjt {

namespace {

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

constexpr std::string_view NO_TABLE_WRITTEN = "No curve table was written.";

Refusal parameterRefusal(const std::string& values, const std::string& reason) {
  return {.heading = "Parameter refused:",
          .reason = values + " (from " + parameterSource() + ") " + reason + ".",
          .outcome = std::string(NO_TABLE_WRITTEN)};
}

// The knee of the last curve, as the knee run computes it; 0 without curves.
double lastKnee(const TransistorParameters& p) {
  if (p.NIBase < 0) return 0.0;
  const double IBase = p.IBDelta * static_cast<double>(p.NIBase);
  return p.Saturation_Resistance * ((p.beta * IBase) + p.IC0);
}

// The header's bytes: "V_CE V", then "," F4.1 " uA" for each curve (F4.1
// is four characters whatever the value), and the two ending bytes.
double headerBytes(double curves) { return 6.0 + 8.0 * curves + 2.0; }

// The fewest bytes the table can take: the header as edited (its F4.1
// fields keep their blanks), and every row at its shortest, two characters
// a value (".0" under -noleadzero) and a comma before each current, each
// record with its two ending bytes. The knee rows are one per curve whatever
// V_CEMax says.
double smallestTableBytes(const TransistorParameters& p, double VKnee) {
  const double curves = p.NIBase >= 0 ? static_cast<double>(p.NIBase) + 1.0 : 0.0;
  const double row = 2.0 + 3.0 * curves + 2.0;
  const double rows = 1.0 + curves + fewestGridRows(VKnee, p.V_CEDelta, p.V_CEMax);
  return headerBytes(curves) + rows * row;
}

// Parameters under which the table would never end, take hours, or not fit
// where it goes (or more curves than a record holds).
std::optional<Refusal> findUnboundedTable(const TransistorParameters& p) {
  if (p.NIBase > MAX_NIBASE) {
    return parameterRefusal("NIBase = " + std::to_string(p.NIBase),
                            "is more than " + std::to_string(MAX_NIBASE) + ", the most curves a table row holds");
  }
  if (!(p.V_CEDelta > 0.0) || std::isinf(p.V_CEDelta)) {
    return parameterRefusal("V_CEDelta = " + valueText(p.V_CEDelta),
                            "is not a positive finite step: the voltage grid would never end");
  }
  if (std::isnan(p.V_CEMax) || p.V_CEMax == INFINITY) {
    return parameterRefusal("V_CEMax = " + valueText(p.V_CEMax),
                            "is no finite voltage: the voltage grid would never end");
  }
  // Edited only for a message: each value is a statement of its own.
  const auto grid = [&p] {
    return "V_CEMax = " + valueText(p.V_CEMax) + " with V_CEDelta = " + valueText(p.V_CEDelta);
  };
  const double VKnee = lastKnee(p);
  // Only a grid that is walked counts: with the last knee above V_CEMax no
  // grid row follows the knee rows, and the walk is not made at all.
  if (!(VKnee > p.V_CEMax)) {
    const double from = walkedGridStart(VKnee);
    if ((p.V_CEMax - from) / p.V_CEDelta > MAX_GRID_STEPS) {
      return parameterRefusal(grid(), "needs more than 2^32 (" + wholeNumberText(MAX_GRID_STEPS) +
                                          ") steps: the voltage grid would take hours to walk");
    }
    // Sums of so fine a step may stop growing before they reach the knee.
    if (p.V_CEDelta < from * MIN_STEP_OF_KNEE) {
      return parameterRefusal("V_CEDelta = " + valueText(p.V_CEDelta) + " with the last knee at " +
                                  valueText(VKnee) + " V",
                              "is less than 2^-52 of the knee: too fine a step for the voltage grid to be summed "
                              "up to it");
    }
  }
  const std::int64_t space = platform::current().spaceForFile(TABLE_FILE_NAME.data());
  const double smallest = smallestTableBytes(p, VKnee);
  if (space >= 0 && smallest > static_cast<double>(space)) {
    return parameterRefusal(grid() + " and NIBase = " + std::to_string(p.NIBase),
                            "make a table of at least " + wholeNumberText(smallest) + " bytes, more than the " +
                                std::to_string(space) + " bytes its file system has room for");
  }
  return std::nullopt;
}

// The table's curves: the base currents and the active current of each,
// made once for all rows.
void prepareCurves(const TransistorParameters& p) {
  const std::size_t curves = p.NIBase >= 0 ? static_cast<std::size_t>(p.NIBase) + 1 : 0;
  table.baseCurrents.resize(curves);
  table.activeCurrents.resize(curves);
  for (std::size_t j = 0; j < curves; ++j) {
    table.baseCurrents[j] = baseCurrent(p, j);
    table.activeCurrents[j] = activeCurrent(table.baseCurrents[j], p);
  }
  table.values.reserve(curves);
  // Exactly one record: the voltage F5.1, then "," and F5.1 per current (a
  // field too narrow is asterisks of the same width), so no blanks pad it.
  table.rowLength = 5 + 6 * curves;
}

// The voltages of the rows in their order, each handed to row(V), which
// says whether to go on: the 0 V row, the knee of every curve, then the
// grid. No grid point can follow a knee above V_CEMax: the walk up to it
// would write nothing, so it is not made. Below the knee the walk writes
// nothing either: it starts at the first point the steps reach there.
template <class Row>
void forEachRowVoltage(const TransistorParameters& p, Row&& row) {
  if (!row(0.0)) return;
  double VKnee = 0.0;
  for (const double IBase : table.baseCurrents) {
    VKnee = p.Saturation_Resistance * ((p.beta * IBase) + p.IC0);
    if (!row(VKnee)) return;
  }
  if (VKnee > p.V_CEMax) return;
  for (double V = firstGridPointNotBelow(VKnee, p.V_CEDelta); !(V > p.V_CEMax); V = V + p.V_CEDelta) {
    if (!row(V)) return;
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

// The currents of the row at V_CE, in milliamperes, into table.values.
void fillRowCurrents(double V_CE) {
  double* currents = table.values.data();
  const VoltageTerms terms = voltageTerms(V_CE, parameters());
  const double* active = table.activeCurrents.data();
  for (std::size_t j = 0; j < table.activeCurrents.size(); ++j) {
    currents[j] = collectorCurrent(active[j], terms) * 1000.0;
  }
}

recio::KeptFormat& rowFormat() {
  static recio::KeptFormat format(ROW_TEMPLATE);
  return format;
}

// The row is edited into an internal record of rowLength characters, its
// blanks are removed, and the rest is written whole: one statement of the
// layer does the three.
void writeDataRow(double V_CE) {
  fillRowCurrents(V_CE);
  const recio::DataItem items[] = {
      recio::DataItem::real64(V_CE),
      recio::DataItem::real64Array(table.values.data(), table.baseCurrents.size()),
  };
  recio::writeWithoutBlanks(
      {.unit = recio::UnitDesignation::unit(table.unit), .format = rowFormat().designation(), .items = items},
      table.rowLength);
}

// The bytes the row at V_CE takes in the table: the same record edited into
// an internal one, less its blanks, and the two ending bytes.
double dataRowBytes(double V_CE, std::string& record) {
  fillRowCurrents(V_CE);
  const recio::DataItem items[] = {
      recio::DataItem::real64(V_CE),
      recio::DataItem::real64Array(table.values.data(), table.baseCurrents.size()),
  };
  record.assign(table.rowLength, ' ');
  (void)recio::executeWrite({.unit = recio::UnitDesignation::internal(record.data(), record.size()),
                             .format = rowFormat().designation(),
                             .items = items});
  return static_cast<double>(record.size() - static_cast<std::size_t>(std::count(record.begin(), record.end(), ' '))) +
         2.0;
}

}  // namespace

std::optional<Refusal> findTableRefusal(std::string_view parameterFile, FilesWritten written) {
  if (std::optional<Refusal> refusal = findUnboundedTable(parameters())) return refusal;
  if (written == FilesWritten::all) return std::nullopt;
  // The table replaces whatever its name reaches: never the parameter file,
  // whose values would be lost to the table's rows, nor the usage notes.
  return findSharedFile(parameterFile, trimmed(NOTES_FILE_FIELD), FilesWritten::table, NO_TABLE_WRITTEN);
}

void writeCurveTable(std::int32_t unit, std::string_view parameterFile, FilesWritten written) {
  if (const std::optional<Refusal> refusal = findTableRefusal(parameterFile, written)) refuseRun(*refusal);
  const TransistorParameters& p = parameters();
  recio::openStatement(unit, TABLE_FILE_NAME.data(), TABLE_FILE_NAME.size());
  table.unit = unit;
  prepareCurves(p);

  table.progress.start(p.V_CEMax);
  // The table's statements run one after the other with the model's
  // arithmetic between them, which leaves the floating-point mode alone.
  const recio::StatementSequence sequence;
  writeHeaderRow();
  table.values.resize(table.baseCurrents.size());
  forEachRowVoltage(p, [](double V_CE) {
    writeDataRow(V_CE);
    table.progress.rowWritten(V_CE);
    return true;
  });
  table.progress.finish();
  // The last of the run's files: the ones held back take their names with it.
  recio::closeAndReleaseStatement(unit);
}

TableMeasure measureCurveTable(double walkedSteps, double editedValues) {
  const TransistorParameters& p = parameters();
  prepareCurves(p);
  TableMeasure measure;
  measure.curves = static_cast<std::int64_t>(table.baseCurrents.size());
  measure.lastKnee = lastKnee(p);
  const double curves = static_cast<double>(measure.curves);
  const double perRow = curves + 1.0;  // the values a row edits

  // The grid rows to expect, to choose which rows are edited: every one
  // while they are few enough, else every stride-th, evenly.
  const bool gridWalked = !(measure.lastKnee > p.V_CEMax);
  const double from = walkedGridStart(measure.lastKnee);
  const double expectedGrid = gridWalked ? std::floor((p.V_CEMax - from) / p.V_CEDelta) + 1.0 : 0.0;
  const double stride = std::max(1.0, std::ceil((1.0 + curves + expectedGrid) * perRow / editedValues));
  // Every stride-th row is edited, from the first.
  const std::uint64_t everyNth = stride < 0x1p62 ? static_cast<std::uint64_t>(stride) : std::uint64_t{1} << 62;
  std::uint64_t untilEdited = 1;

  table.values.resize(table.baseCurrents.size());
  const recio::StatementSequence sequence;
  std::string record;
  double rows = 0.0;
  double gridSteps = 0.0;
  double editedRows = 0.0;
  double editedBytes = 0.0;
  bool cut = false;  // the walk stopped at walkedSteps grid rows, V_CE the next
  double next = 0.0;
  forEachRowVoltage(p, [&](double V_CE) {
    if (rows >= 1.0 + curves) {  // a grid row
      if (gridSteps == walkedSteps) {
        cut = true;
        next = V_CE;
        return false;
      }
      if (gridSteps == 0.0) measure.firstGridVoltage = V_CE;
      measure.lastGridVoltage = V_CE;
      ++gridSteps;
    }
    if (--untilEdited == 0) {
      untilEdited = everyNth;
      editedBytes += dataRowBytes(V_CE, record);
      ++editedRows;
    }
    ++rows;
    return true;
  });
  measure.rowsExact = !cut;
  measure.gridRows = gridSteps;
  if (cut) {
    // The rest of the grid from the point reached, as if each step were exact.
    const double rest = std::floor((p.V_CEMax - next) / p.V_CEDelta);
    measure.gridRows += rest + 1.0;
    measure.lastGridVoltage = next + rest * p.V_CEDelta;
  }
  const double dataRows = 1.0 + curves + measure.gridRows;
  measure.bytesExact = measure.rowsExact && stride == 1.0;
  measure.records = 1.0 + dataRows;
  measure.bytes = headerBytes(curves) + (measure.bytesExact ? editedBytes : std::round(editedBytes / editedRows * dataRows));
  return measure;
}

}  // namespace bjt
