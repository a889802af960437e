// app/refusal.h: a run refused before it writes, in the manner of an error report.
//
// A refusal is three lines: what was refused, the values or names and why,
// and what was left unwritten. The run writes them to standard error as a
// report's lines ("? " in front) and ends with status -1; bjt_vi --check
// prints the same three texts to say what a run would do.
#pragma once

#include <string>

namespace bjt {

struct Refusal {
  std::string heading;  // "Parameter refused:", "Table refused:", ...
  std::string reason;   // the values or names, where they came from, and why
  std::string outcome;  // what was not written
};

// The three lines on standard error, then the end of the program with -1.
[[noreturn]] void refuseRun(const Refusal& refusal);

}  // namespace bjt
