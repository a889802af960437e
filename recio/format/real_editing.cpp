// recio/format/real_editing.cpp: the roads of real editing, and the list-directed real.
#include "recio/format/real_editing.h"

#include <cstring>

#include "recio/errors/catalogue.h"
#include "recio/format/binary64.h"
#include "recio/format/digit_characters.h"
#include "recio/format/digits.h"
#include "recio/format/fixed_form.h"
#include "recio/format/output_field.h"
#include "recio/format/real_layout.h"

namespace recio {

namespace {

// Fw.d without a scale factor, straight from the scaled value. The field
// shows R / 10^d, R being the first P + d digits of the digit string rounded
// half-up at the next one: the same digits the general road takes from the
// rounded string, without building it, laid out by the same fixedParts.
// Taken while those digits lie within the 16 significant ones (so the cap at
// 17 digits never applies) and the scaled value's first digit is not 0;
// false leaves the value to the general road.
bool editFixedDirect(double value, std::int32_t w, std::int32_t d, const EditingState& state, RecordBuffer& record,
                     std::int32_t& rc) {
  // A field no wider than its decimals always overflows: the general road
  // writes the asterisks, and the decimals below never pass the field start.
  if (w <= d || d < 0 || d > SIGNIFICANT_DIGITS) return false;
  if (isInfOrNaN(value)) return false;
  const ScaledMagnitude scaled = scaleMagnitude(value);
  // Zero and subnormal values have P = 0 and no digit, with no scale factor
  // to move them.
  std::int32_t p = scaled.point;
  std::uint64_t shown = 0;
  if (!scaled.zeroDigits) {
    const std::int32_t l = d + 1 + scaled.point;  // the digit that decides the rounding
    if (l > 17 || scaled.shift > 52) return false;
    if (l >= 1) {
      const std::uint64_t kept = leadingDigits(scaled, l - 1);
      shown = kept / 10 + (kept % 10 >= 5 ? 1 : 0);
      // R has P + d digits, one more where the carry passed the first.
      if (shown == POWERS_OF_TEN_U64[l - 1]) ++p;
    }
  }
  // The field is blanked and its decimals go in, right-justified, while the
  // layout is decided; asterisks overwrite them if it does not fit. A narrow
  // field is blanked in one store when the bytes past it lie beyond the
  // record's length (they are written over later).
  constexpr std::size_t BLANK_RUN = 16;
  if ((rc = record.prepareAppend(static_cast<std::size_t>(w) + BLANK_RUN)) != 0) return true;
  char* const field = record.cursor();
  if (w <= static_cast<std::int32_t>(BLANK_RUN) && record.position + static_cast<std::size_t>(w) >= record.length) {
    std::memcpy(field, "                ", BLANK_RUN);
  } else {
    std::memset(field, ' ', static_cast<std::size_t>(w));
  }
  char* out = field + w;
  std::uint64_t whole = shown;
  for (std::int32_t i = 0; i < d; ++i) {
    *--out = static_cast<char>('0' + whole % 10);
    whole /= 10;
  }
  NumberParts parts;
  fixedParts(p, isNegative(value), w, d, state, parts);
  if (parts.overflow) return rc = writeStars(record, w), true;
  *--out = '.';
  if (parts.intDigits > 0) {
    out = writeDigitsBefore(out, whole);
  } else if (parts.leadZero) {
    *--out = '0';
  }
  if (parts.sign) *--out = parts.sign;
  record.advance(static_cast<std::size_t>(w));
  return true;
}

}  // namespace

EditDescriptor withRealDefaults(const EditDescriptor& descriptor, std::int32_t size) {
  EditDescriptor d = descriptor;
  if (d.widthGiven) return d;
  if (size == 4) {
    d.w = 15, d.d = 6, d.e = 2;
  } else if (size == 16) {
    d.w = 41, d.d = 32, d.e = 3;
  } else {
    d.w = 24, d.d = 15, d.e = 3;
  }
  d.widthGiven = true;
  return d;
}

std::int32_t editReal(const EditDescriptor& descriptor, double value, const EditingState& state,
                      RecordBuffer& record) {
  if (!isRealDescriptor(descriptor.kind)) return TYPE_MISMATCH;
  if (descriptor.widthGiven) {
    if (descriptor.kind == DescriptorKind::Fixed && state.scaleFactor == 0) {
      std::int32_t rc = 0;
      if (editFixedDirect(value, descriptor.w, descriptor.d, state, record, rc)) return rc;
    }
    return editRealByLayout(descriptor, value, state, record);
  }
  return editRealByLayout(withRealDefaults(descriptor, 8), value, state, record);
}

std::int32_t editRealFromDigitString(const EditDescriptor& descriptor, double value, const EditingState& state,
                                     RecordBuffer& record) {
  if (!isRealDescriptor(descriptor.kind)) return TYPE_MISMATCH;
  return editRealByLayout(withRealDefaults(descriptor, 8), value, state, record);
}

std::int32_t editListReal(double value, const EditingState& state, RecordBuffer& record) {
  const bool negative = isNegative(value);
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
  DigitString digits = generateDigits(value);
  RealLayout f;
  generalLayout(digits, negative, g.w, g.d, g.e, g.k, 'E', state, f);
  const std::size_t n = 2 + static_cast<std::size_t>(f.bodyLength());
  if (std::int32_t rc = record.prepareAppend(n)) return rc;
  std::memcpy(record.cursor(), lead, 2);
  writeLayoutBody(record.cursor() + 2, f);
  record.advance(n);
  return 0;
}

}  // namespace recio
