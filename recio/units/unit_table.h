// recio/units/unit_table.h: the unit registry, the process-wide table of units.
//
// The one UnitTable owns every connected Unit (in creation order). The
// operations here find a unit by its number (creating the console units on
// first use), connect a number to a file (OPEN, or implicitly), disconnect it
// (CLOSE), answer whether a file exists (INQUIRE) and close everything at the
// end. They return 0 or an error code and never report: the statements built
// on them (recio/format) and the error report (recio/errors) decide what a
// code means for the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "recio/units/process_wide.h"
#include "recio/units/statement_name.h"
#include "recio/units/unit.h"

namespace recio::detail {

// A complete file whose name waits for the others (holdFileNames).
struct HeldName {
  platform::Replacement replacement;
  platform::Handle replaced = platform::INVALID_HANDLE;
  std::int32_t unit = 0;  // the number it was written through, for a report
};

struct UnitTable {
  std::vector<std::unique_ptr<Unit>> units;  // creation order
  // Counts the units that came and went: a Unit* kept from before is still
  // the unit of its number while the count stands.
  std::uint64_t generation = 0;
  // Whether a file closed complete takes its name at once (false) or waits
  // for the others (holdFileNames); the files that wait.
  bool holdingNames = false;
  std::vector<HeldName> heldNames;
};

// The process's one table, made before any code runs (no guard on the way
// to it: every transfer asks for it).
extern RECIO_PROCESS_WIDE UnitTable processUnitTable;
inline UnitTable& unitTable() { return processUnitTable; }

// Finds the unit of a statement. Not found is no error: `unit` is null (a
// READ or WRITE then connects the number implicitly). Console numbers are
// mapped and their units created on first use.
std::int32_t findUnit(std::int32_t number, StatementKind kind, Unit*& unit);

// findUnit, and for a READ or WRITE on an unconnected ordinary number the
// implicit connection.
std::int32_t findOrConnectUnit(std::int32_t number, StatementKind kind, Unit*& unit);

// Connects `number` to its default file name ("fort.N", or "FORnnn.DAT"
// under -vaxnames) as an OPEN would.
std::int32_t connectImplicitly(std::int32_t number, Unit*& unit);

// The name without leading and trailing blanks; BAD_FILE_SPECIFICATION when
// nothing is left.
std::int32_t normalizeFileName(const char* text, std::size_t length, std::string& name);

// The existence probe: `exists` is false only when nothing stands under the
// name (no such file, or no such folder on the way). A file that is there
// but does not open for reading (held by another program, unreadable to this
// user, a link in a circle) exists: the OPEN that follows meets the reason
// and reports it, and nothing is written over the file. A probe that could
// not look (out of handles or memory, an input/output error) says nothing
// about the file and its code is the result, so no statement goes on as if
// a file it could not see were not there.
std::int32_t fileExists(const char* name, bool& exists);

// STATUS= and ACTION= of an OPEN: whether the file must be there (old), must
// not be (isNew), is written anew whatever stands there (replace) or is taken
// as it is found (unknown); whether the unit reads, writes or both.
enum class FileStatus : std::uint8_t { unknown, old, isNew, replace };
struct OpenSpecifiers {
  FileStatus status = FileStatus::unknown;
  bool read = true;
  bool write = true;
};

// The work of OPEN, CLOSE and INQUIRE by file name.
std::int32_t openUnit(std::int32_t number, const char* name, std::size_t length);
// OPEN with STATUS= and ACTION= as well. Refused: a file that must be there
// and is not (NO_SUCH_FILE), one that must not be and is
// (STATUS_NEW_FOR_EXISTING_FILE), a unit connected to the same file under
// other specifiers (OPEN_SPECIFICATIONS_MISMATCH; the connection stays), and
// a unit that only reads a file that is not there (NO_SUCH_FILE: nothing
// would be read, and a file made for it would stand empty). A unit that
// only reads opens its file for reading alone when this user may not write
// it. A file replaced takes the name at the CLOSE, as a file written does,
// even when nothing was written to it.
std::int32_t openUnitWith(std::int32_t number, const char* name, std::size_t length,
                          const OpenSpecifiers& specifiers);
// REWIND: a unit not connected is left alone; a disk file's buffer is
// written out and the unit positioned at the file's start, so that a READ
// reads it from its first record and a WRITE writes it anew from there;
// another unit (the console, a device, a FIFO) is COMMAND_NOT_ALLOWED_FOR_UNIT.
std::int32_t rewindUnit(std::int32_t number);
std::int32_t closeUnit(std::int32_t number);
std::int32_t inquireFileExists(const char* name, std::size_t length, bool& exists);

// Writes out and closes every file unit and empties the table. A replacement
// (a file the run created, or an existing one it wrote) takes its name only
// when `runComplete` (the end of a program that ran well, not of one that
// failed) and all of its buffer was written; otherwise it is removed and the
// file that stood there stays as it was. A buffer that cannot be written does
// not stop the others: every unit is still closed, and the code of the last
// such failure is the result. A failed close is recorded in its unit only.
// The files held back (holdFileNames) take their names last.
std::int32_t closeAllUnits(bool runComplete);

// From now on a file written through a unit does not take its name at its
// CLOSE: it waits, complete and held, until releaseFileNames or the end of a
// program that ran well (closeAllUnits(true)), when all such files take
// their names together, all or none; a program that fails first leaves
// every name as it was. For files that belong together, which the program
// does not open again meanwhile: until then an INQUIRE or OPEN by the name
// finds what stood there.
void holdFileNames();
// The files held back take their names now, all or none. First each name is
// asked whether it can be written over (platform writeRefusal); then they
// take their names, the last closed first, so that the first of the group
// appears only after the others, each file replaced kept aside until the
// last name is taken. A name that cannot be taken puts the ones taken before
// back as they were (a file that was not there is removed again) and removes
// the rest: every name is as before. Files closed later take theirs at their
// CLOSE again. The code of the name that could not be taken, with its unit's
// number in `failedUnit`, or 0.
std::int32_t releaseFileNames(std::int32_t& failedUnit);

// Empties the table without any platform call and forgets the run-time
// options. For tests, which run many programs in one process.
void resetUnitTable();

}  // namespace recio::detail
