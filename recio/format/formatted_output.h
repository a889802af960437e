// recio/format/formatted_output.h: WRITE statements, formatted and list-directed.
//
// The items of a write are matched one by one with the data descriptors of the
// template walk (or edited in their list-directed form), control descriptors
// act on the record, and each finished record goes to the unit or into the
// caller's internal buffer.
#pragma once

#include <cstdint>

#include "recio/format/statement.h"

namespace recio {

// One call of a write statement; returns 0 or an error code. The statement
// runs from the call with `begin` to the call with `end`.
std::int32_t executeWrite(const IoStatement& statement);

// A write statement as the program issues it: any error is reported and ends
// the program.
void write(const IoStatement& statement);

}  // namespace recio
