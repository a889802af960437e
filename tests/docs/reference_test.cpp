// The examples of docs/recio.md, run: every row of its example tables and
// every C++ block, so that the reference says what the library does.
//
// A table whose header holds "template", "items" and "records" is a WRITE:
// the items through the template, on a file unit unless its "unit" column
// says internal, give those records. One with "template", "records" and
// "values" is a READ of those records. Each runs three ways (the template as
// text, a KeptFormat, and begin, one call per item, end), which must agree.
// Rows with a ZEPHRA_RT_FLAGS or TABSIZE column run in a process of their
// own with the variables set, since both are read once per process. The
// table of codes holds each code to its text, to its name in the layer and
// to its name in recio::Code. A READ of text reads into a character variable.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recio/recio.h"
#include "tests/docs/code_examples.h"
#include "tests/docs/example_cells.h"
#include "tests/docs/markdown_blocks.h"
#include "tests/support/child_process.h"

extern char** environ;

namespace docs {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t EXAMPLE_UNIT = 20;
constexpr const char* CHILD_MARK = "RECIO_REFERENCE_ENVIRONMENT_ROWS";
// What a READ's variables hold before it: values no field of the reference
// reads, so that one a failure leaves alone shows it.
constexpr double REAL_BEFORE = -0x1.5p+77;
constexpr std::int32_t INTEGER_BEFORE = -77777;

const Document& reference() {
  static const Document document = readDocument(RECIO_REFERENCE);
  return document;
}

// A fresh directory for this process's files, removed at its end.
const fs::path& scratch() {
  static const struct Scratch {
    fs::path path;
    Scratch() {
      std::string name = (fs::temp_directory_path() / "recio_reference_XXXXXX").string();
      path = ::mkdtemp(name.data());
    }
    ~Scratch() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } directory;
  return directory.path;
}

// The bytes that end a record on a file under the options in force.
std::string terminator() {
  const recio::RuntimeOptions& options = recio::runtimeOptions();
  return std::string{options.terminatorCompanion, options.recordTerminator};
}

std::string shown(const std::vector<std::string>& records) {
  std::string text;
  for (const std::string& r : records) {
    text += " \"";
    for (char c : r) {
      if (c == '"' || c == '\\') text += '\\';
      text += c == '\t' ? std::string("\\t") : std::string(1, c);
    }
    text += "\"";
  }
  return text;
}

std::string shown(const std::vector<ExampleValue>& values) {
  std::ostringstream text;
  text.precision(17);
  for (const ExampleValue& v : values) {
    switch (v.kind) {
      case ExampleValue::Kind::real:
        text << " " << std::hexfloat << v.real << std::defaultfloat << " (" << v.real << ")";
        break;
      case ExampleValue::Kind::integer: text << " " << v.integer; break;
      case ExampleValue::Kind::text: text << " \"" << v.text << "\""; break;
    }
  }
  return text.str();
}

// What a statement did: its code, and the records it left.
struct Outcome {
  std::int32_t code = 0;
  std::vector<std::string> records;
  bool lastUnterminated = false;
  std::vector<ExampleValue> values;  // a READ's targets afterwards

