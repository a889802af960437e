// recio/format/templates/decimal_digit.h: what counts as a decimal digit.
//
// The template parser reads its numbers with isDigit, input editing checks
// its fields and list-directed input finds its repeat counts with it: the
// digits 0 to 9 alone, never the locale's.
#pragma once

namespace recio::detail {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace recio::detail
