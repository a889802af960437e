// recio/format/editing/editing_state.h: the editing modes of the statement in progress.
//
// The statement owns one and resets it at its start, so no mode leaks into
// the next statement: k and the plus sign come from P, SP, SS and S in the
// template, the other two from the run-time options.
#pragma once

#include <cstdint>

namespace recio::detail {

struct EditingState {
  std::int32_t scaleFactor = 0;  // kP
  bool plusSign = false;         // SP
  bool noLeadZero = false;
  bool hexUppercase = false;
};

}  // namespace recio::detail
