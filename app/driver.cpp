// app/driver.cpp: the statements of a run, in their order.
#include "app/driver.h"

#include "app/model.h"
#include "app/parameters.h"
#include "platform/platform.h"

namespace bjt {

void runProgram() {
  platform::current().setDoublePrecision();
  setDefaultParameters();

  // The output admittance at V_CE = 10 V and IC = 1 mA, in micromhos.
  const double IBase = 0.001 / parameters().beta;
  const double conductance = outputConductance(10.0, IBase);
  const double admittance = conductance * 1.0e6;
  (void)admittance;

  platform::endProcess(0);
}

}  // namespace bjt