  bool operator==(const Outcome&) const = default;
};

std::string shown(const Outcome& o) {
  std::string text = o.code ? "error " + std::to_string(o.code) + " then" : "";
  text += shown(o.records);
  if (o.lastUnterminated) text += " (no terminator)";
  if (!o.values.empty()) text += " ->" + shown(o.values);
  return text;
}

enum class Form { text, kept, severalCalls };
constexpr Form FORMS[] = {Form::text, Form::kept, Form::severalCalls};
const char* nameOf(Form form) {
  return form == Form::text ? "template as text" : form == Form::kept ? "KeptFormat" : "several calls";
}

recio::DataItem itemOf(ExampleValue& v) {
  switch (v.kind) {
    case ExampleValue::Kind::real: return recio::item(v.real);
    case ExampleValue::Kind::integer: return recio::item(v.integer);
    case ExampleValue::Kind::text: break;
  }
  return recio::item(std::string_view(v.text));
}

// The statement run in one of its forms; returns its code (the first a call
// of it returned).
std::int32_t transfer(bool read, recio::UnitDesignation unit, const std::string& templateText,
                      std::vector<recio::DataItem>& items, Form form) {
  auto execute = [read](const recio::IoStatement& s) { return read ? recio::executeRead(s) : recio::executeWrite(s); };
  std::optional<recio::KeptFormat> kept;
  recio::FormatDesignation format = recio::FormatDesignation::of(templateText);
  if (templateText == "*") format = recio::FormatDesignation::listDirected();
  if (form == Form::kept) format = kept.emplace(templateText).designation();
  if (form == Form::severalCalls) {
    std::int32_t first = execute({.begin = true, .end = false, .unit = unit, .format = format, .items = {}});
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::int32_t rc = execute({.begin = false,
                                       .end = false,
                                       .unit = unit,
                                       .format = format,
                                       .items = std::span<const recio::DataItem>(&items[i], 1)});
      if (first == 0) first = rc;
    }
    const std::int32_t rc = execute({.begin = false, .end = true, .unit = unit, .format = format, .items = {}});
    return first != 0 ? first : rc;
  }
  return execute({.unit = unit, .format = format, .items = items});
}

// "internal 12" (one record of 12 characters) or "internal 3x12" (three).
bool internalShape(const std::string& cell, std::size_t& records, std::size_t& length) {
  std::smatch m;
  static const std::regex shape(R"(internal(?: (\d+)x(\d+)| (\d+))?)");
  const std::string text = codeSpan(cell);
  if (!std::regex_match(text, m, shape)) return false;
  records = m[1].matched ? std::stoul(m[1]) : 1;
  length = m[2].matched ? std::stoul(m[2]) : m[3].matched ? std::stoul(m[3]) : 0;
  return true;
}

std::vector<std::string> splitRecords(const std::string& bytes, bool& lastUnterminated) {
  std::vector<std::string> records;
  const std::string end = terminator();
  std::size_t at = 0;
  lastUnterminated = false;
  while (at < bytes.size()) {
    const std::size_t next = bytes.find(end, at);
    if (next == std::string::npos) {
      records.push_back(bytes.substr(at));
      lastUnterminated = true;
      break;
    }
    records.push_back(bytes.substr(at, next - at));
    at = next + end.size();
  }
  return records;
}

// A WRITE row: the template, the items, a file or an internal record.
Outcome runWrite(const std::string& templateText, std::vector<ExampleValue> values, const std::string& unitCell,
                 Form form) {
  std::vector<recio::DataItem> items;
  for (ExampleValue& v : values) items.push_back(itemOf(v));
  Outcome outcome;
  std::size_t records = 0, length = 0;
  if (internalShape(unitCell, records, length)) {
    std::string buffer(records * length, '#');
    const recio::UnitDesignation unit = records == 1 && unitCell.find('x') == std::string::npos
                                            ? recio::UnitDesignation::internal(buffer.data(), length)
                                            : recio::UnitDesignation::internalArray(buffer.data(), length, records);
    outcome.code = transfer(false, unit, templateText, items, form);
    for (std::size_t r = 0; r < records; ++r) outcome.records.push_back(buffer.substr(r * length, length));
    return outcome;
  }
  const fs::path file = scratch() / "example.txt";
  fs::remove(file);
  if (std::int32_t rc = recio::executeOpen(EXAMPLE_UNIT, file.string())) return {rc, {}, false, {}};
  outcome.code = transfer(false, recio::UnitDesignation::unit(EXAMPLE_UNIT), templateText, items, form);
  if (std::int32_t rc = recio::executeClose(EXAMPLE_UNIT); rc != 0 && outcome.code == 0) outcome.code = rc;
  outcome.records = splitRecords(e2e::fileBytes(file.string()), outcome.lastUnterminated);
  return outcome;
}

