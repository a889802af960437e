// app/curve_table.h: BJT_Transistor_vi.csv, the table of collector currents.
//
// A header record naming the base currents in microamperes, then one record
// per voltage with the current of every curve in milliamperes: the 0 V row,
// the knee row of every curve, then the uniform grid from the first point not
// below the last knee up to V_CEMax. All curves go on one record.
#pragma once

#include <cstdint>

namespace bjt {

// The largest NIBase the table takes: NIBase + 1 curves fit one record.
inline constexpr std::int32_t MAX_NIBASE = 32766;

// Opens the table on `unit`, writes it whole and closes it. Parameters that
// would make a table without end (or more curves than a record holds) are
// refused before anything is opened: a message on standard error and the end
// of the program with status -1.
void writeCurveTable(std::int32_t unit);

}  // namespace bjt
