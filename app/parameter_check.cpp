// app/parameter_check.cpp: the --check report, parameter by parameter.
#include "app/parameter_check.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/curve_table.h"
#include "app/model.h"
#include "app/parameter_file.h"
#include "app/parameters.h"
#include "app/program_files.h"
#include "app/refusal.h"
#include "app/value_text.h"
#include "platform/platform.h"
#include "platform/shown_text.h"
#include "recio/recio.h"

namespace bjt {

namespace {

constexpr std::size_t FIELD_COLUMNS = VALUE_COLUMNS;
constexpr std::size_t RECORDS = PARAMETER_RECORDS;
constexpr std::size_t LABEL_COLUMNS = 200;  // columns past the field kept, to compare with the labels
constexpr std::size_t SHOWN_COLUMNS = 60;   // of them shown
constexpr std::size_t WRITTEN_RECORD = 160;  // room for a record as a first run writes it
constexpr std::size_t LATER_RECORDS = 10;   // records after the tenth looked at for values put there

// How much of the table is walked and edited for its size: a few tenths of
// a second of work at most.
constexpr double WALKED_STEPS = 3e7;
constexpr double EDITED_VALUES = 3e6;

constexpr int VALUES = PARAMETER_VALUES;
enum { BETA, RSAT, EARLY, IC0, IBDELTA, NIBASE, V_CEDELTA, V_CEMAX };

// One record of the file as the READ sees it: tabs expanded, the
// terminator's companion byte dropped.
struct Line {
  std::string field;   // columns 1-25, blanks where the record is shorter
  std::string beyond;  // columns 26 on, at most LABEL_COLUMNS of them, trailing blanks dropped
  bool longer = false;  // the record goes on past what `beyond` holds
};

struct FileLines {
  std::vector<Line> lines;    // the records read, at most RECORDS
  std::vector<Line> later;    // then, when there were RECORDS, the next ones (at most LATER_RECORDS)
  std::int32_t stop = 0;      // why the record after them could not be read
  bool unterminated = false;  // the file ends inside a line that has no terminator
};

// --- Reading as a run reads ---------------------------------------------

// The record just read as a Line: columns 1-25, blanks where it is
// shorter, then what follows.
Line lineOf(const recio::FileRecords& records) {
  const std::string_view columns = records.columns();
  Line line;
  line.field = columns.substr(0, FIELD_COLUMNS);
  line.field.resize(FIELD_COLUMNS, ' ');
  if (columns.size() > FIELD_COLUMNS) {
    line.beyond = columns.substr(FIELD_COLUMNS);
    line.longer = records.length() > columns.size();
    line.beyond.erase(line.beyond.find_last_not_of(' ') + 1);
  }
  return line;
}

// The file's first records, cut as a READ cuts them: the same terminator,
// the same tab stops, the same limit on a record's length.
FileLines readLines(recio::FileRecords& records) {
  FileLines file;
  while (file.lines.size() < RECORDS) {
    if (std::int32_t rc = records.next()) {
      file.stop = rc;
      file.unterminated = rc == recio::Code::readPastEndOfFile && records.length() > 0;
      return file;
    }
    file.lines.push_back(lineOf(records));
  }
  // What follows the READ's records is never read; a last line without its
  // end is looked at too.
  while (file.later.size() < LATER_RECORDS) {
    const std::int32_t rc = records.next();
    if (rc == 0 || (rc == recio::Code::readPastEndOfFile && records.length() > 0)) {
      file.later.push_back(lineOf(records));
    }
    if (rc != 0) break;
  }
  return file;
}

using ReadOutcome = ValueColumnsRead;

// The run's READ over the records read.
ReadOutcome readAsARun(const FileLines& file) {
  std::vector<std::string> records;
  for (const Line& line : file.lines) records.push_back(line.field);
  ReadOutcome outcome = readValueColumns(records);
  // Call n needs record n + 1. When that is the record the file could not
  // give, the run's READ fails with what stopped the reading.
  if (outcome.code == recio::Code::readPastEndOfFile &&
      static_cast<std::size_t>(outcome.failedCall) + 1 > file.lines.size()) {
    outcome.code = file.stop;
  }
  return outcome;
}

struct FieldRead {
  std::int32_t code = 0;
  double real = 0;
  std::int32_t integer = 0;
};

// One field read on its own through the run's descriptor (G25.15, or I25
// for NIBase), or through G25.0: what the field would read with a decimal
// point after its digits.
FieldRead readField(std::string_view text, bool integer, bool impliedDecimals = true) {
  static recio::KeptFormat realFormat("2000(g25.15)");
  static recio::KeptFormat pointFormat("2000(g25.0)");
  static recio::KeptFormat integerFormat("2000(i25)");
  std::string record(text.substr(0, FIELD_COLUMNS));
  record.resize(FIELD_COLUMNS, ' ');
  FieldRead read;
  const recio::DataItem item =
      integer ? recio::DataItem::integer32(read.integer) : recio::DataItem::real64(read.real);
  recio::KeptFormat& format = integer ? integerFormat : impliedDecimals ? realFormat : pointFormat;
  read.code = recio::executeRead({.unit = recio::UnitDesignation::internal(record.data(), record.size()),
                                  .format = format.designation(),
                                  .items = std::span(&item, 1)});
  return read;
}

// The column where a failed field stopped the READ: the shortest start of
// the field that fails to read. A failure needs the character it stops at,
// and what follows that character cannot undo it.
std::size_t failingColumn(std::string_view field, bool integer) {
  for (std::size_t columns = 1; columns <= field.size(); ++columns) {
    if (readField(field.substr(0, columns), integer).code != 0) return columns;
  }
  return 0;
}

// --- Words ---------------------------------------------------------------

// Text from the file as it is shown: foreign bytes (a tab kept by TABSIZE=0,
// the NUL bytes of a UTF-16 file) written as \xNN. The report cuts what it
// shows of a line by columns of its own.
std::string quoted(std::string_view text) { return "\"" + platform::escapedText(text) + "\""; }

std::string trimmedText(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

struct Report {
  std::string text;
  int warnings = 0;

  void line(std::string_view words) {
    text += words;
    text += '\n';
  }
  // An explanation under a line's heading; a "\n" in it goes on indented.
  void note(std::string_view words) { indented("    ", "    ", words); }
  // The same marked as something that is likely not what was meant.
  void warn(std::string_view words) {
    indented("    ! ", "      ", words);
    ++warnings;
  }
  bool labelsOff = false;  // a line's label was found a line off: said once

 private:
  void indented(std::string_view first, std::string_view rest, std::string_view words) {
    for (std::string_view lead = first;; lead = rest) {
      const std::size_t end = words.find('\n');
      line(std::string(lead) + std::string(words.substr(0, end)));
      if (end == std::string_view::npos) return;
      words.remove_prefix(end + 1);
    }
  }
};

// --- One field -------------------------------------------------------------

// The field as the READ takes it: up to a comma, which ends it.
std::string_view takenPart(std::string_view field) { return field.substr(0, field.find(',')); }

bool isBlank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// The field's text as the READ keeps it: up to a comma, blanks gone.
std::string keptText(std::string_view field) {
  std::string kept;
  for (const char c : takenPart(field)) {
    if (c != ' ' && c != '\t') kept += c;
  }
  return kept;
}

// The field's text as the READ keeps it, with a point after its digits, in
// front of any exponent: what to type instead.
std::string withPoint(std::string_view field) { return withDecimalPoint(keptText(field)); }

// The line as typed: columns 1-25, then what follows them.
std::string lineText(const Line& line) { return line.field + line.beyond; }

// The digits after the field's comma, when the comma stands where a decimal
// point was meant ("5" of 200,5): up to a blank or a comma, taken from the
// line since they may run on past column 25. Empty otherwise.
std::string commaDecimals(const Line& line) {
  const std::size_t comma = line.field.find(',');
  if (comma == std::string::npos) return {};
  const std::string after = lineText(line).substr(comma + 1);
  if (after.empty() || !std::isdigit(static_cast<unsigned char>(after[0]))) return {};
  return trimmedText(after.substr(0, after.find_first_of(" ,")));
}

// The value's characters from column 26 on when the value runs on there:
// no comma ended the field, and columns 25 and 26 both hold something that
// is not a label's comma. Empty otherwise.
std::string_view runOn(const Line& line) {
  if (line.field.find(',') != std::string::npos || line.beyond.empty()) return {};
  const char last = line.field.back();
  if (last == ' ' || last == '\t' || line.beyond[0] == ' ' || line.beyond[0] == ',') return {};
  return std::string_view(line.beyond).substr(0, line.beyond.find(','));
}

std::string readingText(const FieldRead& read, bool integer) {
  return integer ? std::to_string(read.integer) : valueText(read.real);
}

bool sameReading(const FieldRead& a, const FieldRead& b, bool integer) {
  if (integer) return a.integer == b.integer;
  return a.real == b.real || (std::isnan(a.real) && std::isnan(b.real));
}

// "written "350.0" it would read 350.000000000000": the value the user
// meant, typed so that the field holds it. Empty when that text does not fit
// the field, fails to read, or reads as the field already does.
std::string writtenHint(const std::string& meant, const Line& line, bool integer, std::string_view where = "") {
  if (meant.size() > FIELD_COLUMNS) return {};
  const FieldRead read = readField(meant, integer);
  if (read.code != 0 || sameReading(read, readField(line.field, integer), integer)) return {};
  return "written " + quoted(meant) + std::string(where) + " it would read " + readingText(read, integer);
}

// A value cut at column 25 reads as what is left of it, so the cut is said
// before anything that follows from it, with what the whole value would
// read. Returns whether that hint was given.
bool explainRunOn(Report& report, int index, const Line& line) {
  const std::string_view rest = runOn(line);
  if (rest.empty()) return false;
  const bool integer = PARAMETER_LINES[index].integer();
  std::string whole = keptText(line.field) + std::string(rest.substr(0, rest.find_first_of(" \t")));
  if (!integer && whole.find('.') == std::string::npos) whole = withPoint(whole);
  const std::string hint = writtenHint(whole, line, integer, " in columns 1-25");
  report.warn("the value runs on past column 25: " + quoted(trimmedText(rest)) + " from column 26 on is not read" +
              (hint.empty() ? "" : "\n(" + hint + ")"));
  return !hint.empty();
}

// What a failed field says, with a hint at the usual cause.
void explainFailure(Report& report, std::int32_t code, const Line& line, bool integer) {
  const bool fieldFault = code == recio::Code::illegalNumericCharacter || code == recio::Code::integerOutOfRange;
  const std::size_t column = fieldFault ? failingColumn(line.field, integer) : 0;
  if (column == 0) {
    report.warn("the READ fails here: \"" + recio::errorMessage(code) + "\"");
    return;
  }
  const char c = line.field[column - 1];
  report.warn("the READ fails here: \"" + recio::errorMessage(code) + "\" at column " + std::to_string(column) + " (" +
              quoted(std::string_view(&c, 1)) + ")");
  if (code == recio::Code::integerOutOfRange) {
    report.note("  NIBase must lie between -2147483648 and 2147483647 (and above 32766 is refused)");
  } else if (c == 'O' || c == 'o') {
    report.note("  a letter O where a zero was meant?");
  } else if (c == '\0') {
    report.note("  a NUL byte: a file saved with two bytes a character (UTF-16)? Save it as plain text");
  } else if (integer && std::string_view(".EeDd").find(c) != std::string_view::npos) {
    report.note("  NIBase is a whole number: digits with an optional sign, no point and no exponent");
  } else {
    report.note("  only digits, a sign, a decimal point and an exponent (E or D) may stand in columns\n"
                "  1-25; units and words belong after column 25");
  }
}

// A number in a label: a digit that begins a word (the 0 of IC0 does not).
bool holdsNumber(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!std::isdigit(c)) continue;
    if (i == 0) return true;
    const auto before = static_cast<unsigned char>(text[i - 1]);
    if (!std::isalnum(before) && before != '_') return true;
  }
  return false;
}

// The text past column 25: never read. The label a first run writes there
// is what it should be; the label of another parameter says that the lines
// are one off; anything else is said, and a warning when it looks like a
// value that was meant to be read.
void explainBeyond(Report& report, int index, const Line& line, const std::vector<std::string>& labels) {
  const std::size_t comma = line.field.find(',');
  const std::string decimals = commaDecimals(line);
  std::string_view beyond = line.beyond;
  // The digits of a decimal comma that run on past column 25 are said with
  // the comma.
  if (!decimals.empty() && comma + 1 + decimals.size() > FIELD_COLUMNS) {
    beyond.remove_prefix(std::min(beyond.size(), comma + 1 + decimals.size() - FIELD_COLUMNS));
  }
  // A comma in columns 1-25 ends the value there, and the label may begin
  // with it: "350.,beta" with the comma in column 25.
  const std::string fromComma = comma != std::string::npos && decimals.empty() ? lineText(line).substr(comma) : "";
  const auto carries = [&](int parameter) {
    return beyond == labels[parameter + 1] || fromComma == labels[parameter + 1];
  };
  if (beyond.empty() || (carries(index) && !line.longer)) return;
  for (int other = 0; other < VALUES; ++other) {
    if (other != index && carries(other)) {
      if (report.labelsOff) {
        report.note("(the label of " + std::string(PARAMETER_LINES[other].name) + ")");
      } else {
        report.labelsOff = true;
        report.warn("this line carries the label of " + std::string(PARAMETER_LINES[other].name) +
                    ", which a complete file has on line " + std::to_string(other + 2) +
                    ":\na line above is missing or one too many, so the values are read a line off");
      }
      return;
    }
  }
  const std::string cut = beyond.size() > SHOWN_COLUMNS || line.longer ? "..." : "";
  const std::string shownBeyond = quoted(beyond.substr(0, SHOWN_COLUMNS)) + cut;
  // Past a comma that ended the value, the rest of the line is its label.
  const std::string_view beforeLabel = comma != std::string::npos ? "" : beyond.substr(0, beyond.find(','));
  if (!isBlank(beforeLabel)) {
    // A value that runs on is said with the field (explainRunOn).
    if (runOn(line).empty()) {
      report.warn("text after column 25 is not read: " + quoted(trimmedText(beforeLabel)) +
                  (isBlank(takenPart(line.field)) ? " (a value one column too far right?)" : ""));
    }
    return;
  }
  if (holdsNumber(beyond)) {
    report.warn("after column 25, which is never read, the line holds " + shownBeyond +
                ":\na number there is not read");
  } else {
    report.note("after column 25, not read: " + shownBeyond);
  }
}

// The warnings of a field that reads: what it reads may not be what it
// shows. `cutHinted`: the value runs on past column 25, and what it would
// read whole was said.
void explainValue(Report& report, int index, const Line& line, const FieldRead& read, bool cutHinted) {
  const std::string_view taken = takenPart(line.field);
  if (isBlank(taken)) {
    report.warn(std::string(taken.size() < FIELD_COLUMNS ? "blank up to the comma" : "blank") +
                ": the field reads as zero");
  }
  const std::string decimals = commaDecimals(line);
  std::string commaHint;
  if (!decimals.empty()) {
    // After a point the comma is no decimal sign, and no value is offered.
    if (taken.find('.') == std::string_view::npos) {
      commaHint = writtenHint(keptText(taken) + "." + decimals, line, PARAMETER_LINES[index].integer());
    }
    report.warn("the comma in column " + std::to_string(line.field.find(',') + 1) + " ends the field: " +
                quoted(decimals) + " after it is not read\n(the decimal sign is a point" +
                (commaHint.empty() ? "" : ": " + commaHint) + ")");
  }
  if (PARAMETER_LINES[index].integer()) return;

  const std::string kept = trimmedText(taken);
  const std::size_t first = !kept.empty() && (kept[0] == '+' || kept[0] == '-') ? 1 : 0;
  const char lead =
      first < kept.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(kept[first]))) : ' ';
  if (lead == 'N' || lead == 'I') {
    std::string word = kept.substr(first);
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
    if (word != "NAN" && word != "INF" && word != "INFINITY") {
      report.warn("a field that begins with " + std::string(1, kept[first]) + " reads as " +
                  (lead == 'N' ? "NaN, not a number" : "infinity") + "; the rest of it is not looked at");
    }
    return;
  }
  const FieldRead pointed = readField(line.field, false, false);
  const bool differs = pointed.code == 0 && !(pointed.real == read.real) &&
                       !(std::isnan(pointed.real) && std::isnan(read.real));
  if (differs) {
    // A point added to what is left of a cut value would change the value:
    // the hint said above is the one to follow.
    const std::string hint = cutHinted            ? "the rest of the value is past column 25 (above)"
                             : !commaHint.empty() ? "the rest of the value is after the comma (above)"
                                                  : "written " + quoted(withPoint(line.field)) + " it would read " +
                                                        valueText(pointed.real);
    report.warn("no decimal point: 15 decimals are implied, so " + quoted(trimmedText(taken)) + " reads as " +
                valueText(read.real) + ";\n" + hint);
  } else if (std::isinf(read.real)) {
    report.warn("too large for a binary64 number: reads as infinity");
  } else if (read.real == 0.0 && kept.find_first_of("123456789") < kept.find_first_of("EeDd+-", first)) {
    report.warn("too small for a binary64 number: reads as zero");
  }
}

