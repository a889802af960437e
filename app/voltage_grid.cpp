// app/voltage_grid.cpp: the walk below the knee taken a binade at a time.
#include "app/voltage_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bjt {

// Inside one binade [2^(e-1), 2^e) every double is a multiple of one spacing
// u, and so is every sum that stays there. A step V + step then rounds
// step / u to a whole number of u, the same for every V, except when step / u
// ends in exactly one half: the tie goes to the even multiple, so the first
// step inside the binade may add one u more or less, and every sum after it
// is even and every later step adds the same. Hence from a point that was
// itself a sum inside its binade, the steps add one constant c, exactly, as
// long as they stay clear of the binade's top: n of them are one jump of
// n * c, which is exact too (multiples of u below 2^e).
double firstGridPointNotBelow(double VKnee, double step) {
  double V = 0.0 + step;
  bool fromInside = false;  // V is a sum that stayed in V's binade
  while (V < VKnee) {
    const double next = V + step;
    int binade = 0;
    int nextBinade = 0;
    std::frexp(V, &binade);
    std::frexp(next, &nextBinade);
    const bool inside = binade == nextBinade;
    if (inside && fromInside) {
      const double top = std::ldexp(1.0, binade);
      const double unit = std::max(std::ldexp(1.0, binade - 53), std::numeric_limits<double>::denorm_min());
      // Every start s of a jumped step keeps s + c two spacings below the
      // top, so s + step cannot round up into the next binade.
      const double highest = top - 2.0 * unit;
      const double c = next - V;
      double n = c > 0.0 ? std::min(std::floor((highest - next) / c), std::ceil((VKnee - next) / c)) : 0.0;
      // The estimates may be a step off; the checks are exact.
      while (n > 0.0 && (next + n * c > highest || !(next + (n - 1.0) * c < VKnee))) n -= 1.0;
      V = n > 0.0 ? next + n * c : next;
    } else {
      V = next;
    }
    fromInside = inside;
  }
  return V;
}

// Point k of the walk lies within k * 2^-53 * V_k of k * step (each addition
// errs by at most half a unit of its sum, and the sums grow), so for
// k <= VMax / step + 1 it is off by less than (VMax / step + 1)^2 * 2^-53
// steps at either end of the range; doubled for the error of V_k itself.
// Up to 2^32 steps the bound (VMax / step + 1) * 2^-18 covers it with room.
// Three more rows cover the point k = 0, the count of an interval and the
// rounding of the quotient.
double fewestGridRows(double VKnee, double step, double VMax) {
  const double from = walkedGridStart(VKnee);
  if (!(from <= VMax)) return 0.0;
  const double points = VMax / step + 1.0;
  const double drift = std::max(points * 0x1p-18, points * points * 0x1p-52);
  const double rows = std::floor((VMax - from) / step - drift - 3.0);
  return rows > 0.0 ? rows : 0.0;
}

}  // namespace bjt
