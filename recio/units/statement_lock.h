// recio/units/statement_lock.h: one statement of the layer at a time.
//
// Every statement (OPEN, CLOSE, INQUIRE, READ, WRITE, STOP) holds the lock
// from its first call to its last: the unit table, the units' buffers and
// the statement's own buffers have one user at a time among the threads of
// a process. It stands beside the units because what it guards is theirs;
// the statement in progress (recio/format/statement_in_progress.h) takes and
// releases it, and STOP keeps it to the process's end.
#pragma once

namespace recio::detail {

class StatementLock {
 public:
  // Returns once this thread holds the lock.
  void take();
  // Gives the lock back, once after take; nothing when it is not held.
  void release();
  bool held() const { return held_; }

 private:
  bool held_ = false;
};

}  // namespace recio::detail
