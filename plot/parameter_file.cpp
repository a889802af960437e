// plot/parameter_file.cpp: the file read by the program's own READ, and the check against the header.
#include "plot/parameter_file.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/parameter_file.h"
#include "platform/platform.h"
#include "plot/failure_reason.h"
#include "plot/path_name.h"
#include "recio/recio.h"

namespace plot {

namespace {

// The parameters of the records read, as the run reads them; `stop` is why
// no record followed the last one (the end of the file, or what failed).
ParameterFileRead readRecords(const std::vector<std::string>& records, std::int32_t stop) {
  ParameterFileRead read;
  const bjt::ValueColumnsRead values = bjt::readValueColumns(records);
  if (values.code == 0) {
    read.status = ParameterFileRead::Status::read;
    read.parameters = values.values;
    bjt::convertFileUnits(read.parameters);
    return read;
  }
  read.status = ParameterFileRead::Status::unreadable;
  // Call n of the READ needs line n + 1.
  const std::size_t line = static_cast<std::size_t>(values.failedCall) + 1;
  const std::string number = std::to_string(records.size() + 1);
  if (line <= records.size()) {
    read.why = "line " + std::to_string(line) + " cannot be read as bjt_vi reads it";
  } else if (stop == recio::Code::readPastEndOfFile) {
    read.why = "ends before its line " + number + ", which bjt_vi reads";
  } else if (stop == recio::Code::bufferAllocationFailed) {
    read.why = "line " + number + " is too long";
  } else {
    read.why = "cannot read line " + number + ": " + failureReason(stop);
  }
  return read;
}

}  // namespace

std::string parameterFileBeside(const std::string& table) {
  return table.substr(0, baseNameAt(table)) + std::string(PARAMETER_FILE);
}

ParameterFileRead readParameterFile(const std::string& name) {
  ParameterFileRead read;
  recio::FileRecords file(bjt::VALUE_COLUMNS);
  if (const std::int32_t code = file.open(name)) {
    if (code != platform::FILE_NOT_FOUND && code != platform::PATH_NOT_FOUND) {
      read.status = ParameterFileRead::Status::unreadable;
      read.why = "cannot open: " + failureReason(code);
    }
    return read;
  }
  if (!file.regularFile()) {
    read.status = ParameterFileRead::Status::unreadable;
    read.why = "not a regular file";
    return read;
  }
  std::vector<std::string> records;
  std::int32_t stop = 0;
  while (records.size() < bjt::PARAMETER_RECORDS && (stop = file.next()) == 0) records.emplace_back(file.columns());
  return readRecords(records, stop);
}

bool parametersMatchHeader(const TransistorParameters& parameters, std::span<const HeaderCurrent> header) {
  const std::size_t curves = parameters.NIBase < 0 ? 0 : static_cast<std::size_t>(parameters.NIBase) + 1;
  if (curves != header.size()) return false;
  for (std::size_t j = 0; j < curves; ++j) {
    // The header's value, as bjt_vi computes it.
    const double value = bjt::baseCurrent(parameters, j) * 1e6;
    if (!header[j].shows(value, 1e-9 * std::fabs(value))) return false;
  }
  return true;
}

}  // namespace plot
