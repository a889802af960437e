// app/parameters.cpp: the record of the run and its defaults.
#include "app/parameters.h"

namespace bjt {

TransistorParameters& parameters() {
  static TransistorParameters record;
  return record;
}

namespace {
std::string source = "the built-in defaults";
}

const std::string& parameterSource() { return source; }
void setParameterSource(std::string_view from) { source.assign(from); }

void setDefaultParameters() {
  parameters() = TransistorParameters{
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

}  // namespace bjt
