// recio/errors/report.cpp: the error report and the end it leads to.
#include "recio/errors/report.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "recio/errors/catalogue.h"
#include "recio/errors/termination.h"
#include "recio/units/unit_table.h"

namespace recio::detail {

namespace {

// Indexed by StatementKind.
constexpr std::string_view STATEMENT_NAMES[] = {"REWIND", "OPEN", "CLOSE", "INQUIRE", "READ", "WRITE"};
static_assert(std::size(STATEMENT_NAMES) == static_cast<std::size_t>(StatementKind::write) + 1);

void writeStandardError(const char* bytes, std::size_t count) {
  platform::Platform& os = platform::current();
  (void)os.writeFile(os.standardHandle(platform::StandardStream::error), bytes, count);
}

// Appends text to a line being composed in a fixed buffer; false when it
// does not fit.
class LineBuilder {
 public:
  bool add(std::string_view text) {
    if (text.size() > sizeof bytes_ - length_) return false;
    std::memcpy(bytes_ + length_, text.data(), text.size());
    length_ += text.size();
    return true;
  }
  bool addNumber(std::int32_t number) {
    auto [end, error] = std::to_chars(bytes_ + length_, bytes_ + sizeof bytes_, number);
    if (error != std::errc()) return false;
    length_ = static_cast<std::size_t>(end - bytes_);
    return true;
  }
  void write() const { writeStandardError(bytes_, length_); }

 private:
  char bytes_[256];
  std::size_t length_ = 0;
};

// "? WRITE(UNIT=11,..." in two pieces, the second ending with LF alone.
void writeUnitLine(StatementKind kind, const StatementUnit& unit) {
  LineBuilder head;
  head.add("? ");
  head.add(STATEMENT_NAMES[static_cast<int>(kind)]);
  head.add("(UNIT=");
  head.write();
  LineBuilder tail;
  switch (unit.form) {
    case StatementUnit::Form::none: break;
    case StatementUnit::Form::number: tail.addNumber(unit.number); break;
    case StatementUnit::Form::defaultUnit: tail.add("*"); break;
    case StatementUnit::Form::internal: tail.add("INTERNAL"); break;
  }
  tail.add(",...\n");
  tail.write();
}

// An error report has begun: the process is ending.
bool reporting = false;

// A report is the last thing a process does, and there is only one: an error
// raised once it has begun (in the exit hook, say) ends the process at once,
// without the hook.
void beginReport() {
  if (reporting) {
    platform::current().exitProcess(-1);
    std::abort();
  }
  reporting = true;
}

// The header and the message of a code.
void writeReportLines(std::int32_t code) {
  if (isLayerCode(code)) {
    writeReportLine("MERIDEX Runtime Error:");
    writeReportLine(catalogueText(code));
  } else {
    writeReportLine("System Error:");
    writeReportLine(systemErrorText(code));
  }
}

}  // namespace

void writeReportLine(std::string_view text) {
  // One write when the line fits the stack; no memory is needed either way,
  // so a report of exhausted memory still appears.
  LineBuilder line;
  if (line.add("? ") && line.add(text) && line.add("\r\n")) {
    line.write();
    return;
  }
  writeStandardError("? ", 2);
  writeStandardError(text.data(), text.size());
  writeStandardError("\r\n", 2);
}

void reportError(std::int32_t code, const StatementName& statement) {
  beginReport();
  // Every file holds its buffered data before the report appears. A buffer
  // that cannot be written now is the error the report shows in place of
  // this one, without a statement line: it belongs to no statement.
  if (std::int32_t failure = closeAllUnits(false)) {
    writeReportLines(failure);
  } else {
    writeReportLines(code);
    if (statement.kind != StatementKind::none) writeUnitLine(statement.kind, statement.unit);
  }
  exitProcess(-1);
}

void reportClosingFailure(std::int32_t code) {
  beginReport();
  writeReportLines(code);
  exitProcess(-1);
}

void forgetReport() { reporting = false; }

}  // namespace recio::detail
