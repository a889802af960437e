// plot/parameter_file.cpp: the fields as bjt_vi reads them, and the check against the header.
#include "plot/parameter_file.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/platform.h"
#include "plot/failure_reason.h"
#include "plot/open_file.h"
#include "plot/path_name.h"
#include "plot/record_reader.h"

namespace plot {

namespace {

constexpr std::size_t FIELD_COLUMNS = 25;
constexpr int IMPLIED_DECIMALS = 15;  // G25.15
constexpr std::size_t RECORDS_READ = 10;  // the READ ends on the record after the last value

// Columns 1-25 with tabs expanded, up to a comma.
std::string fieldOf(std::string_view record, int tabSize) {
  std::string field;
  for (char c : record) {
    if (field.size() >= FIELD_COLUMNS) break;
    if (c == '\t' && tabSize > 0) {
      const std::size_t stop = field.size() + static_cast<std::size_t>(tabSize) -
                               field.size() % static_cast<std::size_t>(tabSize);
      field.resize(std::min(stop, FIELD_COLUMNS), ' ');
    } else {
      field += c;
    }
  }
  return field.substr(0, field.find(','));
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string withoutBlanks(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (!isBlank(c)) kept += c;
  }
  return kept;
}

// A G25.15 field into a real; nothing when bjt_vi refuses it.
std::optional<double> readReal(std::string_view field) {
  // A word (Inf, NaN) is told by its first character after the leading
  // blanks, or its second after a sign, before the other blanks go.
  const std::size_t first = field.find_first_not_of(" \t");
  const std::string_view lead = first == std::string_view::npos ? std::string_view() : field.substr(first);
  const std::size_t wordAt = !lead.empty() && (lead[0] == '+' || lead[0] == '-') ? 1 : 0;
  const bool word = lead.size() > wordAt && std::strchr("IiNn", lead[wordAt]) != nullptr;
  std::string text = withoutBlanks(field);
  const std::size_t signEnd = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  const bool negative = signEnd == 1 && text[0] == '-';
  const auto signed_ = [negative](double value) { return negative ? -value : value; };
  if (word) {
    if (text[signEnd] == 'N' || text[signEnd] == 'n') return std::numeric_limits<double>::quiet_NaN();
    return signed_(std::numeric_limits<double>::infinity());
  }
  // The implied decimal point goes before the mantissa's last 15 characters.
  std::size_t scan = signEnd;
  while (scan < text.size() && std::strchr(".EDed+-", text[scan]) == nullptr) ++scan;
  if (scan == text.size() || text[scan] != '.') {
    const std::size_t mantissa = scan - signEnd;
    if (mantissa >= IMPLIED_DECIMALS) {
      text.insert(scan - IMPLIED_DECIMALS, 1, '.');
    } else {
      text.insert(signEnd, IMPLIED_DECIMALS - mantissa, '0');
      text.insert(signEnd, 1, '.');
    }
  }
  for (std::size_t i = signEnd; i < text.size(); ++i) {
    if (!isDigit(text[i]) && std::strchr(".EDed+-Qq", text[i]) == nullptr) return std::nullopt;
  }
  // Digits, one point, digits; then an exponent by letter, sign or both;
  // whatever follows is not looked at.
  std::size_t i = signEnd;
  std::string number;
  while (i < text.size() && isDigit(text[i])) number += text[i++];
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && isDigit(text[i])) number += text[i++];
  }
  if (number.find_first_of("0123456789") == std::string::npos) return signed_(0.0);
  long exponent = 0;
  if (i < text.size() && std::strchr("EDed", text[i]) != nullptr) ++i;
  bool negativeExponent = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
  for (; i < text.size() && isDigit(text[i]); ++i) exponent = std::min(exponent * 10 + (text[i] - '0'), 100000L);
  number += negativeExponent ? "e-" : "e";
  number += std::to_string(exponent);
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (error != std::errc()) {
    return std::nullopt;
  }
  return signed_(value);
}

// An I25 field; nothing when bjt_vi refuses it. Wraps at 32 bits as bjt_vi's does.
std::optional<std::int32_t> readInteger(std::string_view field) {
  const std::string text = withoutBlanks(field);
  std::size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  std::uint32_t value = 0;
  for (; i < text.size(); ++i) {
    if (!isDigit(text[i])) return std::nullopt;
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  }
  if (!text.empty() && text[0] == '-') value = 0u - value;
  return static_cast<std::int32_t>(value);
}

}  // namespace

