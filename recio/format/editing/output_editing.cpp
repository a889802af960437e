// recio/format/editing/output_editing.cpp: the dispatch by item, and I, B, O, Z, L and A.
#include "recio/format/editing/output_editing.h"

#include <cstring>

#include "recio/format/editing/output_field.h"
#include "recio/units/error_codes.h"

namespace recio::detail {

namespace {

// I, B, O and Z: at least m digits, right-justified; only I has a sign.
std::int32_t editIntegerWithWidths(const EditDescriptor& desc, std::int64_t value, std::int32_t size,
                                   const EditingState& state, RecordBuffer& record) {
  std::uint64_t magnitude = 0;
  unsigned base = 10;
  char sign = 0;
  if (desc.kind == DescriptorKind::Integer) {
    // Negation is done in unsigned arithmetic, so the lowest 64-bit value, which has no positive
    // counterpart, still gives its magnitude 2^63.
    magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    if (value < 0) {
      sign = '-';
    } else if (value > 0 && state.plusSign) {
      // Zero takes no sign, even with plusSign set.
      sign = '+';
    }
  } else {
    // The bits of the item as stored, in its own width.
    magnitude = static_cast<std::uint64_t>(value);
    // The value arrives sign-extended to 64 bits, so the copies of its sign above the item's own
    // bytes are cut off: a one-byte -1 under Z shows two digits, not sixteen. Eight bytes need no
    // mask, and a shift by 64 would be undefined.
    if (size < 8) magnitude &= (1ULL << (8 * size)) - 1;
    base = desc.kind == DescriptorKind::Binary ? 2 : desc.kind == DescriptorKind::Octal ? 8 : 16;
  }
  const char* digitSet = state.hexUppercase ? "0123456789ABCDEF" : "0123456789abcdef";
  // Base 2 is the longest case: an eight-byte item with its top bit set needs all 64 places.
  char natural[64];
  std::int32_t count = 0;
  // Digits come out lowest first, so 10 in base 2 is stored as 0101 and reversed when written.
  // Zero stores none, which leaves its digits to the minimum m.
  for (std::uint64_t n = magnitude; n != 0; n /= base) natural[count++] = digitSet[n % base];
  const std::int32_t m = desc.d;
  // For I5.3 of -7, count is 1 and m is 3, so there are 3 digits, a text of 4 with the sign, and
  // the field is one blank and -007.
  const std::int32_t digits = count > m ? count : m;
  const std::int32_t textLength = digits + (sign ? 1 : 0);
  // A width of 0 fits the field to its text, so it can never end in asterisks.
  const std::int32_t field = desc.w == 0 ? textLength : desc.w;
  if (textLength > field) return writeStars(record, field);
  if (field == 0) return 0;  // I0.0 of zero: an empty field

  char* p = nullptr;
  if (std::int32_t rc = appendRightJustified(record, static_cast<std::size_t>(field),
                                             static_cast<std::size_t>(textLength), p)) {
    return rc;
  }
  if (sign) *p++ = sign;
  // The zeros that fill up to m go between the sign and the digits.
  std::memset(p, '0', static_cast<std::size_t>(digits - count));
  p += digits - count;
  for (std::int32_t i = count - 1; i >= 0; --i) *p++ = natural[i];
  return 0;
}

std::int32_t editLogicalWithWidth(std::int32_t w, bool value, RecordBuffer& record) {
  // The letter needs one column; a smaller width would make the blank count in
  // appendRightJustified wrap around.
  const std::int32_t field = w < 1 ? 1 : w;
  char* p = nullptr;
  if (std::int32_t rc = appendRightJustified(record, static_cast<std::size_t>(field), 1, p)) return rc;
  *p = value ? 'T' : 'F';
  return 0;
}

std::int32_t editCharacterWithWidth(std::int32_t w, std::string_view text, RecordBuffer& record) {
  // Width 0 stands for the text's own length.
  if (w == 0 || static_cast<std::size_t>(w) == text.size()) return record.append(text.data(), text.size());
  const std::size_t width = static_cast<std::size_t>(w);
  // A text too long keeps its leftmost characters instead of turning into asterisks: ABCDE under
  // A3 gives ABC.
  if (width < text.size()) return record.append(text.data(), width);
  char* p = nullptr;
  if (std::int32_t rc = appendRightJustified(record, width, text.size(), p)) return rc;
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!text.empty()) std::memcpy(p, text.data(), text.size());
  return 0;
}

// Copying the bytes lets the address have any alignment.
template <typename T>
T load(const void* address) {
  T v;
  std::memcpy(&v, address, sizeof v);
  return v;
}

}  // namespace

