// recio/errors/report.cpp: the error report and the end it leads to.
#include "recio/errors/report.h"

#include <charconv>
#include <cstring>

#include "platform/platform.h"
#include "recio/errors/catalogue.h"
#include "recio/errors/termination.h"
#include "recio/units/unit_table.h"

namespace recio {

namespace {

// Indexed by StatementKind.
constexpr std::string_view STATEMENT_NAMES[] = {"REWIND", "BACKSPACE", "OPEN",  "CLOSE",
                                                "INQUIRE", "READ",      "WRITE", "ENDFILE"};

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

void reportError(std::int32_t code) {
  UnitTable& table = unitTable();
  // Once the units are closed nothing more can be saved: an error raised
  // from here on (in the exit hook, say) ends the process at once.
  if (table.reportStage == ReportStage::writing) platform::endProcess(-1);

  // The statement layer drops a template it parsed for this statement.
  if (statementHooks().releaseWorkSpace != nullptr) statementHooks().releaseWorkSpace();

  // Taken before the units are closed, which moves currentUnit on. A report
  // that starts inside closeAllUnits has no statement line to show.
  const StatementKind kind = table.statementKind;
  const StatementUnit unit = table.statementUnit;
  const bool insideCloseAll = table.closingAll;

  // A buffer that cannot be written in here starts a second report in place
  // of this one: that report closes what is left and ends the process.
  table.reportStage = ReportStage::closingUnits;
  closeAllUnits();
  table.reportStage = ReportStage::writing;

  if (isCatalogueCode(code)) {
    writeReportLine("MERIDEX Runtime Error:");
    writeReportLine(catalogueText(code));
  } else {
    writeReportLine("System Error:");
    writeReportLine(systemErrorText(code));
  }
  if (!insideCloseAll && kind != StatementKind::none) writeUnitLine(kind, unit);
  finishProcess(-1);
}

}  // namespace recio
