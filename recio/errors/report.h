// recio/errors/report.h: the one way a failure leaves the record I/O layer.
//
// reportError turns an error code into the three lines on standard error and
// ends the program with status -1: the units are closed first, so every file
// holds its buffered data before the report appears.
#pragma once

#include <cstdint>
#include <string_view>

namespace recio {

// The header, the message and (for a statement that names one) the unit line
// of the statement in progress, then the end of the process. The unit line of
// an INQUIRE by file name, which names no unit, is "? INQUIRE(UNIT=,...".
[[noreturn]] void reportError(std::int32_t code);

// Writes "? ", the text and CR LF straight to standard error. A failure to
// write is ignored: there is nowhere left to report it.
void writeReportLine(std::string_view text);

}  // namespace recio