// What a run does with the value, from the values of every field.
std::string role(int index, const TransistorParameters& p, const std::optional<TableMeasure>& table) {
  const double curves = p.NIBase >= 0 ? static_cast<double>(p.NIBase) + 1.0 : 0.0;
  const double topBase = p.NIBase >= 0 ? p.IBDelta * static_cast<double>(p.NIBase) : 0.0;
  const std::string topMicroamps = shortValueText(topBase * 1.0e6) + " uA";
  switch (index) {
    case BETA:
      return "the current gain: the top curve (" + topMicroamps + ") carries " +
             shortValueText(activeCurrent(topBase, p) * 1000.0) + " mA when active";
    case RSAT: {
      const double firstKnee = p.Saturation_Resistance * ((p.beta * (p.IBDelta * 0.0)) + p.IC0);
      const double last = p.Saturation_Resistance * ((p.beta * topBase) + p.IC0);
      return "the saturation resistance: the knees lie from " + shortValueText(firstKnee) + " V to " +
             shortValueText(last) + " V";
    }
    case EARLY:
      return "the Early voltage: the currents grow by the factor " +
             shortValueText(1.0 + (p.V_CEMax / p.Early_Voltage)) + " up to V_CEMax";
    case IC0: return "the collector leakage current, " + shortValueText(p.IC0 * 1000.0) + " mA on every curve";
    case IBDELTA: return "the step between base currents: the curves run from 0 to " + topMicroamps;
    case NIBASE:
      if (p.NIBase > MAX_NIBASE) return "more curves than a table row holds";
      if (p.NIBase < 0) return "no curve at all: the table holds the voltages alone";
      return wholeNumberText(curves) + (curves == 1.0 ? " curve" : " curves") + ", i = 0 to " + std::to_string(p.NIBase) +
             // F4.1 has no room for 99.95 and above.
             (topBase * 1.0e6 >= 99.95 ? " (base currents of 100 uA and more print as ****)" : "");
    case V_CEDELTA:
      if (!(p.V_CEDelta > 0.0) || std::isinf(p.V_CEDelta)) {
        return "the step of the voltage grid above the last knee;\nnot a positive finite step, which a run refuses";
      }
      return "the step of the voltage grid above the last knee" +
             std::string(p.V_CEDelta < 0.1 ? ";\nfiner than the table's 0.1 V, so printed voltages repeat" : "");
    case V_CEMAX:
      if (table && table->gridRows == 0.0 && table->lastKnee > p.V_CEMax) {
        return "the end of the grid, below the last knee at " + shortValueText(table->lastKnee) +
               " V:\nno grid row follows the knee rows";
      }
      return "the end of the voltage grid";
  }
  return {};
}

