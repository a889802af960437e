// recio/format/templates/decimal_digit.h: what counts as a decimal digit.
//
// The template parser reads its numbers with isDigit, and input editing
// checks its fields with it: the digits 0 to 9 alone, never the locale's.
#pragma once

namespace recio::detail {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace recio::detail
