// recio/format/editing/output_editing.h: one value edited into the output record.
//
// editValue takes an item element as the statement hands it over, by its
// kind and storage size, and sends it to its editor: reals to
// real_editing.h, integers (I, B, O, Z), logicals (L) and characters (A) to
// the editors here; a literal's text is copied as it is. Each editor appends
// exactly one field at the record's position. Nothing here allocates except
// the record buffer's own growth, and nothing calls the printf family.
//
// Missing widths: the editors apply the defaults themselves, by the kind and
// size of the item (default_widths.h); a statement passes the descriptor as
// the walk returned it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "recio/format/editing/default_widths.h"
#include "recio/format/editing/editing_state.h"
#include "recio/format/editing/real_editing.h"
#include "recio/format/templates/template.h"
#include "recio/units/record_buffer.h"

namespace recio::detail {

// One element of an item, as the statement hands it to the editing.
struct OutputValue {
  ValueKind kind = ValueKind::Real;
  std::int32_t size = 8;         // storage bytes
  const void* address = nullptr;  // the value, or the first character
  std::size_t length = 0;         // characters of a character item
};

// Edits one element with a data descriptor. Returns 0, TYPE_MISMATCH for a
// pairing or storage size that cannot be edited (a character item under F, an
// integer under E, a 128-bit real, ...), or BUFFER_ALLOCATION_FAILED.
std::int32_t editValue(const EditDescriptor& descriptor, const OutputValue& value, const EditingState& state,
                       RecordBuffer& record);

// The same for a value already in hand (editReal for a real): an integer of
// `size` bytes under I, B, O, Z or G; a logical under L or G; a character
// item under A or G.
std::int32_t editInteger(const EditDescriptor& descriptor, std::int64_t value, std::int32_t size,
                         const EditingState& state, RecordBuffer& record);
std::int32_t editLogical(const EditDescriptor& descriptor, bool value, const EditingState& state,
                         RecordBuffer& record);
std::int32_t editCharacter(const EditDescriptor& descriptor, std::string_view text, RecordBuffer& record);

// A literal's stored text, as it is.
std::int32_t copyLiteral(std::string_view text, RecordBuffer& record);

}  // namespace recio::detail
