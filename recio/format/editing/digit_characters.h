// recio/format/editing/digit_characters.h: decimal digit characters, written.
//
// Digit generation and output editing write an integer's digits two at a
// time from DIGIT_PAIRS.
#pragma once

#include <cstdint>
#include <cstring>

namespace recio::detail {

inline constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The two digits of n < 100, with a leading zero.
inline void writeTwoDigits(char* out, std::uint32_t n) { std::memcpy(out, DIGIT_PAIRS + 2 * n, 2); }

// The digits of n, without leading zeros (one "0" for 0), written so that
// the last ends just before `end`; returns where the first begins.
[[gnu::always_inline]] inline char* writeDigitsBefore(char* end, std::uint64_t n) {
  while (n >= 100) {
    end -= 2;
    writeTwoDigits(end, static_cast<std::uint32_t>(n % 100));
    n /= 100;
  }
  if (n >= 10) {
    end -= 2;
    writeTwoDigits(end, static_cast<std::uint32_t>(n));
  } else {
    *--end = static_cast<char>('0' + n);
  }
  return end;
}

// The count of digits writeDigitsBefore writes for n.
inline std::int32_t decimalLength(std::uint64_t n) {
  std::int32_t length = 1;
  while (n >= 10) {
    n /= 10;
    ++length;
  }
  return length;
}

}  // namespace recio::detail