// A READ row: the records on a file (or an internal record), into targets
// of the kinds the expected values have.
Outcome runRead(const std::string& templateText, const std::vector<std::string>& records, bool lastUnterminated,
                std::vector<ExampleValue> targets, const std::string& unitCell, Form form) {
  // A text target is a character variable as long as the text the row
  // shows, filled with '#' so that one the READ leaves alone shows it.
  for (ExampleValue& t : targets) {
    t.real = REAL_BEFORE;
    t.integer = INTEGER_BEFORE;
    t.text.assign(t.text.size(), '#');
  }
  std::vector<recio::DataItem> items;
  for (ExampleValue& t : targets) {
    items.push_back(t.kind == ExampleValue::Kind::text ? recio::item(std::span<char>(t.text)) : itemOf(t));
  }
  Outcome outcome;
  std::size_t count = 0, length = 0;
  if (internalShape(unitCell, count, length)) {
    for (const std::string& r : records) length = std::max(length, r.size());
    std::string buffer;
    for (const std::string& r : records) buffer += r + std::string(length - r.size(), ' ');
    const recio::UnitDesignation unit =
        records.size() == 1 ? recio::UnitDesignation::internal(buffer.data(), length)
                            : recio::UnitDesignation::internalArray(buffer.data(), length, records.size());
    outcome.code = transfer(true, unit, templateText, items, form);
  } else {
    const fs::path file = scratch() / "example.txt";
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      for (std::size_t i = 0; i < records.size(); ++i) {
        out << records[i];
        if (i + 1 < records.size() || !lastUnterminated) out << terminator();
      }
    }
    if (std::int32_t rc = recio::executeOpen(EXAMPLE_UNIT, file.string())) return {rc, {}, false, {}};
    outcome.code = transfer(true, recio::UnitDesignation::unit(EXAMPLE_UNIT), templateText, items, form);
    (void)recio::executeClose(EXAMPLE_UNIT);
  }
  outcome.values = targets;
  return outcome;
}

struct Row {
  const Table* table;
  const TableRow* row;
  std::string cell(const char* name) const {
    const int c = table->column(name);
    return c >= 0 && static_cast<std::size_t>(c) < row->cells.size() ? row->cells[static_cast<std::size_t>(c)] : "";
  }
  // The environment the row needs: each variable's value, empty when not set.
  std::map<std::string, std::string> environment() const {
    std::map<std::string, std::string> settings;
    for (const char* name : {"ZEPHRA_RT_FLAGS", "TABSIZE"}) {
      if (table->column(name) >= 0) settings[name] = codeSpan(cell(name));
    }
    return settings;
  }
};

bool isWriteTable(const Table& t) {
  return t.column("template") >= 0 && t.column("items") >= 0 && t.column("records") >= 0;
}
bool isReadTable(const Table& t) {
  return t.column("template") >= 0 && t.column("records") >= 0 && t.column("values") >= 0;
}

// Runs the row in every form; a failure names the row's line.
void checkRow(const Row& r) {
  const std::string where = "docs/recio.md:" + std::to_string(r.row->line);
  const std::string templateText = codeSpan(r.cell("template"));
  const std::string recordsCell = r.cell("records");
  Outcome expected;
  expected.code = errorCode(isReadTable(*r.table) ? r.cell("values") : recordsCell).value_or(0);
  expected.records = quotedStrings(recordsCell);
  expected.lastUnterminated = recordsCell.find("no terminator") != std::string::npos;
  for (Form form : FORMS) {
    if (form == Form::kept && templateText == "*") continue;
    Outcome got;
    if (isReadTable(*r.table)) {
      std::vector<ExampleValue> values;
      ASSERT_TRUE(exampleValues(r.cell("values"), values)) << where << ": values cell";
      const std::vector<ExampleValue> stated = values;
      const std::optional<ExampleValue::Kind> failing =
          expected.code != 0 ? failingTarget(r.cell("values")) : std::nullopt;
      if (failing) values.push_back(ExampleValue{.kind = *failing});
      got = runRead(templateText, expected.records, expected.lastUnterminated, values, r.cell("unit"), form);
      if (failing) {
        const ExampleValue& failed = got.values.back();
        EXPECT_TRUE(failed.kind == ExampleValue::Kind::real ? failed.real == REAL_BEFORE
                                                            : failed.integer == INTEGER_BEFORE)
            << where << " (" << nameOf(form) << "): the variable the READ failed at changed";
        got.values.pop_back();
      }
      got.records = expected.records;
      got.lastUnterminated = expected.lastUnterminated;
      expected.values = stated;
    } else {
      std::vector<ExampleValue> items;
      ASSERT_TRUE(exampleValues(r.cell("items"), items)) << where << ": items cell";
      got = runWrite(templateText, items, r.cell("unit"), form);
      // A failed WRITE is held to its code, and to its records only where the row shows some.
      if (expected.code != 0 && expected.records.empty()) got.records.clear(), got.lastUnterminated = false;
    }
    EXPECT_TRUE(got == expected) << where << " (" << nameOf(form) << "): " << templateText << "\n  expected"
                                 << shown(expected) << "\n  got     " << shown(got);
  }
}