// "line 2, beta": where a value stands and what it is.
std::string lineHeading(int index) {
  return "line " + std::to_string(static_cast<std::size_t>(index) + FIRST_VALUE_LINE) + ", " +
         std::string(PARAMETER_LINES[index].name);
}

// The field's heading, its value in the file's units and in SI.
void showValue(Report& report, int index, const Line& line, const FieldRead& read) {
  report.line(lineHeading(index) + ": " + quoted(line.field));
  if (PARAMETER_LINES[index].integer()) {
    report.note("reads " + std::to_string(read.integer));
    return;
  }
  std::string text = "reads " + valueText(read.real) + std::string(PARAMETER_LINES[index].fileUnit);
  if (!PARAMETER_LINES[index].siUnit.empty()) {
    TransistorParameters one;
    one.*PARAMETER_LINES[index].real = read.real;
    convertFileUnits(one);
    text += " = " + valueText(one.*PARAMETER_LINES[index].real) + std::string(PARAMETER_LINES[index].siUnit);
  }
  report.note(text);
}

// --- The table -------------------------------------------------------------

void describeTable(Report& report, const TableMeasure& table) {
  const TransistorParameters& p = parameters();
  const std::string about = table.bytesExact ? "" : "about ";
  report.line("The table " + std::string(TABLE_FILE_NAME) + ": " + (table.rowsExact ? "" : "about ") +
              wholeNumberText(table.records) + " records, " + about + wholeNumberText(table.bytes) + " bytes" +
              (!table.rowsExact    ? " (an estimate: the grid is too long to walk here):"
               : !table.bytesExact ? " (an estimate from an even sample of its rows):"
                                   : ":"));
  if (table.curves == 0) {
    report.note("the header: no curve");
  } else {
    report.note("the header: " + std::to_string(table.curves) + (table.curves == 1 ? " curve, " : " curves, ") +
                "0 to " + shortValueText(p.IBDelta * static_cast<double>(table.curves - 1) * 1.0e6) + " uA");
  }
  report.note("the 0 V row and " + std::to_string(table.curves) + (table.curves == 1 ? " knee row" : " knee rows") +
              (table.curves > 0 ? ", the last at " + shortValueText(table.lastKnee) + " V" : ""));
  if (table.gridRows == 0.0) {
    report.note("no grid row");
  } else {
    report.note(std::string(table.rowsExact ? "" : "about ") + wholeNumberText(table.gridRows) + " grid rows from " +
                shortValueText(table.firstGridVoltage) + " V to " + shortValueText(table.lastGridVoltage) + " V");
  }
}