double TransistorParameters::baseMicroamperes(std::size_t curve) const {
  return IBDelta * static_cast<double>(curve) * 1e6;
}

std::string parameterFileBeside(const std::string& table) {
  return table.substr(0, baseNameAt(table)) + std::string(PARAMETER_FILE);
}

int tabSizeFromEnvironment() {
  constexpr int DEFAULT_TAB_SIZE = 8;
  constexpr std::size_t LONGEST = 19;  // what bjt_vi's 20-byte buffer holds
  std::string value;
  if (!platform::current().environmentVariable("TABSIZE", value) || value.empty() || value.size() > LONGEST) {
    return DEFAULT_TAB_SIZE;
  }
  std::size_t i = value[0] == '+' || value[0] == '-' ? 1 : 0;
  std::int64_t size = 0;
  for (; i < value.size() && isDigit(value[i]); ++i) {
    size = std::min<std::int64_t>(size * 10 + (value[i] - '0'), std::numeric_limits<std::int32_t>::max());
  }
  if (value[0] == '-' && size > 0) return DEFAULT_TAB_SIZE;
  return static_cast<int>(size);
}

namespace {

// The records of the file as bjt_vi's READ takes them.
ParameterFileRead readRecords(RecordReader& records, int tabSize) {
  ParameterFileRead read;
  read.status = ParameterFileRead::Status::unreadable;
  TransistorParameters& p = read.parameters;
  double* const reals[] = {&p.beta, &p.Saturation_Resistance, &p.Early_Voltage, &p.IC0, &p.IBDelta,
                           nullptr, &p.V_CEDelta, &p.V_CEMax};
  std::string_view record;
  for (std::size_t n = 1; n <= RECORDS_READ; ++n) {
    const RecordReader::Status status = records.next(record);
    if (status == RecordReader::Status::end) {
      read.why = "ends before its line " + std::to_string(n) + ", which bjt_vi reads";
      return read;
    }
    if (status != RecordReader::Status::record) {
      read.why = status == RecordReader::Status::readError
                     ? "cannot read line " + std::to_string(n) + ": " + failureReason(records.readError())
                     : "line " + std::to_string(n) + " is too long";
      return read;
    }
    if (n < 2 || n > 9) continue;
    const std::string field = fieldOf(record, tabSize);
    const std::optional<std::int32_t> integer = n == 7 ? readInteger(field) : std::nullopt;
    const std::optional<double> real = n == 7 ? std::nullopt : readReal(field);
    if (!integer && !real) {
      read.why = "line " + std::to_string(n) + " cannot be read as bjt_vi reads it";
      return read;
    }
    if (integer) {
      p.NIBase = *integer;
    } else {
      *reals[n - 2] = *real;
    }
  }
  // The file's units: IC0 in 1e-9 A, IBDelta in microamperes.
  p.IC0 = p.IC0 / 1e9;
  p.IBDelta = p.IBDelta / 1e6;
  read.status = ParameterFileRead::Status::read;
  return read;
}

}  // namespace

ParameterFileRead readParameterFile(const std::string& name) {
  platform::Platform& os = platform::current();
  ParameterFileRead read;
  const platform::Handle handle = os.openFile(name.c_str(), platform::OpenMode::probe);
  if (handle == platform::INVALID_HANDLE) {
    const std::int32_t code = os.lastError();
    if (code != platform::FILE_NOT_FOUND && code != platform::PATH_NOT_FOUND) {
      read.status = ParameterFileRead::Status::unreadable;
      read.why = "cannot open: " + failureReason(code);
    }
    return read;
  }
  const OpenFile closed(handle);
  if (os.fileKind(handle) != platform::FileKind::disk) {
    read.status = ParameterFileRead::Status::unreadable;
    read.why = "not a regular file";
    return read;
  }
  RecordReader records(handle, 4096);
  return readRecords(records, tabSizeFromEnvironment());
}

ParameterFileRead readParameterText(std::string_view bytes, int tabSize) {
  RecordReader records(bytes, 4096);
  return readRecords(records, tabSize);
}

bool parametersMatchHeader(const TransistorParameters& parameters, std::span<const HeaderCurrent> header) {
  const std::size_t curves = parameters.NIBase < 0 ? 0 : static_cast<std::size_t>(parameters.NIBase) + 1;
  if (curves != header.size()) return false;
  for (std::size_t j = 0; j < curves; ++j) {
    const double value = parameters.baseMicroamperes(j);
    if (!header[j].shows(value, 1e-9 * std::fabs(value))) return false;
  }
  return true;
}

}  // namespace plot
