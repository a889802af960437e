// recio/format/editing/output_field.cpp: asterisks and right-justified fields.
#include "recio/format/editing/output_field.h"

#include <cstring>

namespace recio::detail {

std::int32_t writeStars(RecordBuffer& record, std::int32_t w) {
  if (w <= 0) return 0;
  const std::size_t n = static_cast<std::size_t>(w);
  // Room is secured before the cursor is read; a failure returns with no asterisk written.
  if (std::int32_t rc = record.prepareAppend(n)) return rc;
  std::memset(record.cursor(), '*', n);
  record.advance(n);
  return 0;
}

std::int32_t appendRightJustified(RecordBuffer& record, std::size_t width, std::size_t textLength, char*& text) {
  if (std::int32_t rc = record.prepareAppend(width)) return rc;
  char* field = record.cursor();
  // textLength must not exceed width, or this unsigned difference wraps around; callers check or
  // widen the field first. A width of 5 and a text of 2 give 3 blanks.
  std::memset(field, ' ', width - textLength);
  text = field + (width - textLength);
  record.advance(width);
  return 0;
}

}  // namespace recio::detail