void describeRefusal(Report& report, const Refusal& refusal) {
  report.line("A run would refuse to go on, with status 255 and these lines on standard error:");
  report.line("? " + refusal.heading);
  report.line("? " + refusal.reason);
  report.line("? " + refusal.outcome);
}

// A statement a run would stop at, what it would meet there, and the end
// of the check.
[[noreturn]] void describeRunStop(Report& report, const std::string& what, std::string_view statement,
                                  std::int32_t code, std::string_view unwritten) {
  report.line(what);
  report.line("A run would stop at its " + std::string(statement) + " with \"" + recio::errorMessage(code) +
              "\" (status 255) and write " + std::string(unwritten) + ".");
  printAndEnd(report.text, 1);
}

// A file that a run's OPEN would fail to open, and the end of the check.
[[noreturn]] void describeOpenFailure(Report& report, std::string_view name, std::int32_t code,
                                      std::string_view unwritten) {
  describeRunStop(report, std::string(name) + " cannot be opened for reading and writing, as a run opens it.", "OPEN",
                  code, unwritten);
}

// The first of the files a run writes (in the order its statements meet
// them) that it could not write, said as the run would stop at it: a file
// there that its OPEN cannot open for reading and writing, a folder that
// takes no new file where none is there, a file that cannot be replaced.
// Asked without opening anything for writing and without a hold, so that a
// check beside running programs never stands in their way.
void describeUnwritable(Report& report, std::initializer_list<std::string_view> names, std::string_view unwritten) {
  platform::Platform& os = platform::current();
  for (const std::string_view name : names) {
    const std::string file(name);
    const std::int32_t opening = os.writeRefusal(file.c_str(), false);
    if (opening != 0 && opening != platform::FILE_NOT_FOUND) describeOpenFailure(report, file, opening, unwritten);
    const std::int32_t replacing = os.writeRefusal(file.c_str(), true);
    if (replacing == 0) continue;
    if (opening == platform::FILE_NOT_FOUND) {
      describeRunStop(report, file + " cannot be made in its folder, as a run makes it.", "OPEN", replacing, unwritten);
    }
    describeRunStop(report, file + " cannot be replaced in its folder, as a run replaces it at its end.", "CLOSE",
                    replacing, unwritten);
  }
}

