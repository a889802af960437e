// recio/format/editing_state.h: the editing modes of the statement in progress.
//
// The statement owns one and resets it at its start, so no mode leaks into
// the next statement: k and the plus sign come from P, SP, SS and S in the
// template, the other two from the run-time options.
#pragma once

#include <cstdint>

namespace recio {

struct EditingState {
  std::int32_t scaleFactor = 0;  // kP
  bool plusSign = false;         // SP
  bool noLeadZero = false;
  bool hexUppercase = false;
};

// No scale factor, no SP and no -noleadzero: the modes the fast roads of F
// are compiled for.
inline bool hasDefaultModes(const EditingState& state) {
  return state.scaleFactor == 0 && !state.plusSign && !state.noLeadZero;
}

}  // namespace recio
