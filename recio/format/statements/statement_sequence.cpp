// recio/format/statements/statement_sequence.cpp: a sequence holds the statement mode for its statements.
#include "recio/format/statements/statement_sequence.h"

#include "platform/platform.h"
#include "recio/format/statements/statement_in_progress.h"

namespace recio {

StatementSequence::StatementSequence() {
  platform::Platform& os = platform::current();
  const platform::FpMode caller = os.enterStatementFpMode();
  // Setting the statement mode changed nothing: the caller's mode is it.
  held_ = os.saveFpMode().sse == caller.sse;
  if (held_) {
    ++detail::fpModeHeld;
  } else {
    os.restoreFpMode(caller);
  }
}

StatementSequence::~StatementSequence() {
  // A test may have forgotten the layer (resetRecordLayer) while a
  // sequence was open.
  if (held_ && detail::fpModeHeld > 0) --detail::fpModeHeld;
}

}  // namespace recio
