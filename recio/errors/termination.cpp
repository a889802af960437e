// recio/errors/termination.cpp: endProgram, the exit hook and STOP.
#include "recio/errors/termination.h"

#include <string>

#include "platform/platform.h"
#include "recio/errors/report.h"
#include "recio/errors/statement_in_progress.h"
#include "recio/units/runtime_options.h"
#include "recio/units/unit_table.h"

namespace recio {

void defaultExitHook(std::int32_t) {}

ExitHook exitHook = defaultExitHook;

void finishProcess(std::int32_t status) {
  if (exitHook != nullptr) exitHook(status);
  platform::endProcess(status);
}

void endProgram(std::int32_t status) {
  // Every file is complete on disk before the hook runs and the process ends.
  if (std::int32_t failure = closeAllUnits(true)) reportClosingFailure(failure);
  finishProcess(status);
}

namespace {

// STOP holds the lock to the end: no statement runs during the close-all.
void beginStop() {
  beginStatement();
  StatementInProgress& statement = statementInProgress();
  statement.kind = StatementKind::none;
  statement.unit = StatementUnit{};
}

}  // namespace

void stopProgram() {
  beginStop();
  endProgram(0);
}

void stopProgram(const char* code, std::size_t length) {
  beginStop();
  if (runtimeOptions().printStop) {
    std::string line = " STOP";
    if (length > 0) line += ' ';
    const bool blankCode = length == 1 && code[0] == ' ';
    if (length > 0 && !blankCode) line.append(code, length);
    line += "\r\n";
    platform::Platform& os = platform::current();
    (void)os.writeFile(os.standardHandle(platform::StandardStream::error), line.data(), line.size());
  }
  endProgram(0);
}

}  // namespace recio
