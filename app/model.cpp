// app/model.cpp: the two regions of the model and their common comparison.
#include "app/model.h"

namespace bjt {

// Both functions choose the region by the same strict comparison, so they
// always agree: equality and NaN (unordered) take the active branch.
double collectorCurrent(double V_CE, double IBase, const TransistorParameters& p) {
  return collectorCurrent(activeCurrent(IBase, p), voltageTerms(V_CE, p));
}

double outputConductance(double V_CE, double IBase, const TransistorParameters& p) {
  const double active = activeCurrent(IBase, p);
  const double saturated = voltageTerms(V_CE, p).saturated;
  if (active > saturated) return (1.0 + ((V_CE * 2.0) / p.Early_Voltage)) / p.Saturation_Resistance;
  return active / p.Early_Voltage;
}

}  // namespace bjt
