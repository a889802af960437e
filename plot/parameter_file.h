// plot/parameter_file.h: the parameters of the run that made a table, from
// the parameter file beside it.
//
// bjt_vi reads BJT_input_data.txt from the directory it runs in and writes
// its table there, so a table's parameters stand beside it under that name.
// The file is read as bjt_vi reads it, by the program's own description of
// it (app/parameter_file.h): its records cut as a READ cuts them (the record
// terminator and TABSIZE as the run takes them), then the run's own READ of
// the value columns. A file bjt_vi would refuse gives no parameters. The
// file may have been edited since the table was made, so the parameters
// only name the curves when they give the table's header: as many curves,
// and base currents that print as the header's (parametersMatchHeader); and
// the picture is drawn from them only when they give every row too
// (table_model.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "app/parameters.h"
#include "app/program_files.h"
#include "plot/curve_table_reader.h"

namespace plot {

inline constexpr std::string_view PARAMETER_FILE = bjt::trimmed(bjt::PARAMETER_FILE_FIELD);

// The program's own record, in the units of the model: amperes, ohms, volts.
using bjt::TransistorParameters;

struct ParameterFileRead {
  enum class Status { absent, read, unreadable } status = Status::absent;
  TransistorParameters parameters;  // when read
  std::string why;                  // when unreadable: what stands in the way
};

// The parameter file in the directory of `table` (a path name).
std::string parameterFileBeside(const std::string& table);

ParameterFileRead readParameterFile(const std::string& name);

// Whether the parameters give the table's header.
bool parametersMatchHeader(const TransistorParameters& parameters, std::span<const HeaderCurrent> header);

}  // namespace plot
