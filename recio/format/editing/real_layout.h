// recio/format/editing/real_layout.h: the layouts of the real forms, from the digit string.
//
// The general road of real editing: the value's digit string (digits.h) is
// rounded by the form's own rule and laid out as F (fixed_form.h), E, D, Q
// and ES, EN, or G, then written in one pass. F without a scale factor
// usually takes a direct road instead (fixed_direct.h); all write the
// same text.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "recio/format/editing/binary64.h"
#include "recio/format/editing/digits.h"
#include "recio/format/editing/editing_state.h"
#include "recio/format/editing/fixed_form.h"
#include "recio/format/templates/template.h"
#include "recio/units/record_buffer.h"

namespace recio::detail {

// A real field before it is written: the number's parts, then the optional
// exponent, then trailing blanks (G's fixed form).
struct RealLayout : NumberParts {
  bool exponent = false;
  char letter = 0;  // 0 when a three-digit exponent took its place
  char exponentSign = '+';
  std::int32_t exponentValue = 0;
  std::int32_t exponentDigits = 0;
  std::int32_t trailing = 0;
  const DigitString* digits = nullptr;

  std::int32_t bodyLength() const {
    std::int32_t n = (leadZero ? 1 : 0) + intDigits + 1 + zeros + fraction;
    if (exponent) n += (letter ? 1 : 0) + 1 + exponentDigits;
    return n;
  }
  std::int32_t fieldLength() const { return blanks + (sign ? 1 : 0) + bodyLength() + trailing; }
};

// A real after its preparation: -0.0 is 0.0, and a set sign bit (a NaN's
// too) makes it negative.
inline bool isNegative(double value) { return std::signbit(value) && value != 0.0; }

// The text of infinity or NaN, without its sign.
inline const char* nonFiniteText(double value) {
  return isNaNBits(std::bit_cast<std::uint64_t>(value)) ? "NaN" : "INF";
}

// Gw.dEe of a real with scale factor k: the fixed form while the value rounds
// to between 0.1 and 10^d, followed by e + 2 blanks; the exponent form
// otherwise. Rounds `digits` in place and keeps a pointer to it.
void generalLayout(DigitString& digits, bool negative, std::int32_t w, std::int32_t d, std::int32_t e,
                   std::int32_t k, char letter, const EditingState& state, RealLayout& f);

// The number proper (no blanks, no sign) at p; returns the end.
char* writeLayoutBody(char* p, const RealLayout& f);

// Any real descriptor with its widths in place, infinity and NaN included.
std::int32_t editRealByLayout(const EditDescriptor& descriptor, double value, const EditingState& state,
                              RecordBuffer& record);

}  // namespace recio::detail