// The end of the report once the parameters are settled as a run settles
// them, in the order a run meets what may stop it: on a first run the files
// it must not share and then the parameter file and the notes; the table's
// refusal; the table's own file; then the table and the console line, and
// the verdict.
[[noreturn]] void finish(Report& report, const std::optional<Refusal>& sharedFiles,
                         std::initializer_list<std::string_view> filesBefore, const std::optional<Refusal>& refusal,
                         const std::optional<TableMeasure>& table, std::string_view unwritten) {
  report.line("");
  if (sharedFiles) {
    describeRefusal(report, *sharedFiles);
    printAndEnd(report.text, 1);
  }
  describeUnwritable(report, filesBefore, unwritten);
  if (refusal) {
    describeRefusal(report, *refusal);
    printAndEnd(report.text, 1);
  }
  describeUnwritable(report, {TABLE_FILE_NAME}, unwritten);
  describeTable(report, *table);
  const double admittance = outputConductance(10.0, 0.001 / parameters().beta) * 1.0e6;
  report.line("Standard output: the output admittance at 10 V and 1 mA, " + valueText(admittance) + " micromhos,");
  report.note("and \"Normal exit.\".");
  if (report.warnings > 0) {
    report.line("A run would write this table, but " + std::to_string(report.warnings) +
                (report.warnings == 1 ? " thing above is" : " things above are") + " likely not what was meant.");
    printAndEnd(report.text, 1);
  }
  report.line("A run would go ahead: every field reads as it stands.");
  printAndEnd(report.text, 0);
}

