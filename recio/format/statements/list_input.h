// recio/format/statements/list_input.h: list-directed input, the values without a template.
//
// The records of a list-directed READ hold values, one for each element of
// the items in turn, parted by a comma, a slash or blanks, each with blanks
// around it or not; the end of a record is one more blank, so the values
// run on over as many records as the items need. A value is
//   - a number, written as a field of F or I editing reads it (the same
//     conversion, without an implied decimal point);
//   - a character value, between quotes (' or ", a doubled one standing for
//     one, the value going on over the end of its record) or without them,
//     up to the next blank, comma or slash;
//   - r*c, the value c for r elements, and r*, a null value for r elements;
//   - a null value: nothing between two commas, or before the first comma of
//     the statement's first record. It leaves its element as it was.
// A slash ends the values: the elements left keep theirs. A READ ends
// within the record of its last value; the next READ begins with the record
// after it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recio/format/statements/statement.h"

namespace recio::detail {

struct StatementInProgress;

// The start of the values, at the first record of the statement.
void startListInput(StatementInProgress& state);

// One element of an item: the next value stored into it, or nothing for a
// null value or after a slash. A 64-bit real, a 32-bit integer or a
// character variable; any other kind is TYPE_MISMATCH before a value is
// taken. A value that does not fit its element (a letter for a number, a
// quoted value for a number) is ILLEGAL_NUMERIC_CHARACTER, the element
// unchanged; records that end before the value, READ_PAST_END_OF_FILE.
std::int32_t readListElement(StatementInProgress& state, const DataItem& item, void* element);

}  // namespace recio::detail
