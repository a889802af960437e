// recio/errors/statement_in_progress.cpp: the statement lock and the statement's name.
#include "recio/errors/statement_in_progress.h"

#include "platform/platform.h"
#include "recio/units/runtime_options.h"

namespace recio {

StatementInProgress& statementInProgress() {
  static StatementInProgress statement;
  return statement;
}

void beginStatement() {
  platform::current().lockStatements();
  statementInProgress().locked = true;
}

void startStatement(StatementKind kind, StatementUnit unit) {
  beginStatement();
  StatementInProgress& statement = statementInProgress();
  statement.kind = kind;
  statement.unit = unit;
  loadRuntimeOptions();
}

void endStatement() {
  // The statement's name stays until the next one names its own: a failure
  // between statements (memory that runs out in the program's own code) is
  // reported with the statement before it, so that no report lacks its line.
  StatementInProgress& statement = statementInProgress();
  if (statement.locked) {
    statement.locked = false;
    platform::current().unlockStatements();
  }
}

void resetStatementInProgress() { statementInProgress() = StatementInProgress{}; }

}  // namespace recio
