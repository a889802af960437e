// recio/format/statements/formatted_input.h: READ statements, formatted.
//
// The first record is read at once, the template walked with the input
// meaning of each control descriptor (a "/" reads the next record), every
// data descriptor and item element handed to input editing, and at the end
// the controls that follow the last item carried out, so a trailing "/"
// still needs its record.
#pragma once

#include <cstdint>

#include "recio/format/statements/statement.h"
#include "recio/format/statements/statement_in_progress.h"

namespace recio::detail {

// One call of a read statement (recio::read, recio::executeRead): 0, or the
// code of its failure when that is handed back.
std::int32_t readStatement(const IoStatement& statement, OnFailure onFailure);

}  // namespace recio::detail
