// tests/support/in_process_run.h: the whole program, run inside the test process.
//
// An InProcessRun installs the platform fake, so the program's files live in
// memory and any platform call can be made to fail, and runs
// bjt::runProgram() to its end, which the fake turns into a ProgramExit. The
// process-wide state a run leaves behind (units, options, terminator bytes,
// the statement in progress, the exit hook, the parameters) is put back as a
// fresh process has it, before and after, so many runs share one process.
// Templates the program keeps parsed stay parsed: they hold no run's state.
#pragma once

#include <cstdint>

#include "tests/support/fake_platform.h"

namespace bjt::testing {

// The state a fresh process starts with.
void resetProcessState();

class InProcessRun {
 public:
  // What run() returns when the program neither exited nor crashed.
  static constexpr std::int32_t DID_NOT_END = -999;

  InProcessRun();
  ~InProcessRun();
  InProcessRun(const InProcessRun&) = delete;
  InProcessRun& operator=(const InProcessRun&) = delete;

  // Runs the program once; its exit status, or DID_NOT_END.
  std::int32_t run();

  fake::FakePlatform os;  // set up files, environment and faults before run()
};

}  // namespace bjt::testing