// The rows of every example table, those that need an environment apart.
std::vector<Row> exampleRows(bool withEnvironment) {
  std::vector<Row> rows;
  for (const Table& t : reference().tables) {
    if (!isWriteTable(t) && !isReadTable(t)) continue;
    for (const TableRow& row : t.rows) {
      Row r{&t, &row};
      if (r.environment().empty() != withEnvironment) rows.push_back(r);
    }
  }
  return rows;
}

TEST(ReferenceExamples, EveryExampleTableIsOneTheTestReads) {
  // A header that lost a column would leave its rows unchecked: every table
  // that names a template must be a WRITE or a READ, and the reference has both.
  bool writes = false, reads = false;
  for (const Table& t : reference().tables) {
    if (t.column("template") < 0) continue;
    EXPECT_TRUE(isWriteTable(t) || isReadTable(t)) << "docs/recio.md:" << t.line << ": a table of templates the "
                                                   << "test cannot read";
    writes |= isWriteTable(t);
    reads |= isReadTable(t);
  }
  EXPECT_TRUE(writes && reads);
}

TEST(ReferenceExamples, WritesAndReadsGiveWhatTheirRowsSay) {
  for (const Row& r : exampleRows(false)) checkRow(r);
}

TEST(ReferenceExamples, RowsWithAnEnvironmentGiveWhatTheySayUnderIt) {
  if (std::getenv(CHILD_MARK) != nullptr) {
    // The child: the rows of the environment it was started with.
    for (const Row& r : exampleRows(true)) {
      std::map<std::string, std::string> now;
      for (const auto& [name, value] : r.environment()) {
        const char* set = std::getenv(name.c_str());
        now[name] = set ? set : "";
      }
      if (now == r.environment()) checkRow(r);
    }
    return;
  }
  std::set<std::map<std::string, std::string>> environments;
  for (const Row& r : exampleRows(true)) environments.insert(r.environment());
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  for (const auto& settings : environments) {
    e2e::ChildRun child;
    child.program = std::string(self, static_cast<std::size_t>(length));
    child.arguments = {"--gtest_filter=ReferenceExamples.RowsWithAnEnvironmentGiveWhatTheySayUnderIt"};
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (!settings.contains(entry.substr(0, entry.find('=')))) environment.push_back(entry);
    }
    std::string said;
    for (const auto& [name, value] : settings) {
      environment.push_back(name + "=" + value);
      said += " " + name + "=" + value;
    }
    environment.push_back(std::string(CHILD_MARK) + "=1");
    child.environment = environment;
    child.run();
    EXPECT_EQ(child.status, 0) << "under" << said << ":\n" << child.out << child.err;
  }
}

// recio/recio.h, read as text: each code's name in recio::Code.
std::map<std::int32_t, std::string> publicNames() {
  std::map<std::int32_t, std::string> names;
  std::ifstream in(RECIO_HEADER);
  static const std::regex enumerator(R"(^  (\w+) = (\d+),)");
  bool inCodes = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("enum class Code", 0) == 0) inCodes = true;
    if (inCodes && line.rfind("};", 0) == 0) break;
    std::smatch m;
    if (inCodes && std::regex_search(line, m, enumerator)) names[std::stoi(m[2])] = m[1];
  }
  return names;
}

