// recio/format/statements/file_statements.cpp: OPEN, CLOSE, INQUIRE and REWIND as whole statements.
#include "recio/format/statements/file_statements.h"

#include "recio/format/statements/stop_statement.h"
#include "recio/units/unit_table.h"

namespace recio::detail {

namespace {

// One statement doing `work` under its name: the code it returns is
// reported or handed back.
template <typename Work>
std::int32_t runStatement(StatementKind kind, StatementUnit unit, OnFailure onFailure, Work work) {
  beginStatement(kind, unit);
  const std::int32_t rc = work();
  // Reported before endStatement, because the report takes its name and unit from the statement
  // still in progress. The code goes back to the caller in either case.
  if (rc != 0 && onFailure == OnFailure::report) reportError(rc);
  endStatement();
  return rc;
}

}  // namespace

std::int32_t openStatement(std::int32_t number, std::string_view name, const OpenSpecifiers& specifiers,
                           OnFailure onFailure) {
  return runStatement(StatementKind::open, StatementUnit::ofNumber(number), onFailure, [&] {
    // The buffers come first, so a failed allocation returns before any unit is opened.
    if (std::int32_t rc = allocateStatementBuffers()) return rc;
    if (std::int32_t rc = openUnitWith(number, name.data(), name.size(), specifiers)) return rc;
    // Reached only once the unit is open; a failed OPEN arranges nothing.
    arrangeNormalEnd();
    return 0;
  });
}

std::int32_t closeStatement(std::int32_t number, OnFailure onFailure) {
  return runStatement(StatementKind::close, StatementUnit::ofNumber(number), onFailure,
                      [&] { return closeUnit(number); });
}

std::int32_t rewindStatement(std::int32_t number, OnFailure onFailure) {
  return runStatement(StatementKind::rewind, StatementUnit::ofNumber(number), onFailure,
                      [&] { return rewindUnit(number); });
}

std::int32_t inquireStatement(std::string_view name, bool& exists, OnFailure onFailure) {
  // Cleared before the statement begins, so that a failure found before the answer is set leaves
  // false, not the caller's old value.
  exists = false;
  return runStatement(StatementKind::inquire, StatementUnit{}, onFailure,
                      [&] { return inquireFileExists(name.data(), name.size(), exists); });
}

void holdFileNamesStatement() {
  // Begun without a kind or unit, and outside runStatement, as there is no code to report or hand
  // back.
  beginStatement();
  holdFileNames();
  endStatement();
}

void closeAndReleaseStatement(std::int32_t number) {
  (void)runStatement(StatementKind::close, StatementUnit::ofNumber(number), OnFailure::report, [&] {
    // A failed close returns here, and the held names are not released by this call.
    if (std::int32_t rc = closeUnit(number)) return rc;
    // Starts as the closed unit and may be changed by releaseFileNames: if closing 7 fails on the
    // file of unit 9, the report names 9.
    std::int32_t failedUnit = number;
    const std::int32_t rc = releaseFileNames(failedUnit);
    // The report names the unit whose file could not take its name.
    if (rc != 0) statementInProgress().name.unit = StatementUnit::ofNumber(failedUnit);
    return rc;
  });
}

}  // namespace recio::detail
