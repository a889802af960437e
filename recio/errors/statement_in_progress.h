// recio/errors/statement_in_progress.h: the statement that runs, as a report names it.
//
// Every statement of the record I/O layer (OPEN, CLOSE, INQUIRE, READ, WRITE,
// STOP) runs under the one statement lock, from its first call to its last.
// While it runs, the layer knows its kind and the unit it names, because an
// error report ends with a line like "? WRITE(UNIT=11,...". The report owns
// this record; the statements above fill it in at their start, and it keeps
// naming the last statement until the next one begins.
#pragma once

#include <cstdint>

#include "recio/units/statement_kind.h"
#include "recio/units/unit.h"

namespace recio {

// The unit a statement names, as its error report shows it.
struct StatementUnit {
  enum class Form : std::uint8_t {
    none,         // the statement names no unit (INQUIRE by file name)
    number,       // a unit number, shown in decimal
    defaultUnit,  // unit *, shown as "*"
    internal,     // an internal file, shown as "INTERNAL"
  };
  Form form = Form::none;
  std::int32_t number = 0;

  static StatementUnit ofNumber(std::int32_t n) {
    return n == DEFAULT_UNIT ? StatementUnit{Form::defaultUnit, n} : StatementUnit{Form::number, n};
  }
  static StatementUnit internalFile() { return StatementUnit{Form::internal, 0}; }
};

struct StatementInProgress {
  StatementKind kind = StatementKind::none;
  StatementUnit unit;
  bool locked = false;     // this process holds the statement lock
  bool reporting = false;  // an error report has begun: the process is ending
};

StatementInProgress& statementInProgress();

// Takes the statement lock: the start of STOP.
void beginStatement();
// beginStatement, then names the statement and loads the run-time options:
// the start of OPEN, CLOSE, INQUIRE, READ and WRITE.
void startStatement(StatementKind kind, StatementUnit unit);
// Releases the lock, once; the statement's name stays for a report between
// statements. An error report never gets here: the process ends inside the
// statement.
void endStatement();

// Forgets the statement, its lock and any report. For tests, which run many
// programs in one process.
void resetStatementInProgress();

}  // namespace recio
