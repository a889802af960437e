// tests/support/in_process_run.cpp: one run of the program on the platform fake.
#include "tests/support/in_process_run.h"

#include <string>

#include "app/driver.h"
#include "app/parameters.h"
#include "recio/errors/termination.h"
#include "recio/format/statements/statement_in_progress.h"

namespace bjt::testing {

namespace {

// The parameter source a process starts with, taken before any run changes it.
const std::string& initialParameterSource() {
  static const std::string source = parameterSource();
  return source;
}
const bool sourceTaken = (initialParameterSource(), true);

}  // namespace

void resetProcessState() {
  (void)sourceTaken;
  recio::detail::resetRecordLayer();

  // A statement cut short by the end of the program leaves its walk, modes
  // and unit behind; only the two buffers may keep their storage.
  recio::detail::StatementInProgress& state = recio::detail::statementInProgress();
  recio::detail::RecordBuffer record = std::move(state.record);
  recio::detail::RecordBuffer field = std::move(state.field);
  state = recio::detail::StatementInProgress{};
  state.record = std::move(record);
  state.field = std::move(field);
  state.record.clear();
  state.field.clear();

  recio::detail::exitHook = recio::detail::defaultExitHook;
  parameters() = TransistorParameters{};
  setParameterSource(initialParameterSource());
}

InProcessRun::InProcessRun() { resetProcessState(); }

InProcessRun::~InProcessRun() { resetProcessState(); }

std::int32_t InProcessRun::run() {
  // A run that ends inside a statement never gives the caller's
  // floating-point mode back.
  const platform::FpMode mode = os.saveFpMode();
  std::int32_t status = DID_NOT_END;
  try {
    runProgram();
  } catch (const fake::ProgramExit& exit) {
    status = exit.status;
  }
  os.restoreFpMode(mode);
  return status;
}

}  // namespace bjt::testing
