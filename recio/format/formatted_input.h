// recio/format/formatted_input.h: formatted READ statements.
//
// A READ takes its first record at once, walks the template with the input
// meaning of each control descriptor (a "/" reads the next record), hands
// every data descriptor and item element to input editing, and at its end
// carries out the controls that follow the last item, so a trailing "/"
// still needs its record.
#pragma once

#include <cstdint>

#include "recio/format/statement.h"

namespace recio {

struct StatementState;

// The work of the begin call, of each element, and of the end call.
std::int32_t startRead(const IoStatement& statement);
std::int32_t readItem(StatementState& state, const DataItem& item);
std::int32_t finishRead(StatementState& state);

// Makes the next record of the statement's unit the current record.
std::int32_t nextInputRecord(StatementState& state);

// One call of a read statement; returns 0 or an error code.
std::int32_t executeRead(const IoStatement& statement);

// A read statement as the program issues it: any error is reported and ends
// the program.
void read(const IoStatement& statement);

}  // namespace recio
