// recio/format/output_editing.h: one value edited into the output record.
//
// Each editor appends exactly one field at the record's position: the real
// forms F, E, D, G, ES, EN and Q, the integer forms I, B, O and Z, L, A, and
// literal text. Digits come from digits.h; the editors place blanks, signs,
// points, zeros, exponents, and asterisks when the field is too narrow (which
// is no error). Nothing here allocates except the record buffer's own growth,
// and nothing calls the printf family.
//
// Missing widths: the editors apply the defaults themselves, by the kind and
// size of the item (withDefaultWidth); a statement passes the descriptor as
// the walk returned it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "recio/format/template.h"
#include "recio/units/record_buffer.h"

namespace recio {

// The editing modes of the statement in progress. The statement owns it and
// resets it at its start; k and the plus sign come from P, SP, SS and S, the
// other two from the run-time options.
struct EditingState {
  std::int32_t scaleFactor = 0;  // kP
  bool plusSign = false;         // SP
  bool noLeadZero = false;
  bool hexUppercase = false;
};

enum class ValueKind : std::uint8_t { Integer, Real, Logical, Character };

// One element of an item, as the statement hands it to the editing.
struct OutputValue {
  ValueKind kind = ValueKind::Real;
  std::int32_t size = 8;         // storage bytes
  const void* address = nullptr;  // the value, or the first character
  std::size_t length = 0;         // characters of a character item
};

// The descriptor with the width, digits and exponent digits it takes for an
// item of this kind and size when the template gives no width.
EditDescriptor withDefaultWidth(const EditDescriptor& descriptor, ValueKind kind, std::int32_t size);

// Edits one element with a data descriptor. Returns 0, TYPE_MISMATCH for a
// pairing or storage size that cannot be edited (a character item under F, an
// integer under E, a 128-bit real, ...), or BUFFER_ALLOCATION_FAILED.
std::int32_t editValue(const EditDescriptor& descriptor, const OutputValue& value, const EditingState& state,
                       RecordBuffer& record);

// The same for a value already in hand: a 64-bit real under F, E, D, G, ES,
// EN or Q; an integer of `size` bytes under I, B, O, Z or G; a logical under
// L or G; a character item under A or G.
std::int32_t editReal(const EditDescriptor& descriptor, double value, const EditingState& state,
                      RecordBuffer& record);
// editReal through the digit string alone. editReal takes a direct road for
// F without a scale factor, straight from the scaled value; both must give
// the same text, and the tests hold them against each other.
std::int32_t editRealFromDigitString(const EditDescriptor& descriptor, double value, const EditingState& state,
                                     RecordBuffer& record);
std::int32_t editInteger(const EditDescriptor& descriptor, std::int64_t value, std::int32_t size,
                         const EditingState& state, RecordBuffer& record);
std::int32_t editLogical(const EditDescriptor& descriptor, bool value, const EditingState& state,
                         RecordBuffer& record);
std::int32_t editCharacter(const EditDescriptor& descriptor, std::string_view text, RecordBuffer& record);

// A literal's stored text, as it is.
std::int32_t copyLiteral(std::string_view text, RecordBuffer& record);

// The G editing values of a 64-bit real in a list-directed record.
struct ListRealFormat {
  std::int32_t w, d, e, k;
};
inline constexpr ListRealFormat LIST_REAL8_FORMAT{24, 15, 3, 1};

// A 64-bit real of a list-directed record: the two-character lead ("  ", or
// " -" for a negative value) and the number in G form with w 24, d 15, e 3 and
// k 1, without any other blank. The lead is written here, not by the caller.
std::int32_t editListReal(double value, const EditingState& state, RecordBuffer& record);

}  // namespace recio