// The ten records a first run writes, through its own WRITE: the default
// fields, and each value line's label (index 1 to 8). The run's record is
// left holding the defaults, as a first run's is: checkMissingFile goes on
// from them.
std::vector<std::string> writtenRecords() {
  setDefaultParameters();
  std::string records(RECORDS * WRITTEN_RECORD, ' ');
  writeParameters(recio::UnitDesignation::internalArray(records.data(), WRITTEN_RECORD, RECORDS));
  std::vector<std::string> written;
  for (std::size_t i = 0; i < RECORDS; ++i) {
    std::string record = records.substr(i * WRITTEN_RECORD, WRITTEN_RECORD);
    record.erase(record.find_last_not_of(' ') + 1);
    written.push_back(std::move(record));
  }
  return written;
}

Line lineOf(const std::string& record) {
  Line line;
  line.field = record.substr(0, std::min(record.size(), FIELD_COLUMNS));
  line.field.resize(FIELD_COLUMNS, ' ');
  if (record.size() > FIELD_COLUMNS) line.beyond = record.substr(FIELD_COLUMNS);
  return line;
}


// Why the READ could not have the record it needed: the file's end, or what
// stopped the reading of the record (a line past the length limit, say).
std::string missingRecord(const FileLines& file, std::int32_t code, std::string_view what) {
  if (code != recio::Code::readPastEndOfFile) {
    return std::string(what) + " cannot be read: the READ fails with\n\"" + recio::errorMessage(code) + "\"";
  }
  if (file.unterminated) {
    return "the file ends inside " + std::string(what) + ", which has no line end (" +
           (recio::runtimeOptions().recordTerminator == '\n' ? "LF" : "CR") +
           "):\nto a READ that is no line, and it fails with \"" + recio::errorMessage(code) + "\"";
  }
  return "the file ends before " + std::string(what) + ": the READ fails with\n\"" + recio::errorMessage(code) + "\"";
}

