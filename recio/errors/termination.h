// recio/errors/termination.h: how the process ends.
//
// Two ways, each with one name: endProgram, which closes every unit first
// (STOP with status 0, a program's own end with its status), and
// exitProcess, which ends at once (an error report, once it has closed the
// units itself). Either lets the exit hook hear the status, then the
// platform ends the process.
#pragma once

#include <cstdint>

namespace recio::detail {

using ExitHook = void (*)(std::int32_t status);

// Called with the exit status just before the process ends; by default it
// does nothing. A test replaces it to look at the files as the process
// leaves them.
extern ExitHook exitHook;
void defaultExitHook(std::int32_t status);

// closeAllUnits, the exit hook, the end of the process. A buffer that cannot
// be written out is reported instead, and the process ends with -1.
[[noreturn]] void endProgram(std::int32_t status);

// The exit hook and the end of the process, the units left as they are.
[[noreturn]] void exitProcess(std::int32_t status);

}  // namespace recio::detail
