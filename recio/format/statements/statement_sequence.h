// recio/format/statements/statement_sequence.h: a run of statements under one floating-point mode.
//
// Every READ and WRITE runs in the statement mode (round to nearest, every
// exception masked, no flush to zero) and puts the caller's mode back at its
// end; reading and setting the processor's mode costs more than a short
// statement itself. A caller that issues many statements and leaves the mode
// alone between them (the curve table, a statement per row) holds a
// StatementSequence for their run: when its mode already is the statement
// mode, the statements its thread issues inside neither save, set nor
// restore it. When it is not, each statement sets and restores the mode
// itself, and so does every statement of another thread (the mode is each
// thread's own).
//
// Inside a sequence the exception flags a statement raises stay raised (no
// exception traps, all being masked): only the mode is the caller's.
#pragma once

namespace recio {

class StatementSequence {
 public:
  StatementSequence();
  ~StatementSequence();
  StatementSequence(const StatementSequence&) = delete;
  StatementSequence& operator=(const StatementSequence&) = delete;

 private:
  bool held_ = false;
};

}  // namespace recio
