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
  StatementInProgress& statement = statementInProgress();
  statement.kind = StatementKind::none;
  statement.unit = StatementUnit{};
  if (statement.locked) {
    statement.locked = false;
    platform::current().unlockStatements();
  }
}

void resetStatementInProgress() { statementInProgress() = StatementInProgress{}; }

}  // namespace recio
