// recio/format/file_statements.cpp: OPEN, CLOSE and INQUIRE as whole statements.
#include "recio/format/statement_in_progress.h"
#include "recio/recio.h"
#include "recio/units/unit_table.h"

namespace recio {

namespace {

using detail::beginStatement;
using detail::endStatement;
using detail::StatementKind;
using detail::StatementUnit;

// One statement doing `work` under its name: the code it returns is
// reported (`reporting`) or handed back.
template <typename Work>
std::int32_t runStatement(StatementKind kind, StatementUnit unit, bool reporting, Work work) {
  // From here to endStatement the statement is in progress, and a report made in between takes its
  // kind and unit from it.
  beginStatement(kind, unit);
  const std::int32_t rc = work();
  // This has to come before endStatement, while the statement's name still stands.
  if (rc != 0 && reporting) detail::reportError(rc);
  endStatement();
  return rc;
}

std::int32_t open(std::int32_t number, std::string_view name, bool reporting) {
  return runStatement(StatementKind::open, StatementUnit::ofNumber(number), reporting, [&] {
    // Without buffers the statement fails before openUnit is called, so no unit is connected for
    // it.
    if (std::int32_t rc = detail::allocateStatementBuffers()) return rc;
    return detail::openUnit(number, name.data(), name.size());
  });
}

std::int32_t close(std::int32_t number, bool reporting) {
  return runStatement(StatementKind::close, StatementUnit::ofNumber(number), reporting,
                      [&] { return detail::closeUnit(number); });
}

std::int32_t inquire(std::string_view name, bool& exists, bool reporting) {
  // The caller's flag has a value even if the work fails before setting it.
  exists = false;
  return runStatement(StatementKind::inquire, StatementUnit{}, reporting,
                      [&] { return detail::inquireFileExists(name.data(), name.size(), exists); });
}

}  // namespace

// The code can be dropped because runStatement has already reported it; executeOpen hands the same
// code back unreported.
void openStatement(std::int32_t number, std::string_view name) { (void)open(number, name, true); }
std::int32_t executeOpen(std::int32_t number, std::string_view name) { return open(number, name, false); }

void closeStatement(std::int32_t number) { (void)close(number, true); }
std::int32_t executeClose(std::int32_t number) { return close(number, false); }

std::int32_t inquireStatement(std::string_view name) {
  bool exists = false;
  (void)inquire(name, exists, true);
  return exists ? 1 : 0;
}
std::int32_t executeInquire(std::string_view name, bool& exists) { return inquire(name, exists, false); }

void holdFileNamesStatement() {
  // No kind or unit is given, and no code is taken from holdFileNames to report.
  beginStatement();
  detail::holdFileNames();
  endStatement();
}

void closeAndReleaseStatement(std::int32_t number) {
  (void)runStatement(StatementKind::close, StatementUnit::ofNumber(number), true, [&] {
    // A failed close returns before the release, so this statement then gives no held file its
    // name.
    if (std::int32_t rc = detail::closeUnit(number)) return rc;
    // Starts as this CLOSE's own unit, which the report names unless releaseFileNames puts another
    // here: closing 12 when unit 11's file fails reports 11.
    std::int32_t failedUnit = number;
    const std::int32_t rc = detail::releaseFileNames(failedUnit);
    // The report names the unit whose file could not take its name.
    if (rc != 0) detail::statementInProgress().name.unit = StatementUnit::ofNumber(failedUnit);
    return rc;
  });
}

}  // namespace recio
