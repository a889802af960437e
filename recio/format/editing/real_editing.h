// recio/format/editing/real_editing.h: a real value edited into the output record.
//
// F, E, D, G, ES, EN and Q of a binary64 value, and the real of a
// list-directed record. Fw.d without a scale factor, the form of every value
// of the curve table, takes a direct road from the value to the field
// (fixed_direct.h, chosen by fixedRoadOf in fixed_roads.h); every other case
// goes through the digit string and the layouts of real_layout.h. The sign,
// leading-zero, rounds-to-zero and overflow rules of F are fixedParts
// (fixed_form.h), on every road.
#pragma once

#include <cstdint>

#include "recio/format/editing/editing_state.h"
#include "recio/format/templates/template.h"
#include "recio/units/record_buffer.h"

namespace recio::detail {

// A 64-bit real under F, E, D, G, ES, EN or Q. Returns 0, TYPE_MISMATCH for
// any other descriptor, or BUFFER_ALLOCATION_FAILED.
std::int32_t editReal(const EditDescriptor& descriptor, double value, const EditingState& state,
                      RecordBuffer& record);

// Fw.d (w from 1, its width given) of a 64-bit real without the field's
// leading blanks, the only blanks an F field has: the text editReal writes,
// less its blanks. The record's position must be at its end.
std::int32_t editFixedWithoutBlanks(const EditDescriptor& descriptor, double value, const EditingState& state,
                                    RecordBuffer& record);

// editReal through the digit string alone, never by the direct road of F;
// both must give the same text, and the tests hold them against each other.
std::int32_t editRealFromDigitString(const EditDescriptor& descriptor, double value, const EditingState& state,
                                     RecordBuffer& record);

// The G editing values of a 64-bit real in a list-directed record.
struct ListRealFormat {
  std::int32_t w, d, e, k;
};
inline constexpr ListRealFormat LIST_REAL8_FORMAT{24, 15, 3, 1};

// A 64-bit real of a list-directed record: the two-character lead ("  ", or
// " -" for a negative value) and the number in G form with w 24, d 15, e 3 and
// k 1, without any other blank. The lead is written here, not by the caller.
std::int32_t editListReal(double value, const EditingState& state, RecordBuffer& record);

}  // namespace recio::detail
