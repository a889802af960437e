// recio/format/statements/list_output.cpp: the separator rule and the forms of list-directed items.
#include "recio/format/statements/list_output.h"

#include <cstring>

#include "recio/format/statements/statement_in_progress.h"
#include "recio/units/error_codes.h"

namespace recio::detail {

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
    default: return TYPE_MISMATCH;
  }
}

}  // namespace recio::detail
