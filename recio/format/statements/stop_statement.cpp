// recio/format/statements/stop_statement.cpp: STOP, the statement that ends the program.
#include "recio/format/statements/stop_statement.h"

#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "recio/errors/report.h"
#include "recio/errors/termination.h"
#include "recio/format/statements/statement_in_progress.h"
#include "recio/units/runtime_options.h"
#include "recio/units/unit_table.h"

namespace recio::detail {

namespace {

// closeUnitsAtNormalEnd is registered with atexit, and has not run since;
// the process that registered it. Both under the statement lock.
bool normalEndArranged = false;
std::int64_t normalEndProcess = 0;

}  // namespace

void arrangeNormalEnd() {
  if (normalEndArranged) return;
  // Registration fails only when the C library's table is full; the units
  // are then closed at STOP alone, as before.
  normalEndArranged = std::atexit(closeUnitsAtNormalEnd) == 0;
  normalEndProcess = platform::current().processId();
}

void closeUnitsAtNormalEnd() {
  // A child made by fork inherits the registration with the units, whose
  // records its parent writes and whose files its parent names: writing
  // them here would write those records twice and name a file still being
  // written.
  if (platform::current().processId() != normalEndProcess) return;
  StatementInProgress& statement = statementInProgress();
  // Exit from inside a statement of this thread's own (between its calls):
  // waiting for the lock would wait for ever, and the statement is over.
  if (!statementLockHeldHere) beginStatement();
  statement.active = false;
  statement.unit = nullptr;
  normalEndArranged = false;
  if (std::int32_t failure = closeAllUnits(true)) reportClosingFailure(failure);
  endStatement();
}

void stopStatement() {
  beginStop();
  endProgram(0);
}

void stopStatement(std::string_view code) {
  beginStop();
  if (runtimeOptions().printStop) {
    std::string line = " STOP";
    if (!code.empty()) line += ' ';
    if (!code.empty() && code != " ") line.append(code);
    line += "\r\n";
    platform::Platform& os = platform::current();
    (void)os.writeFile(os.standardHandle(platform::StandardStream::error), line.data(), line.size());
  }
  endProgram(0);
}

}  // namespace recio::detail
