// recio/format/editing/output_field.h: what every output editor does around its text.
//
// A field is right-justified in its width, blanks first; a text wider than
// the field makes it all asterisks, which is no error; the sign a value shows
// follows the statement's plus sign mode. The editors of reals, integers,
// logicals and characters share these, so each rule is written once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recio/format/editing/editing_state.h"
#include "recio/units/record_buffer.h"

namespace recio::detail {

// "-" for a negative value, "+" for another under SP, else none (0).
constexpr char signFor(bool negative, const EditingState& state) {
  if (negative) return '-';
  return state.plusSign ? '+' : 0;
}

// w asterisks: the field of a value too wide for it. Nothing for w <= 0.
std::int32_t writeStars(RecordBuffer& record, std::int32_t w);

// Appends a field of `width` columns whose first width - text are blanks,
// and sets `text` to where the remaining `textLength` begin: the caller
// writes them there before anything else touches the record.
std::int32_t appendRightJustified(RecordBuffer& record, std::size_t width, std::size_t textLength, char*& text);

}  // namespace recio::detail
