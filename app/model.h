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

// Collector current in amperes at V_CE volts and IBase amperes.
double collectorCurrent(double V_CE, double IBase, const TransistorParameters& p);
inline double collectorCurrent(double V_CE, double IBase) { return collectorCurrent(V_CE, IBase, parameters()); }

// dIC/dV_CE in siemens at V_CE volts and IBase amperes.
double outputConductance(double V_CE, double IBase, const TransistorParameters& p);
inline double outputConductance(double V_CE, double IBase) { return outputConductance(V_CE, IBase, parameters()); }

}  // namespace bjt
