// recio/format/statements/stop_statement.h: STOP, the statement that ends the program, and the end without it.
//
// STOP takes the statement lock and keeps it to the process's end, so that
// no statement runs while every unit is closed; the process then ends with
// status 0 (recio/errors/termination.h).
//
// A program may also end without STOP, by returning from main or by exit:
// the units it left open are then closed as STOP closes them, so that no
// record is lost and every file takes its name (closeUnitsAtNormalEnd).
// That is arranged with the C library's atexit at the first connection of a
// file unit, not before: a program that never connects one is left alone.
// The closing runs after the destructors of static objects made after that
// connection, which may still issue statements, and before those of objects
// made before it, among them the layer's own, which statements need: a
// destructor of those must issue none. An end through the layer (STOP, an
// error report) leaves the process at once and never comes here, and nor
// does the end of a child the program forks: the units are its parent's.
#pragma once

#include <string_view>

namespace recio::detail {

// STOP without a stop code (recio::stopProgram()): nothing printed.
[[noreturn]] void stopStatement();

// STOP with a stop code (recio::stopProgram(code)): under -printstop the
// line " STOP", a blank when the code is not empty, the code unless empty or
// a single blank, and CR LF, on standard error.
[[noreturn]] void stopStatement(std::string_view code);

// Arranges closeUnitsAtNormalEnd for the end of the process, once; called
// under the statement lock when a statement has connected a file unit.
void arrangeNormalEnd();

// What the process's normal end does (the function atexit calls): the
// statement lock taken, waiting for a statement of another thread to end
// (a statement this thread left unended is abandoned, its record lost), then
// every unit closed as by STOP. A buffer that cannot be written is reported
// as at STOP, and the process ends with status -1 instead of its own.
// Nothing in a process other than the one that arranged it (a forked child).
void closeUnitsAtNormalEnd();

}  // namespace recio::detail
