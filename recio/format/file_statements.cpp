// recio/format/file_statements.cpp: OPEN, CLOSE and INQUIRE as whole statements.
#include "recio/format/file_statements.h"

#include "recio/errors/report.h"
#include "recio/errors/statement_in_progress.h"
#include "recio/format/statement_state.h"
#include "recio/units/unit_table.h"

namespace recio {

void openStatement(std::int32_t number, const char* name, std::size_t length) {
  startStatement(StatementKind::open, StatementUnit::ofNumber(number));
  if (std::int32_t rc = allocateStatementBuffers()) reportError(rc);
  if (std::int32_t rc = openUnit(number, name, length)) reportError(rc);
  endStatement();
}

void closeStatement(std::int32_t number) {
  startStatement(StatementKind::close, StatementUnit::ofNumber(number));
  if (std::int32_t rc = closeUnit(number)) reportError(rc);
  endStatement();
}

std::int32_t inquireStatement(const char* name, std::size_t length) {
  startStatement(StatementKind::inquire, StatementUnit{});
  bool exists = false;
  if (std::int32_t rc = inquireFileExists(name, length, exists)) reportError(rc);
  endStatement();
  return exists ? 1 : 0;
}

void holdFileNamesStatement() {
  beginStatement();
  holdFileNames();
  endStatement();
}

void closeAndReleaseStatement(std::int32_t number) {
  startStatement(StatementKind::close, StatementUnit::ofNumber(number));
  if (std::int32_t rc = closeUnit(number)) reportError(rc);
  if (std::int32_t rc = releaseFileNames()) reportError(rc);
  endStatement();
}

}  // namespace recio