[[noreturn]] void checkMissingFile(Report& report, std::string_view parameterFile,
                                   const std::vector<std::string>& written) {
  report.line(std::string(parameterFile) + " is not there: a run would create it with the");
  report.line("defaults below, write the usage notes " + std::string(trimmed(NOTES_FILE_FIELD)) +
              " beside it, and then the table.");
  report.line("");
  // Before the first of the three files is written, as the run asks it.
  const std::optional<Refusal> sharedFiles = findFirstRunRefusal(parameterFile);
  std::optional<Refusal> refusal;
  std::optional<TableMeasure> table;
  if (!sharedFiles) refusal = findTableRefusal(parameterFile, FilesWritten::all);
  if (!sharedFiles && !refusal) table = measureCurveTable(WALKED_STEPS, EDITED_VALUES);
  for (int i = 0; i < VALUES; ++i) {
    const Line line = lineOf(written[static_cast<std::size_t>(i) + 1]);
    showValue(report, i, line, readField(line.field, PARAMETER_LINES[i].integer()));
    report.note(role(i, parameters(), table));
  }
  // A first run writes all three files or none.
  finish(report, sharedFiles, {parameterFile, trimmed(NOTES_FILE_FIELD)}, refusal, table, "no file");
}

// A parameter's line, read by the run's READ or, past the line it stops at,
// on its own.
void checkLine(Report& report, int index, const Line& line, const ReadOutcome& outcome,
               const std::vector<std::string>& labels, const std::optional<TableMeasure>& table) {
  const int call = index + 1;
  const bool readByRun = outcome.failedCall < 0 || call < outcome.failedCall;
  const bool failsHere = outcome.failedCall == call;
  FieldRead read;
  if (readByRun) {
    const ParameterLine& parameter = PARAMETER_LINES[index];
    read.real = parameter.integer() ? 0.0 : outcome.values.*parameter.real;
    read.integer = outcome.values.NIBase;
  } else if (!failsHere) {
    read = readField(line.field, PARAMETER_LINES[index].integer());
  }
  if (failsHere || read.code != 0) {
    report.line(lineHeading(index) + ": " + quoted(line.field));
    explainFailure(report, failsHere ? outcome.code : read.code, line, PARAMETER_LINES[index].integer());
    explainRunOn(report, index, line);
    explainBeyond(report, index, line, labels);
    return;
  }
  showValue(report, index, line, read);
  const bool cutHinted = explainRunOn(report, index, line);
  explainValue(report, index, line, read, cutHinted);
  explainBeyond(report, index, line, labels);
  if (outcome.failedCall < 0) report.note(role(index, parameters(), table));
}

// A line after line 9 laid out as a value line (a number in columns 1-25,
// ended by a comma): a parameter added there, which no run reads.
void markLaterLine(Report& report, std::size_t number, const Line& line) {
  std::string text = lineText(line);
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos || comma > FIELD_COLUMNS) return;
  const std::string kept = keptText(text.substr(0, comma));
  const std::size_t first = !kept.empty() && (kept[0] == '+' || kept[0] == '-') ? 1 : 0;
  if (first >= kept.size() || (kept[first] != '.' && !std::isdigit(static_cast<unsigned char>(kept[first])))) return;
  if (readField(text.substr(0, comma), false).code != 0) return;
  text.erase(text.find_last_not_of(" \t") + 1);
  const std::size_t shown = FIELD_COLUMNS + SHOWN_COLUMNS;
  report.line("line " + std::to_string(number) + ": " + quoted(text.substr(0, shown)) +
              (text.size() > shown || line.longer ? "..." : ""));
  report.warn("not read: a run takes its eight values from lines 2 to 9 alone");
}

}  // namespace

