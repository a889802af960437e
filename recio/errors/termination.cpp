// recio/errors/termination.cpp: endProgram, exitProcess and the exit hook.
#include "recio/errors/termination.h"

#include <cstdlib>

#include "platform/platform.h"
#include "recio/errors/report.h"
#include "recio/units/unit_table.h"

namespace recio::detail {

void defaultExitHook(std::int32_t) {}

ExitHook exitHook = defaultExitHook;

void exitProcess(std::int32_t status) {
  if (exitHook != nullptr) exitHook(status);
  platform::current().exitProcess(status);
  std::abort();  // the platform's exitProcess does not return; this keeps the promise visible here
}

void endProgram(std::int32_t status) {
  // Every file is complete on disk before the hook runs and the process ends.
  if (std::int32_t failure = closeAllUnits(true)) reportClosingFailure(failure);
  exitProcess(status);
}

}  // namespace recio::detail
