// plot/parameter_file.h: the parameters of the run that made a table, from
// the parameter file beside it.
//
// bjt_vi reads BJT_input_data.txt from the directory it runs in and writes
// its table there, so a table's parameters stand beside it under that name.
// The file is read here as bjt_vi reads it: columns 1-25 of lines 2 to 9
// after tabs are expanded to TABSIZE stops, a comma ends a field, blanks are
// ignored, a real value without a decimal point has 15 implied decimals,
// NIBase is digits with a sign only, and the file needs its tenth line. A
// file bjt_vi would refuse gives no parameters. The file may have been
// edited since the table was made, so the parameters only name the curves
// when they give the table's header: as many curves, and base currents that
// print as the header's (parametersMatchHeader); and the picture is drawn
// from them only when they give every row too (table_model.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "app/parameters.h"
#include "plot/curve_table_reader.h"

namespace plot {

inline constexpr std::string_view PARAMETER_FILE = "BJT_input_data.txt";

// The program's own record, in the units of the model: amperes, ohms, volts.
struct TransistorParameters : bjt::TransistorParameters {
  // The base current of curve j in microamperes, as bjt_vi computes the
  // header's value.
  double baseMicroamperes(std::size_t curve) const;
};

struct ParameterFileRead {
  enum class Status { absent, read, unreadable } status = Status::absent;
  TransistorParameters parameters;  // when read
  std::string why;                  // when unreadable: what stands in the way
};

// The parameter file in the directory of `table` (a path name).
std::string parameterFileBeside(const std::string& table);

ParameterFileRead readParameterFile(const std::string& name);
// The same of the file's bytes in memory, with tabs set `tabSize` apart.
ParameterFileRead readParameterText(std::string_view bytes, int tabSize);

// Whether the parameters give the table's header.
bool parametersMatchHeader(const TransistorParameters& parameters, std::span<const HeaderCurrent> header);

// The tab stop distance bjt_vi takes from TABSIZE.
int tabSizeFromEnvironment();

}  // namespace plot
