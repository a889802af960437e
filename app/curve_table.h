// app/curve_table.h: BJT_Transistor_vi.csv, the table of collector currents.
//
// A header record naming the base currents in microamperes, then one record
// per voltage with the current of every curve in milliamperes: the 0 V row,
// the knee row of every curve, then the uniform grid from the first point not
// below the last knee up to V_CEMax. All curves go on one record.
#pragma once

#include <cstdint>
#include <string_view>

namespace bjt {

// The largest NIBase the table takes: NIBase + 1 curves fit one record.
inline constexpr std::int32_t MAX_NIBASE = 32766;

// Opens the table on `unit`, writes it whole and closes it. Refused before
// anything is opened, with a message on standard error and the end of the
// program with status -1: parameters that would make a table without end,
// with more than MAX_GRID_STEPS grid steps, larger at its smallest than its
// file system has room for, or with more curves than a record holds; and a
// table name that reaches the parameter file.
void writeCurveTable(std::int32_t unit, std::string_view parameterFile);

}  // namespace bjt