// recio/units/error_codes.h, read as text: each code's name in the layer,
// and the bounds of the layer's codes (CATALOGUE_FIRST, LAYER_LAST), which
// share their numbers with codes and name none.
struct LayerNames {
  std::map<std::int32_t, std::string> names;
  std::int32_t first = 0, last = 0;
};

LayerNames layerNames() {
  LayerNames layer;
  std::ifstream in(ERROR_CODES_HEADER);
  static const std::regex constant(R"(inline constexpr std::int32_t (\w+) = (\d+);)");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, constant)) continue;
    const std::string name = m[1];
    const std::int32_t value = std::stoi(m[2]);
    if (name == "CATALOGUE_FIRST") {
      layer.first = value;
    } else if (name == "LAYER_LAST") {
      layer.last = value;
    } else if (name != "CATALOGUE_LAST") {
      layer.names[value] = name;
    }
  }
  return layer;
}

TEST(ReferenceExamples, CodesHaveTheTextsAndNamesTheReferenceGives) {
  LayerNames layer = layerNames();
  const std::int32_t first = layer.first, last = layer.last;
  ASSERT_GT(last, first);
  std::set<std::int32_t> listed;
  for (const Table& t : reference().tables) {
    if (t.column("code") < 0 || t.column("text") < 0) continue;
    for (const TableRow& row : t.rows) {
      const Row r{&t, &row};
      const std::string where = "docs/recio.md:" + std::to_string(row.line);
      const std::int32_t code = std::stoi(codeSpan(r.cell("code")));
      const std::vector<std::string> text = quotedStrings(r.cell("text"));
      ASSERT_EQ(text.size(), 1u) << where;
      EXPECT_EQ(recio::errorMessage(code), text[0]) << where;
      if (t.column("name") >= 0) {
        const std::string name = codeSpan(r.cell("name"));
        EXPECT_EQ(name == "—" ? "" : name, layer.names[code]) << where << ": the name of " << code;
        listed.insert(code);
      }
      if (t.column("recio::Code") >= 0) {
        EXPECT_EQ(codeSpan(r.cell("recio::Code")), publicNames()[code]) << where << ": the public name of " << code;
      }
    }
  }
  for (std::int32_t code = first; code <= last; ++code) EXPECT_TRUE(listed.contains(code)) << code << " is not listed";
}

TEST(ReferenceExamples, CodeBlocksLeaveTheFilesShownAfterThem) {
  const fs::path home = fs::current_path();
  std::size_t examplesRun = 0;
  const std::vector<CodeBlock>& blocks = reference().blocks;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    if (blocks[b].info != "cpp") continue;
    const std::string where = "docs/recio.md:" + std::to_string(blocks[b].line);
    const auto example = std::find_if(CODE_EXAMPLES.begin(), CODE_EXAMPLES.end(),
                                      [&](const CodeExample& e) { return e.line == blocks[b].line; });
    ASSERT_NE(example, CODE_EXAMPLES.end()) << where << ": not compiled (the build extracts every cpp block)";
    const fs::path directory = scratch() / ("example_" + std::to_string(blocks[b].line));
    fs::create_directory(directory);
    fs::current_path(directory);
    example->run();
    fs::current_path(home);
    ++examplesRun;
    // The "text <file>" blocks right after it: the records of each file.
    for (std::size_t f = b + 1; f < blocks.size() && blocks[f].info.rfind("text ", 0) == 0; ++f) {
      const std::string name = blocks[f].info.substr(5);
      std::string expected;
      std::istringstream lines(blocks[f].text);
      for (std::string line; std::getline(lines, line);) expected += line + terminator();
      EXPECT_EQ(e2e::fileBytes((directory / name).string()), expected) << where << ": " << name;
    }
  }
  EXPECT_EQ(examplesRun, CODE_EXAMPLES.size());
}

}  // namespace
}  // namespace docs