void checkParameterFile() {
  platform::Platform& os = platform::current();
  os.setDoublePrecision();
  const std::string_view parameterFile = trimmed(PARAMETER_FILE_FIELD);
  Report report;
  report.line("bjt_vi --check: " + std::string(parameterFile) + " as a run reads it; nothing is written.");

  const std::vector<std::string> written = writtenRecords();
  // Each value line's label, index 1 to 8 as the records are numbered.
  std::vector<std::string> labels(1);
  for (const ParameterLine& line : PARAMETER_LINES) labels.emplace_back(line.label);

  const std::string name(parameterFile);
  // Asked as the run asks it; a question that cannot be answered is the
  // check's line, not the run's report.
  bool exists = false;
  if (const std::int32_t code = recio::executeInquire(parameterFile, exists)) {
    describeRunStop(report, name + " cannot be looked for.", "INQUIRE", code, "no file");
  }
  if (!exists) checkMissingFile(report, parameterFile, written);

  // The kind from a handle that only reads, which a directory gives too. It
  // takes no hold: a run that opens the file meanwhile is not refused. A run's
  // OPEN of an existing file asks for reading and writing: a file it cannot
  // open so (read-only, say) is a run's failure, asked without opening it for
  // writing. The file is closed before anything is said.
  std::int32_t unopened = 0;
  bool regular = false;
  std::int32_t unwritable = 0;
  FileLines file;
  {
    recio::FileRecords records(FIELD_COLUMNS + LABEL_COLUMNS);
    unopened = records.open(parameterFile);
    regular = unopened == 0 && records.regularFile();
    if (regular) unwritable = os.writeRefusal(name.c_str(), false);
    if (regular && unwritable == 0) file = readLines(records);
  }
  if (unopened != 0) {
    describeRunStop(report, name + " is there but cannot be opened for reading.", "OPEN", unopened, "no table");
  }
  if (!regular) {
    report.line(name + " is not a regular file (a directory, a FIFO or a device, say). A run reads it");
    report.line("as it comes, or fails to;");
    report.line("--check does not read it, as reading would take what a run would read.");
    printAndEnd(report.text, 1);
  }
  if (unwritable != 0) describeOpenFailure(report, name, unwritable, "no table");
  report.line("");

  const ReadOutcome outcome = readAsARun(file);
  std::optional<Refusal> refusal;
  std::optional<TableMeasure> table;
  if (outcome.code == 0) {
    parameters() = outcome.values;
    convertFileUnits();
    setParameterSource(parameterFile);
    refusal = findTableRefusal(parameterFile, FilesWritten::table);
    if (!refusal) table = measureCurveTable(WALKED_STEPS, EDITED_VALUES);
  }

  if (outcome.failedCall == 0) report.warn(missingRecord(file, outcome.code, "line 1, the title"));
  for (int i = 0; i < VALUES; ++i) {
    const std::size_t record = static_cast<std::size_t>(i) + 1;
    if (record < file.lines.size()) {
      if (outcome.failedCall > 0 && outcome.failedCall == i) {
        report.line("A run stops there. The lines after it, each read on its own:");
      }
      checkLine(report, i, file.lines[record], outcome, labels, table);
    } else if (record == file.lines.size() && outcome.failedCall != 0) {
      report.line(lineHeading(i) + ": not in the file");
      if (outcome.failedCall == i + 1) report.warn(missingRecord(file, outcome.code, "this line"));
    }
  }
  if (outcome.failedCall == 9) {
    report.line("line 10: not in the file");
    report.warn(missingRecord(file, outcome.code, "line 10") +
                (outcome.code == recio::Code::readPastEndOfFile
                     ? ":\nthe READ needs a tenth line, which may be empty but must end (an editor may\nhave dropped it)"
                     : ""));
  }
  if (file.lines.size() == RECORDS) markLaterLine(report, RECORDS, file.lines.back());
  for (std::size_t i = 0; i < file.later.size(); ++i) markLaterLine(report, RECORDS + 1 + i, file.later[i]);

  if (outcome.code != 0) {
    report.line("");
    report.line("A run would stop at this READ with \"" + recio::errorMessage(outcome.code) +
                "\" (status 255) and write no table.");
    printAndEnd(report.text, 1);
  }
  finish(report, std::nullopt, {}, refusal, table, "no table");
}

}  // namespace bjt
