// app/curve_table.h: BJT_Transistor_vi.csv, the table of collector currents.
//
// A header record naming the base currents in microamperes, then one record
// per voltage with the current of every curve in milliamperes: the 0 V row,
// the knee row of every curve, then the uniform grid from the first point not
// below the last knee up to V_CEMax. All curves go on one record.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/program_files.h"
#include "app/refusal.h"

namespace bjt {

// The largest NIBase the table takes: NIBase + 1 curves fit one record.
inline constexpr std::int32_t MAX_NIBASE = 32766;

// Why the run's parameters (the record of parameters.h, from
// parameterSource()) would give no table, the first reason found: a table
// without end, one whose walked grid takes more than MAX_GRID_STEPS steps
// or whose step is too fine to be summed up to the last knee, one larger at
// its smallest than its file system has room for, more curves than a record
// holds; or a table name that reaches the parameter file or the usage notes.
// `written` says which files the run writes: on a first run (FilesWritten::all)
// findFirstRunRefusal has asked that last question before its first file,
// and it is not asked again.
std::optional<Refusal> findTableRefusal(std::string_view parameterFile, FilesWritten written);

// Opens the table on `unit`, writes it whole and closes it. Refused before
// anything is opened, as findTableRefusal says: its refusal on standard
// error and the end of the program with status -1.
void writeCurveTable(std::int32_t unit, std::string_view parameterFile, FilesWritten written);

// The table the run's parameters make, counted without writing it.
struct TableMeasure {
  std::int64_t curves = 0;
  double lastKnee = 0;   // the knee of the last curve; 0 without curves
  double gridRows = 0;   // rows of the uniform grid
  double firstGridVoltage = 0, lastGridVoltage = 0;  // when there are grid rows
  double records = 0;    // the header and every row
  double bytes = 0;      // with each record's two ending bytes
  bool rowsExact = true;   // every grid row was counted, not estimated
  bool bytesExact = true;  // every row was edited, not a sample
};

// For parameters findTableRefusal accepts. The grid is walked for at most
// `walkedSteps` rows (the rest estimated from the step), and rows are edited
// to count their bytes for at most about `editedValues` values (else an even
// sample of rows, scaled to all of them).
TableMeasure measureCurveTable(double walkedSteps, double editedValues);

}  // namespace bjt
