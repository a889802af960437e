// recio/errors/termination.h: how the process ends.
//
// Every end goes through endProgram: STOP with status 0, an error report with
// -1. The units are closed first, then the exit hook hears the status, then
// the platform ends the process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace recio {

using ExitHook = void (*)(std::int32_t status);

// Called with the exit status just before the process ends; by default it
// does nothing. A program (or a test) may replace it.
extern ExitHook exitHook;
void defaultExitHook(std::int32_t status);

// closeAllUnits, the exit hook, the end of the process. A buffer that cannot
// be written out is reported instead, and the process ends with -1.
[[noreturn]] void endProgram(std::int32_t status);

// The exit hook and the end of the process, once the units are closed.
[[noreturn]] void finishProcess(std::int32_t status);

// STOP without a stop code: prints nothing and ends with status 0.
[[noreturn]] void stopProgram();
// STOP with a stop code: under -printstop " STOP", a blank when the code is
// not empty, the code unless empty or a single blank, and CR LF, on standard
// error; then the end with status 0.
[[noreturn]] void stopProgram(const char* code, std::size_t length);

}  // namespace recio
