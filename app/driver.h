// app/driver.h: the whole run, from process start to the final STOP.
#pragma once

namespace bjt {

// Fixes the floating-point precision, settles the parameters (read from the
// parameter file, or the defaults written to a new one along with the usage
// notes), writes the curve table, prints the output admittance and ends in
// STOP. Does not return.
[[noreturn]] void runProgram();

}  // namespace bjt
