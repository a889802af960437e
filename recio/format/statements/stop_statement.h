// recio/format/statements/stop_statement.h: STOP, the statement that ends the program.
//
// STOP takes the statement lock and keeps it to the process's end, so that
// no statement runs while every unit is closed; the process then ends with
// status 0 (recio/errors/termination.h).
#pragma once

#include <string_view>

namespace recio::detail {

// STOP without a stop code (recio::stopProgram()): nothing printed.
[[noreturn]] void stopStatement();

// STOP with a stop code (recio::stopProgram(code)): under -printstop the
// line " STOP", a blank when the code is not empty, the code unless empty or
// a single blank, and CR LF, on standard error.
[[noreturn]] void stopStatement(std::string_view code);

}  // namespace recio::detail
