// recio/errors/report.h: the one way a failure leaves the record I/O layer.
//
// reportError turns an error code into the three lines on standard error and
// ends the program with status -1: the units are closed first, so every file
// holds its buffered data before the report appears. The statement it names
// is the one the caller gives (the statement layer gives its statement in
// progress, recio/format/statements/statement_in_progress.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "recio/units/statement_name.h"

namespace recio::detail {

// Closes all units, then writes the header, the message and (for a statement
// that names one) the statement's unit line, then ends the process. The unit
// line of an INQUIRE by file name, which names no unit, is
// "? INQUIRE(UNIT=,...". A buffer that cannot be written while the units are
// closed is reported in place of `code`, without a unit line.
[[noreturn]] void reportError(std::int32_t code, const StatementName& statement);

// The report of a buffer that could not be written while the units were
// closed at the end of the program (they are closed already): the header and
// the message, no unit line, then the end with -1.
[[noreturn]] void reportClosingFailure(std::int32_t code);

// Writes "? ", the text and CR LF straight to standard error. A failure to
// write is ignored: there is nowhere left to report it.
void writeReportLine(std::string_view text);

// Forgets that a report has begun. For tests, which run many programs in one
// process.
void forgetReport();

}  // namespace recio::detail
