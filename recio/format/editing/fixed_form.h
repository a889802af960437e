// recio/format/editing/fixed_form.h: the rules of Fw.d, for every road of an F field.
//
// An F field is decided by the point position P of the value's digits once
// they are rounded to d decimals (and moved by the scale factor): where the
// sign goes and whether it shows, whether a leading "0" fits, whether the
// value rounds to zero, and whether the field overflows. The digit string
// (real_layout.cpp) finds P in the rounded string, the scaled digits
// (fixed_direct.h) from the rounded integer they write, the tenths road
// from the tenths R, for each width and modes once (TENTHS_LAYOUTS). All
// take the field's parts from fixedParts, so each rule lives here once.
#pragma once

#include <cstdint>

#include "recio/format/editing/editing_state.h"
#include "recio/format/editing/output_field.h"

namespace recio::detail {

// The parts of a real field before any exponent: leading blanks, the sign,
// an optional leading "0", intDigits digits, the point, `zeros` zeros, then
// `fraction` digits continuing the digit string after the integer digits.
struct NumberParts {
  bool overflow = false;  // the field is w asterisks
  std::int32_t blanks = 0;
  char sign = 0;
  bool leadZero = false;
  std::int32_t intDigits = 0;
  std::int32_t zeros = 0;
  std::int32_t fraction = 0;
};

// Fw.d of a value whose rounded digits have point position p, into a fresh
// `f` (only the parts that apply are set). A width of 0 is the minimal
// width: no leading blanks and no overflow. Whenever the field does not
// overflow and w is not 0, its parts fill exactly w columns, and zeros +
// fraction is d.
[[gnu::always_inline]] constexpr void fixedParts(std::int32_t p, bool negative, std::int32_t w, std::int32_t d,
                                              const EditingState& state, NumberParts& f) {
  const char sign = signFor(negative, state);
  const std::int32_t b = w == 0 ? 0 : w - (sign ? 1 : 0) - d - 1;  // room left of the point

  if (d == 0 && p <= 0) {
    // No sign at all here, and the "0" only where it is not the whole field.
    f.leadZero = w != 1;
    f.blanks = w - (f.leadZero ? 1 : 0) - 1;
  } else if (p <= 0 && p + d <= 0) {
    // The value rounds to zero in d decimals: a negative one loses its sign.
    f.zeros = d;
    if (b >= 1 && !state.noLeadZero) {
      f.leadZero = true;
      if (negative) {
        f.blanks = b;
      } else {
        f.sign = sign;
        f.blanks = b - 1;
      }
    } else if (negative) {
      f.blanks = w - d - 1;
    } else {
      f.sign = sign;
      f.blanks = b;
    }
  } else if (p <= 0) {
    if (b < 0) {
      f.overflow = true;
      return;
    }
    f.sign = sign;
    f.leadZero = b >= 1 && !state.noLeadZero;
    f.blanks = f.leadZero ? b - 1 : b;
    f.zeros = -p;
    f.fraction = p + d;
  } else {
    f.sign = sign;
    f.blanks = b - p;
    f.intDigits = p;
    f.fraction = d;
  }
  if (w == 0) f.blanks = 0;
  // A field whose text is wider than w, wherever the room ran out.
  if (f.blanks < 0) f.overflow = true;
}

}  // namespace recio::detail
