// recio/format/statements/list_output.cpp: the separator rule and the forms of list-directed items.
#include "recio/format/statements/list_output.h"

#include <cstring>

#include "recio/format/statements/statement_in_progress.h"
#include "recio/units/error_codes.h"

namespace recio::detail {

namespace {

// The width of an integer of `size` bytes: its longest value, the sign
// included, and one blank.
std::int32_t listIntegerWidth(std::size_t size) {
  // The longest value of 4 bytes is -2147483648, 11 characters, so 12 with its blank; of 8 bytes
  // it is 20 characters, so 21. Every other size gets the 7 of a 2-byte integer (-32768 and a
  // blank).
  switch (size) {
    case 8: return 21;
    case 4: return 12;
    default: return 7;
  }
}

}  // namespace

std::int32_t startListRecord(StatementInProgress& state) {
  // Set so that the record's own blank serves as the separator: a first item "abc" gives " abc",
  // with no second blank.
  state.afterCharacterItem = true;
  return state.record.append(" ", 1);
}

std::int32_t writeListItem(StatementInProgress& state, ValueKind kind, const void* element, std::size_t size) {
  RecordBuffer& record = state.record;
  switch (kind) {
    case ValueKind::Character:
      // Two character items in a row run together: "ab" then "cd" gives "abcd", while an integer
      // before "ab" puts one blank between them.
      if (!state.afterCharacterItem) {
        if (std::int32_t rc = record.append(" ", 1)) return rc;
      }
      state.afterCharacterItem = true;
      return record.append(static_cast<const char*>(element), size);
    case ValueKind::Real: {
      if (size != sizeof(double)) return TYPE_MISMATCH;
      double value;
      // Copied bytewise because the untyped address promises no alignment for a double.
      std::memcpy(&value, element, sizeof value);
      state.afterCharacterItem = false;
      return editListReal(value, state.editing, record);
    }
    case ValueKind::Integer: {
      state.afterCharacterItem = false;
      EditDescriptor integer;
      integer.kind = DescriptorKind::Integer;
      integer.widthGiven = true;
      integer.w = listIntegerWidth(size);
      integer.d = 1;
      const OutputValue value{ValueKind::Integer, static_cast<std::int32_t>(size), element, 0};
      return editValue(integer, value, state.editing, record);
    }
    default: return TYPE_MISMATCH;
  }
}

}  // namespace recio::detail
