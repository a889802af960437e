// recio/format/statements/list_output.h: list-directed output, the layout without a template.
//
// Every record starts with one blank; a character item is written whole and
// needs a separating blank only after an item of another kind; a 64-bit real
// is its two-character lead and the G form of w 24, d 15, e 3, k 1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recio/format/editing/output_editing.h"

namespace recio::detail {

struct StatementInProgress;

// The start of a list-directed record: its blank.
std::int32_t startListRecord(StatementInProgress& state);

// One element of an item. Kinds other than character and 64-bit real have no
// list-directed form here: TYPE_MISMATCH.
std::int32_t writeListItem(StatementInProgress& state, ValueKind kind, const void* element, std::size_t size);

}  // namespace recio::detail
