// recio/format/statements/formatted_output.h: WRITE statements, formatted and list-directed.
//
// The items of a write are matched one by one with the data descriptors of the
// template walk (or edited in their list-directed form), control descriptors
// act on the record, and each finished record goes to the unit or into the
// caller's internal buffer. The faster roads a write may take are in
// write_roads.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recio/format/statements/statement.h"
#include "recio/format/statements/statement_in_progress.h"

namespace recio::detail {

// One call of a write statement (recio::write, recio::executeWrite): 0, or
// the code of its failure when that is handed back.
std::int32_t writeStatement(const IoStatement& statement, OnFailure onFailure);

// A write statement of one call on a unit whose record is laid out as in an
// internal file of one record of `recordLength` characters (what goes past
// it is dropped, and so are the records after the first) and then loses
// every blank, leading, inner and trailing alike: the record an internal
// WRITE, the removal of its blanks and a WRITE of the rest by "(a)" make
// (the curve table's rows). A kept template whose first pass takes the items
// writes its fields straight into the unit's record, without their blanks,
// in one statement; any other goes that long way. Errors are reported as by
// write.
void writeWithoutBlanks(const IoStatement& statement, std::size_t recordLength);

}  // namespace recio::detail