std::int32_t editInteger(const EditDescriptor& descriptor, std::int64_t value, std::int32_t size,
                         const EditingState& state, RecordBuffer& record) {
  // The masking of B, O and Z shifts by 8 * size, so odd sizes are turned away before any editing.
  if (size != 1 && size != 2 && size != 4 && size != 8) return TYPE_MISMATCH;
  EditDescriptor d = withDefaultWidth(descriptor, ValueKind::Integer, size);
  if (d.kind == DescriptorKind::General) {
    d.kind = DescriptorKind::Integer;
    // For an integer editor d is the minimum digit count. A G descriptor's own d would pad 7 under
    // G10.4 to 0007, and a minimum of 0 would leave zero blank; 1 avoids both.
    d.d = 1;
  }
  if (!isIntegerDescriptor(d.kind)) return TYPE_MISMATCH;
  return editIntegerWithWidths(d, value, size, state, record);
}

std::int32_t editLogical(const EditDescriptor& descriptor, bool value, const EditingState&, RecordBuffer& record) {
  if (descriptor.kind != DescriptorKind::Logical && descriptor.kind != DescriptorKind::General) return TYPE_MISMATCH;
  return editLogicalWithWidth(withDefaultWidth(descriptor, ValueKind::Logical, 4).w, value, record);
}

std::int32_t editCharacter(const EditDescriptor& descriptor, std::string_view text, RecordBuffer& record) {
  if (descriptor.kind != DescriptorKind::Character && descriptor.kind != DescriptorKind::General) {
    return TYPE_MISMATCH;
  }
  // Without a given width, 0 is passed on and the field becomes exactly as long as the text.
  return editCharacterWithWidth(descriptor.widthGiven ? descriptor.w : 0, text, record);
}

std::int32_t copyLiteral(std::string_view text, RecordBuffer& record) {
  return record.append(text.data(), text.size());
}

std::int32_t editValue(const EditDescriptor& descriptor, const OutputValue& value, const EditingState& state,
                       RecordBuffer& record) {
  switch (value.kind) {
    case ValueKind::Real:
      if (!isRealDescriptor(descriptor.kind)) return TYPE_MISMATCH;
      // A 32-bit real widens exactly, and takes its own default widths;
      // 80- and 128-bit reals are not edited.
      if (value.size == 8) return editReal(descriptor, load<double>(value.address), state, record);
      if (value.size == 4) {
        // The four-byte defaults are filled in before the call because editReal completes a
        // missing width as for eight bytes.
        return editReal(withRealDefaults(descriptor, 4), static_cast<double>(load<float>(value.address)), state,
                        record);
      }
      return TYPE_MISMATCH;
    case ValueKind::Integer:
    case ValueKind::Logical: {
      // Both kinds load through signed types, so an integer keeps its value when widened;
      // editIntegerWithWidths later trims it back for B, O and Z.
      std::int64_t v = 0;
      switch (value.size) {
        case 1: v = load<std::int8_t>(value.address); break;
        case 2: v = load<std::int16_t>(value.address); break;
        case 4: v = load<std::int32_t>(value.address); break;
        case 8: v = load<std::int64_t>(value.address); break;
        default: return TYPE_MISMATCH;
      }
      if (value.kind == ValueKind::Integer) return editInteger(descriptor, v, value.size, state, record);
      // Any nonzero stored value counts as true, not just 1.
      return editLogical(descriptor, v != 0, state, record);
    }
    case ValueKind::Character:
      // The text's extent comes from length; size plays no part for characters.
      return editCharacter(descriptor, std::string_view(static_cast<const char*>(value.address), value.length),
                           record);
  }
  return TYPE_MISMATCH;
}

}  // namespace recio::detail
