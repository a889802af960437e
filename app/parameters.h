// app/parameters.h: the eight numbers of a run, in parameter-file order.
//
// One process-wide record, in SI units (amperes, ohms, volts). The driver fills
// it once, from the defaults or from the parameter file; the model and the
// curve table only read it. Nothing checks the values for sense.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bjt {

struct TransistorParameters {
  double beta = 0;                   // current gain
  double Saturation_Resistance = 0;  // ohms
  double Early_Voltage = 0;          // volts
  double IC0 = 0;                    // amperes, collector leakage current
  double IBDelta = 0;                // amperes, step between base currents
  std::int32_t NIBase = 0;           // the curves are i = 0 .. NIBase
  double V_CEDelta = 0;              // volts, step of the uniform grid
  double V_CEMax = 0;                // volts, upper bound of the grid
};

// The base current of curve i, IBDelta * i (i exact in binary64); the curves
// are i = 0 to NIBase. The table's header shows it in microamperes, times 1e6.
inline double baseCurrent(const TransistorParameters& p, std::size_t curve) {
  return p.IBDelta * static_cast<double>(curve);
}

// The record of the run.
TransistorParameters& parameters();

// Where the record's values came from, for messages: the parameter file's
// name, or "the built-in defaults".
const std::string& parameterSource();
void setParameterSource(std::string_view source);

// The eight defaults: 350, 45 ohms, 100 V, 2e-7 A, 1e-5 A, 6, 1 V, 20 V.
TransistorParameters defaultParameters();
// Stores them, all eight in one step, in the record of the run.
void setDefaultParameters();

}  // namespace bjt
