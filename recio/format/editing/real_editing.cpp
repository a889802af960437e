// recio/format/editing/real_editing.cpp: the roads of real editing, and the list-directed real.
#include "recio/format/editing/real_editing.h"

#include <cstring>

#include "recio/format/editing/binary64.h"
#include "recio/format/editing/default_widths.h"
#include "recio/format/editing/digit_characters.h"
#include "recio/format/editing/digits.h"
#include "recio/format/editing/fixed_direct.h"
#include "recio/format/editing/fixed_form.h"
#include "recio/format/editing/fixed_roads.h"
#include "recio/format/editing/output_field.h"
#include "recio/format/editing/real_layout.h"
#include "recio/units/error_codes.h"

namespace recio::detail {

namespace {

// Fw.d by its direct road (fixed_direct.h) where fixedRoadOf gives it one;
// false leaves the value to the digit string.
bool editFixedDirect(double value, std::int32_t w, std::int32_t d, const EditingState& state, RecordBuffer& record,
                     bool withoutBlanks, std::int32_t& rc) {
  // Nothing has touched the record yet, so the caller can start the field afresh on the other
  // road.
  if (fixedRoadOf(w, d, state.scaleFactor) == FixedRoad::digitString || isInfOrNaN(value)) return false;
  // Room is asked for beyond the w columns, by the slack of the direct writer. A failure here
  // returns true: the value is settled with an error in rc, and the digit string must not be tried
  // after it.
  if ((rc = record.prepareAppend(static_cast<std::size_t>(w) + FIXED_DIRECT_SLACK)) != 0) return true;
  // The bytes past the field are scratch when they lie beyond the record's
  // length: they are written over later.
  const bool scratch = record.position + static_cast<std::size_t>(w) >= record.length;
  const std::int32_t length = writeFixedDirect(record.cursor(), value, w, d, state, withoutBlanks, scratch);
  // The position has not moved, so the layout road writes its field over the same place.
  if (length < 0) return false;
  record.advance(static_cast<std::size_t>(length));
  return true;
}

}  // namespace

std::int32_t editReal(const EditDescriptor& descriptor, double value, const EditingState& state,
                      RecordBuffer& record) {
  if (!isRealDescriptor(descriptor.kind)) return TYPE_MISMATCH;
  if (descriptor.widthGiven) {
    if (descriptor.kind == DescriptorKind::Fixed) {
      std::int32_t rc = 0;
      // True means the field is finished or has failed, with rc telling which; false falls through
      // to the layouts.
      if (editFixedDirect(value, descriptor.w, descriptor.d, state, record, false, rc)) return rc;
    }
    return editRealByLayout(descriptor, value, state, record);
  }
  return editRealByLayout(withRealDefaults(descriptor, 8), value, state, record);
}

std::int32_t editFixedWithoutBlanks(const EditDescriptor& descriptor, double value, const EditingState& state,
                                    RecordBuffer& record) {
  std::int32_t rc = 0;
  if (editFixedDirect(value, descriptor.w, descriptor.d, state, record, true, rc)) return rc;
  // The layout road writes its blanks, so the field's start is kept for removing them afterwards.
  const std::size_t start = record.position;
  if ((rc = editRealByLayout(descriptor, value, state, record)) != 0) return rc;
  record.dropBlanksSince(start);
  return 0;
}

std::int32_t editRealFromDigitString(const EditDescriptor& descriptor, double value, const EditingState& state,
                                     RecordBuffer& record) {
  if (!isRealDescriptor(descriptor.kind)) return TYPE_MISMATCH;
  return editRealByLayout(withRealDefaults(descriptor, 8), value, state, record);
}

std::int32_t editListReal(double value, const EditingState& state, RecordBuffer& record) {
  const bool negative = isNegative(value);
  // The lead depends on the value's sign alone, so plusSign never puts a plus in a list-directed
  // record.
  const char* lead = negative ? " -" : "  ";
  if (isInfOrNaN(value)) {
    if (std::int32_t rc = record.prepareAppend(5)) return rc;
    std::memcpy(record.cursor(), lead, 2);
    std::memcpy(record.cursor() + 2, nonFiniteText(value), 3);
    record.advance(5);
    return 0;
  }
  // G24.15E3 under 1P, its blanks and sign replaced by the lead; the field
  // cannot overflow at this width.
  const ListRealFormat& g = LIST_REAL8_FORMAT;
  // The layout keeps a pointer to this string and rounds it in place, so it has to live until the
  // body is written.
  DigitString digits = generateDigits(value);
  RealLayout f;
  generalLayout(digits, negative, g.w, g.d, g.e, g.k, 'E', state, f);
  // The body length leaves out the layout's blanks, sign and trailing blanks. For 1.5 the fixed
  // form has 1 digit, the point and 14 decimals, 16 characters, so n is 18 with the lead.
  const std::size_t n = 2 + static_cast<std::size_t>(f.bodyLength());
  if (std::int32_t rc = record.prepareAppend(n)) return rc;
  std::memcpy(record.cursor(), lead, 2);
  writeLayoutBody(record.cursor() + 2, f);
  record.advance(n);
  return 0;
}

}  // namespace recio::detail
