// recio/units/unit_table.h: the process-wide table of units and the statement
// in progress.
//
// The one UnitTable owns every connected Unit (in creation order), knows the
// statement that runs and the unit it names (for error reports), and holds the
// run-time options. Every statement runs under the platform's statement lock.
//
// Two levels of operations: the inner ones (findUnit, openUnit, closeUnit,
// inquireFileExists, ...) return 0 or an error code and are what the statement
// code builds on; the statements (openStatement, closeStatement,
// inquireStatement) take the lock, name themselves, and hand any code to
// reportError, which ends the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "recio/units/runtime_options.h"
#include "recio/units/unit.h"

namespace recio {

// Numbered as the error report names them.
enum class StatementKind : std::int8_t {
  none = -1,
  rewind = 0,
  backspace = 1,
  open = 2,
  close = 3,
  inquire = 4,
  read = 5,
  write = 6,
  endfile = 7,
};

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

// Where the error report is: it starts once and may be entered a second time
// only while it closes the units (a buffer that cannot be written).
enum class ReportStage : std::uint8_t { none, closingUnits, writing };

// The pseudo unit of internal-file transfers, set up by each such statement.
inline Unit internalPseudoUnit() {
  Unit unit;
  unit.flags = Unit::internalFile | Unit::canRead | Unit::canWrite | Unit::padRecords;
  return unit;
}

struct UnitTable {
  std::vector<std::unique_ptr<Unit>> units;  // creation order
  Unit* currentUnit = nullptr;
  Unit internalUnit = internalPseudoUnit();
  StatementKind statementKind = StatementKind::none;
  StatementUnit statementUnit;
  bool optionsLoaded = false;
  bool closingAll = false;
  ReportStage reportStage = ReportStage::none;
  RuntimeOptions options;
};

UnitTable& unitTable();

// What the statement layer, which owns the record buffers and any template
// parsed at run time, lets this layer do at the moments that need it. A null
// hook does nothing; a hook may run twice when a report starts a second one.
struct StatementHooks {
  std::int32_t (*allocateBuffers)() = nullptr;  // OPEN makes sure the record buffers exist
  void (*freeBuffers)() = nullptr;              // closeAllUnits releases them
  void (*releaseWorkSpace)() = nullptr;         // an error report drops a template parsed at run time
};
StatementHooks& statementHooks();

// Takes the statement lock; endStatement clears the statement's kind and unit
// and releases it. An error report never releases it.
void beginStatement();
void endStatement();
// beginStatement, then names the statement and loads the run-time options:
// the start of OPEN, CLOSE, INQUIRE, READ and WRITE.
void startStatement(StatementKind kind, StatementUnit unit);

// --- Inner operations: 0 or an error code. ---

// Finds the unit of a statement. Not found is no error: `unit` is null (a
// READ or WRITE then connects the number implicitly). Console numbers are
// mapped and their units created on first use.
std::int32_t findUnit(std::int32_t number, StatementKind kind, Unit*& unit);

// findUnit, and for a READ or WRITE on an unconnected ordinary number the
// implicit connection; `directAccess` refuses that with 10031.
std::int32_t findOrConnectUnit(std::int32_t number, StatementKind kind, bool directAccess, Unit*& unit);

// Connects `number` to its default file name ("fort.N", or "FORnnn.DAT"
// under -vaxnames) as an OPEN would.
std::int32_t connectImplicitly(std::int32_t number, Unit*& unit);

// The name without leading and trailing blanks; 10014 when nothing is left.
std::int32_t normalizeFileName(const char* text, std::size_t length, std::string& name);

// The existence probe: `exists` is true when the file can be opened for
// reading. A file that is missing or refuses reading is absent; any other
// failure of the probe says nothing about the file and is the result, so no
// statement goes on as if a file it could not see were not there.
std::int32_t fileExists(const char* name, bool& exists);

std::int32_t openUnit(std::int32_t number, const char* name, std::size_t length);
std::int32_t closeUnit(std::int32_t number);
std::int32_t inquireFileExists(const char* name, std::size_t length, bool& exists);

// Writes out and closes every file unit and empties the table. A buffer that
// cannot be written is reported at once (reportError); a failed close is
// recorded in the unit only.
void closeAllUnits();

// --- Statements: report any failure and end the program. ---

void openStatement(std::int32_t number, const char* name, std::size_t length);
void closeStatement(std::int32_t number);
// EXIST as the statement stores it: 1 or 0.
std::int32_t inquireStatement(const char* name, std::size_t length);

// Empties the table without any platform call, forgets the options and the
// statement in progress. For tests, which run many programs in one process.
void resetUnitTable();

}  // namespace recio
