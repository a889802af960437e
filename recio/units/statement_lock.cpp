// recio/units/statement_lock.cpp: the statement lock, on the platform's process-wide lock.
#include "recio/units/statement_lock.h"

#include "platform/platform.h"

namespace recio::detail {

void StatementLock::take() {
  platform::current().lockStatements();
  held_ = true;
}

void StatementLock::release() {
  if (!held_) return;
  held_ = false;
  platform::current().unlockStatements();
}

}  // namespace recio::detail
