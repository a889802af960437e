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
  switch (size) {
    case 8: return 21;
    case 4: return 12;
    default: return 7;
  }
}

template <typename T>
T load(const void* address) {
  T value;
  std::memcpy(&value, address, sizeof value);
  return value;
}

}  // namespace

std::int32_t startListRecord(StatementInProgress& state) {
  state.afterCharacterItem = true;
  return state.record.append(" ", 1);
}

std::int32_t writeListItem(StatementInProgress& state, ValueKind kind, const void* element, std::size_t size) {
  RecordBuffer& record = state.record;
  switch (kind) {
    case ValueKind::Character:
      if (!state.afterCharacterItem) {
        if (std::int32_t rc = record.append(" ", 1)) return rc;
      }
      state.afterCharacterItem = true;
      return record.append(static_cast<const char*>(element), size);
    case ValueKind::Real: {
      if (size != sizeof(double)) return TYPE_MISMATCH;
      double value;
      std::memcpy(&value, element, sizeof value);
      state.afterCharacterItem = false;
      return editListReal(value, state.editing, record);
    }
    case ValueKind::Integer: {
      std::int64_t value = 0;
      switch (size) {
        case 1: value = load<std::int8_t>(element); break;
        case 2: value = load<std::int16_t>(element); break;
        case 4: value = load<std::int32_t>(element); break;
        case 8: value = load<std::int64_t>(element); break;
        default: return TYPE_MISMATCH;
      }
      state.afterCharacterItem = false;
      EditDescriptor integer;
      integer.kind = DescriptorKind::Integer;
      integer.widthGiven = true;
      integer.w = listIntegerWidth(size);
      integer.d = 1;
      return editInteger(integer, value, static_cast<std::int32_t>(size), state.editing, record);
    }
    default: return TYPE_MISMATCH;
  }
}

}  // namespace recio::detail
