// app/parameters.cpp: the record of the run and its defaults.
#include "app/parameters.h"

namespace bjt {

TransistorParameters& parameters() {
  static TransistorParameters record;
  return record;
}

namespace {
// Made on first use, not before main: an allocation that fails before the
// program's new handler is in place would end the process with a signal.
std::string& source() {
  static std::string text = "the built-in defaults";
  return text;
}
}  // namespace

const std::string& parameterSource() { return source(); }
void setParameterSource(std::string_view from) { source().assign(from); }

TransistorParameters defaultParameters() {
  return TransistorParameters{
      .beta = 350.0,
      .Saturation_Resistance = 45.0,
      .Early_Voltage = 100.0,
      .IC0 = 2e-7,
      .IBDelta = 1e-5,
      .NIBase = 6,
      .V_CEDelta = 1.0,
      .V_CEMax = 20.0,
  };
}

void setDefaultParameters() { parameters() = defaultParameters(); }

}  // namespace bjt
