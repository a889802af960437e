// recio/format/statements/list_output.h: list-directed output, the layout without a template.
//
// Every record starts with one blank; a character item is written whole and
// needs a separating blank only after an item of another kind; a 64-bit real
// is its two-character lead and the G form of w 24, d 15, e 3, k 1; an
// integer is right-justified in a field one column wider than its longest
// value (12 columns for 32 bits), so a blank always stands before it and a
// record of integers lines up in columns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recio/format/editing/output_editing.h"

namespace recio::detail {

struct StatementInProgress;

// The start of a list-directed record: its blank.
std::int32_t startListRecord(StatementInProgress& state);

// One element of an item. Kinds other than character, 64-bit real and
// integer have no list-directed form here: TYPE_MISMATCH.
std::int32_t writeListItem(StatementInProgress& state, ValueKind kind, const void* element, std::size_t size);

}  // namespace recio::detail
