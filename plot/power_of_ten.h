// plot/power_of_ten.h: ten to a whole power, the same on every C library.
//
// The C libraries round pow differently: MinGW-w64's pow(10, -2) is
// 0.010000000000000002 where glibc's is 0.01, which moves an axis end by a
// tick. Up to 10^22 every power of ten is a binary64 number, so these and
// their reciprocals come out exact or rounded once, as glibc's pow gives
// them; farther out the library's pow serves.
#pragma once

#include <cmath>

namespace plot {

inline double powerOfTen(double exponent) {
  if (!(std::fabs(exponent) <= 22.0)) return std::pow(10.0, exponent);
  double power = 1.0;
  for (double i = 0.0; i < std::fabs(exponent); ++i) power *= 10.0;
  return exponent < 0.0 ? 1.0 / power : power;
}

}  // namespace plot
