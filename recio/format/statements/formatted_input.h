// recio/format/statements/formatted_input.h: READ statements, formatted and list-directed.
//
// The first record is read at once, the template walked with the input
// meaning of each control descriptor (a "/" reads the next record), every
// data descriptor and item element handed to input editing, and at the end
// the controls that follow the last item carried out, so a trailing "/"
// still needs its record. A list-directed READ takes its values from the
// records instead (list_input.h).
#pragma once

#include <cstdint>

#include "recio/format/statements/statement.h"
#include "recio/format/statements/statement_in_progress.h"

namespace recio::detail {

// One call of a read statement (recio::read, recio::executeRead): 0, or the
// code of its failure when that is handed back.
std::int32_t readStatement(const IoStatement& statement, OnFailure onFailure);

// Makes the next record of the statement's unit, or of its internal file,
// the current record, at its first column.
std::int32_t nextInputRecord(StatementInProgress& state);

}  // namespace recio::detail
