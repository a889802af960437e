// app/model.h: the transistor model, collector current and output conductance.
//
// A piecewise common-emitter model: the active current (leakage plus the
// amplified base current) or the saturation current (V_CE over the saturation
// resistance), whichever is smaller, times the Early factor. Both functions are
// pure, read the run's TransistorParameters and are binary64 operation by
// operation in the order written; infinities and NaNs flow on, nothing traps.
#pragma once

#include "app/parameters.h"

namespace bjt {

// The terms of the collector current, split by what they depend on: the
// active current on the base current alone, the saturation current and the
// Early factor on the voltage alone. A table of many base currents at one
// voltage computes each term once; every term is the same binary64 operation
// as in collectorCurrent, so the results are the same to the bit.
struct VoltageTerms {
  double saturated;  // V_CE / Saturation_Resistance
  double early;      // 1 + V_CE / Early_Voltage
};

inline double activeCurrent(double IBase, const TransistorParameters& p) { return p.IC0 + (p.beta * IBase); }

inline VoltageTerms voltageTerms(double V_CE, const TransistorParameters& p) {
  return {V_CE / p.Saturation_Resistance, 1.0 + (V_CE / p.Early_Voltage)};
}

// The strict comparison: equality and NaN (unordered) take the active branch.
inline double collectorCurrent(double active, const VoltageTerms& terms) {
  if (active > terms.saturated) return terms.saturated * terms.early;
  return active * terms.early;
}

// Collector current in amperes at V_CE volts and IBase amperes.
double collectorCurrent(double V_CE, double IBase, const TransistorParameters& p);
inline double collectorCurrent(double V_CE, double IBase) { return collectorCurrent(V_CE, IBase, parameters()); }

// dIC/dV_CE in siemens at V_CE volts and IBase amperes.
double outputConductance(double V_CE, double IBase, const TransistorParameters& p);
inline double outputConductance(double V_CE, double IBase) { return outputConductance(V_CE, IBase, parameters()); }

}  // namespace bjt
