// app/parameter_file.cpp: the templates of the parameter file, made from its layout, and their statements.
#include "app/parameter_file.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/parameters.h"
#include "platform/shown_text.h"
#include "recio/recio.h"

namespace bjt {

namespace {

constexpr bool labelsFitLiterals() {
  for (const ParameterLine& line : PARAMETER_LINES) {
    if (line.label.find('"') != std::string_view::npos) return false;
  }
  return PARAMETER_TITLE.find('"') == std::string_view::npos;
}
static_assert(labelsFitLiterals(), "the title and the labels are quoted literals of the templates");

// A template's text, put together when the program is compiled: a run pays
// nothing for it. A template longer than the room does not compile.
struct TemplateText {
  char text[1024] = {};
  std::size_t size = 0;

  constexpr TemplateText& operator<<(std::string_view piece) {
    for (const char c : piece) text[size++] = c;
    return *this;
  }
  constexpr TemplateText& operator<<(std::size_t number) {
    char digits[20] = {};
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number > 0);
    while (count > 0) text[size++] = digits[--count];
    return *this;
  }
  // A value's descriptor: A25 for a text, I25 (or i25), G25.15.
  constexpr TemplateText& descriptor(char letter) {
    *this << std::string_view(&letter, 1) << VALUE_COLUMNS;
    if (letter == 'g') *this << "." << static_cast<std::size_t>(IMPLIED_DECIMALS);
    return *this;
  }
  constexpr std::string_view view() const { return {text, size}; }
};

// "1000(", the title, then for each line its descriptor (G25.15, NIBase's
// I25, or A25 for a typed text) and its label, each record ended by "/"; the
// last "/" leaves the empty tenth record for the statement's end. The tab
// and blanks after each "/" are the template's own layout and have no effect
// on the records.
constexpr TemplateText makeWriteTemplate(bool typed) {
  TemplateText text;
  text << "1000(\"" << PARAMETER_TITLE << "\"/";
  for (const ParameterLine& line : PARAMETER_LINES) {
    text << "\t  ";
    text.descriptor(typed ? 'a' : line.integer() ? 'I' : 'g') << ",\"" << line.label << "\"/";
  }
  text << ")";
  return text;
}

// "2000(/", the value lines, ")": the first "/" passes over the title, each
// value's "/" ends its line, and the last one needs the tenth record. Lines
// of one descriptor in a row are a group: "2000(/5(g25.15/),i25/2(g25.15/))".
constexpr TemplateText makeReadTemplate() {
  TemplateText text;
  text << "2000(/";
  for (std::size_t first = 0; first < PARAMETER_LINES.size();) {
    const bool integer = PARAMETER_LINES[first].integer();
    std::size_t end = first + 1;
    while (end < PARAMETER_LINES.size() && PARAMETER_LINES[end].integer() == integer) ++end;
    const bool group = end - first > 1;
    if (group) text << end - first << "(";
    text.descriptor(integer ? 'i' : 'g') << "/";
    if (group) text << ")";
    if (group && end < PARAMETER_LINES.size()) text << ",";
    first = end;
  }
  text << ")";
  return text;
}

constexpr TemplateText WRITE_TEMPLATE = makeWriteTemplate(false);
constexpr TemplateText TYPED_TEMPLATE = makeWriteTemplate(true);
constexpr TemplateText READ_TEMPLATE = makeReadTemplate();

// The value of line `i` of the record as the file holds it.
double fileValue(const TransistorParameters& p, const ParameterLine& line) { return p.*line.real * line.fileFactor; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits with an optional sign, and for a real an optional point among them
// and an exponent (E or D, an optional sign, digits); a digit somewhere.
bool isNumber(std::string_view text, bool integer) {
  std::size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (; at < text.size(); ++at) {
    if (isDigit(text[at])) {
      digits = true;
    } else if (text[at] == '.' && !point && !integer) {
      point = true;
    } else {
      break;
    }
  }
  if (at == text.size()) return digits;
  if (integer || std::string_view("EeDd").find(text[at]) == std::string_view::npos) return false;
  ++at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const std::size_t exponent = at;
  while (at < text.size() && isDigit(text[at])) ++at;
  return digits && at > exponent && at == text.size();
}

}  // namespace

std::string_view parameterWriteTemplate() { return WRITE_TEMPLATE.view(); }
std::string_view parameterReadTemplate() { return READ_TEMPLATE.view(); }

void writeParameters(const recio::UnitDesignation& unit) {
  static recio::KeptFormat format(parameterWriteTemplate());
  const TransistorParameters& p = parameters();
  // The file's values are products computed for the statement; the record
  // keeps amperes.
  std::array<double, PARAMETER_LINES.size()> values{};
  std::array<recio::DataItem, PARAMETER_LINES.size()> items{};
  for (std::size_t i = 0; i < PARAMETER_LINES.size(); ++i) {
    const ParameterLine& line = PARAMETER_LINES[i];
    if (line.integer()) {
      items[i] = recio::DataItem::integer32(p.NIBase);
    } else {
      values[i] = fileValue(p, line);
      items[i] = recio::DataItem::real64(values[i]);
    }
  }
  recio::write({.unit = unit, .format = format.designation(), .items = items});
}

void writeParameterFile(std::int32_t unit) { writeParameters(recio::UnitDesignation::unit(unit)); }

std::int32_t readParameters(const recio::UnitDesignation& unit, TransistorParameters& p, ReadCall call,
                            int& failedCall) {
  static recio::KeptFormat format(parameterReadTemplate());
  // A begin call, one call per value in file order, an end call.
  failedCall = 0;
  if (std::int32_t rc = call({.begin = true, .end = false, .unit = unit, .format = format.designation()})) return rc;
  for (const ParameterLine& line : PARAMETER_LINES) {
    ++failedCall;
    const recio::DataItem item =
        line.integer() ? recio::DataItem::integer32(p.NIBase) : recio::DataItem::real64(p.*line.real);
    if (std::int32_t rc = call({.begin = false, .end = false, .items = std::span(&item, 1)})) return rc;
  }
  ++failedCall;
  if (std::int32_t rc = call({.begin = false, .end = true})) return rc;
  failedCall = -1;
  return 0;
}

void readParameterFile(std::int32_t unit) {
  int failedCall = 0;
  // Any error is reported by the statement itself, which ends the program.
  (void)readParameters(recio::UnitDesignation::unit(unit), parameters(),
                       [](const recio::IoStatement& call) -> std::int32_t {
                         recio::read(call);
                         return 0;
                       },
                       failedCall);
}

void convertFileUnits() { convertFileUnits(parameters()); }

void convertFileUnits(TransistorParameters& p) {
  // In file order: IC0, then IBDelta, each one division.
  for (const ParameterLine& line : PARAMETER_LINES) {
    if (line.fileFactor != 1.0) p.*line.real = p.*line.real / line.fileFactor;
  }
}

ValueColumnsRead readValueColumns(std::span<const std::string> records) {
  const std::size_t count = std::min(records.size(), PARAMETER_RECORDS);
  std::string columns;
  for (std::size_t i = 0; i < count; ++i) {
    std::string record = records[i].substr(0, VALUE_COLUMNS);
    record.resize(VALUE_COLUMNS, ' ');
    columns += record;
  }
  ValueColumnsRead read;
  const recio::UnitDesignation unit = recio::UnitDesignation::internalArray(columns.data(), VALUE_COLUMNS, count);
  read.code = readParameters(unit, read.values, recio::executeRead, read.failedCall);
  return read;
}

std::string withDecimalPoint(std::string_view typed) {
  std::string text(typed);
  std::size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  while (at < text.size() && std::string_view("EeDd+-").find(text[at]) == std::string_view::npos) ++at;
  text.insert(at, ".");
  return text;
}

std::optional<std::array<std::string, 8>> typedFields(std::span<const std::string_view> typed, std::string& why) {
  std::array<std::string, 8> fields;
  for (std::size_t i = 0; i < PARAMETER_LINES.size() && i < typed.size(); ++i) {
    const ParameterLine& line = PARAMETER_LINES[i];
    std::string text;
    for (const char c : typed[i]) {
      if (c != ' ') text += c;
    }
    if (!isNumber(text, line.integer())) {
      why = line.integer() ? std::string(line.name) + " " + platform::shownText(text, "'") + " is no whole number"
                           : platform::shownText(text, "'") + " is no number";
      return std::nullopt;
    }
    if (!line.integer() && text.find('.') == std::string::npos) text = withDecimalPoint(text);
    if (text.size() > VALUE_COLUMNS) {
      why = platform::shownText(text, "'") + " is wider than columns 1-" + std::to_string(VALUE_COLUMNS);
      return std::nullopt;
    }
    fields[i] = std::move(text);
  }
  // The set a run would read from the file: a field its READ refuses, or a
  // real beyond binary64 (read as infinity), is not the value typed.
  std::vector<std::string> records(PARAMETER_RECORDS);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    records[FIRST_VALUE_LINE - 1 + i] = std::string(VALUE_COLUMNS - fields[i].size(), ' ') + fields[i];
  }
  const ValueColumnsRead read = readValueColumns(records);
  if (read.code != 0) {
    // Call n reads value n; the begin and end calls read no field.
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(read.failedCall, 1) - 1), fields.size() - 1);
    const ParameterLine& line = PARAMETER_LINES[at];
    why = std::string(line.name) + " " + platform::shownText(fields[at], "'") +
          " is not read by a run: " + recio::errorMessage(read.code);
    return std::nullopt;
  }
  for (std::size_t i = 0; i < PARAMETER_LINES.size(); ++i) {
    const ParameterLine& line = PARAMETER_LINES[i];
    if (!line.integer() && !std::isfinite(read.values.*line.real)) {
      why = platform::shownText(fields[i], "'") + " is too large for a binary64 number: a run reads it as infinity";
      return std::nullopt;
    }
  }
  return fields;
}

void writeTypedFields(std::int32_t unit, const std::array<std::string, 8>& fields) {
  // A text shorter than its A25 field is written after blanks: right-justified.
  static recio::KeptFormat format(TYPED_TEMPLATE.view());
  std::array<recio::DataItem, PARAMETER_LINES.size()> items{};
  for (std::size_t i = 0; i < fields.size(); ++i) items[i] = recio::DataItem::character(fields[i]);
  recio::write({.unit = recio::UnitDesignation::unit(unit), .format = format.designation(), .items = items});
}

}  // namespace bjt
