// recio/format/editing/power_of_ten.h: 10^n in binary64 by binary powering.
//
// Output and input conversion share this one routine, and its roundings are
// part of the file formats: each step is one binary64 multiplication, so for
// large n the result can differ from the correctly rounded power of ten.
// The powers up to POWER_TABLE_SIZE are made once, at compile time, by the
// same steps; larger ones are computed on demand.
#pragma once

#include <array>
#include <cstdint>

namespace recio::detail {

// n = 0 gives 1. Otherwise an accumulator f = 1 and a base b = 10: while
// n >= 2, an odd n multiplies f by b, then b is squared and n halved; the
// result is b * f. Overflow gives +infinity.
constexpr double powerOfTenByPowering(std::int64_t n) {
  if (n == 0) return 1.0;
  double f = 1.0;
  double b = 10.0;
  while (n >= 2) {
    if (n % 2 != 0) f = b * f;
    b = b * b;
    n /= 2;
  }
  return b * f;
}

inline constexpr int POWER_TABLE_SIZE = 309;  // 10^309 overflows, and overflow is no constant

inline constexpr std::array<double, POWER_TABLE_SIZE> POWERS_OF_TEN = [] {
  std::array<double, POWER_TABLE_SIZE> table{};
  for (int n = 0; n < POWER_TABLE_SIZE; ++n) table[n] = powerOfTenByPowering(n);
  return table;
}();

// 10^n for n >= 0.
inline double powerOfTen(std::int64_t n) {
  if (n >= 0 && n < POWER_TABLE_SIZE) return POWERS_OF_TEN[static_cast<std::size_t>(n)];
  return powerOfTenByPowering(n);
}

}  // namespace recio::detail
