// recio/units/unit_table.cpp: lookup, connection and disconnection of units.
#include "recio/units/unit_table.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <new>

#include "recio/units/error_codes.h"
#include "recio/units/option_reading.h"
#include "recio/units/record_transport.h"
#include "recio/units/runtime_options.h"

namespace recio::detail {

namespace {

constexpr char BLANK = ' ';

Unit* lookUp(UnitTable& table, std::int32_t number) {
  for (const auto& unit : table.units) {
    if (unit->number == number) return unit.get();
  }
  return nullptr;
}

// Appends a zeroed unit; BUFFER_ALLOCATION_FAILED when there is no memory
// for it.
std::int32_t appendUnit(UnitTable& table, Unit*& unit) {
  std::unique_ptr<Unit> made(new (std::nothrow) Unit);
  if (!made) return BUFFER_ALLOCATION_FAILED;
  try {
    table.units.push_back(std::move(made));
    ++table.generation;
  } catch (const std::bad_alloc&) {
    return BUFFER_ALLOCATION_FAILED;
  }
  unit = table.units.back().get();
  return 0;
}

void removeUnit(UnitTable& table, Unit* unit) {
  ++table.generation;
  auto it = std::find_if(table.units.begin(), table.units.end(),
                         [unit](const std::unique_ptr<Unit>& held) { return held.get() == unit; });
  if (it != table.units.end()) table.units.erase(it);
}

std::int32_t allocateBuffer(Unit& unit) {
  unit.buffer.reset(new (std::nothrow) char[static_cast<std::size_t>(unit.bufferSize)]);
  return unit.buffer ? 0 : BUFFER_ALLOCATION_FAILED;
}

std::int32_t createConsoleUnit(UnitTable& table, std::int32_t number) {
  Unit* unit = nullptr;
  if (std::int32_t rc = appendUnit(table, unit)) return rc;
  unit->number = number;
  unit->bufferSize = CONSOLE_BUFFER_SIZE;
  unit->tabSize = readTabSize();
  unit->flags = Unit::consoleUnit | Unit::unbuffered | Unit::padRecords;
  switch (number) {
    case STDIN_UNIT:
      unit->set(Unit::canRead);
      unit->stream = platform::StandardStream::input;
      break;
    case STDOUT_UNIT:
      unit->set(Unit::canWrite);
      unit->stream = platform::StandardStream::output;
      break;
    default:
      unit->set(Unit::canWrite);
      unit->stream = platform::StandardStream::error;
      break;
  }
  if (runtimeOptions().defaultCarriage) unit->set(Unit::carriageControl);
  if (std::int32_t rc = allocateBuffer(*unit)) {
    removeUnit(table, unit);
    return rc;
  }
  return 0;
}

// The console number a statement's unit stands for, or 0 when it is an
// ordinary number.
std::int32_t consoleNumber(std::int32_t number, StatementKind kind) {
  const std::int32_t defaultConsole = kind == StatementKind::read ? STDIN_UNIT : STDOUT_UNIT;
  switch (number) {
    case DEFAULT_UNIT: return defaultConsole;
    case 0: return STDERR_UNIT;
    case 5: return STDIN_UNIT;
    case 6: return STDOUT_UNIT;
    case 9: return runtimeOptions().noUnit9 ? 0 : defaultConsole;
    default: return 0;
  }
}

// The probe failures that say nothing stands under the name: no such file,
// or no such folder on the way to it. Every other failure of the probe is a
// file that is there but would not open for reading (another program holds
// it, this user may not read it, a link leads round in a circle): taken for
// a missing one, it would send an INQUIRE's caller to write a new file over
// the old one, and make an OPEN create the file anew, emptied.
bool meansAbsent(std::int32_t code) { return code == platform::FILE_NOT_FOUND || code == platform::PATH_NOT_FOUND; }

// The probe failures of a process that could not look at all (out of
// handles or memory, an input/output error): they leave the question open,
// and are the statement's failure. The errno codes are POSIX's, the small
// numbers Windows' own (too many open files, not enough memory, out of
// memory); neither platform gives the other's.
bool leavesQuestionOpen(std::int32_t code) {
  switch (code) {
    case platform::ERRNO_CODE_BASE + EMFILE:
    case platform::ERRNO_CODE_BASE + ENFILE:
    case platform::ERRNO_CODE_BASE + ENOMEM:
    case platform::ERRNO_CODE_BASE + EIO:
    case 4:
    case 8:
    case 14: return true;
    default: return false;
  }
}

// What STATUS= and ACTION= refuse of a file that is there, or is not; 0
// when they refuse nothing.
std::int32_t statusRefusal(const OpenSpecifiers& specifiers, bool existing) {
  switch (specifiers.status) {
    case FileStatus::old: return existing ? 0 : NO_SUCH_FILE;
    case FileStatus::isNew: return existing ? STATUS_NEW_FOR_EXISTING_FILE : 0;
    case FileStatus::replace: return 0;
    case FileStatus::unknown: break;
  }
  // A unit that only reads would read nothing from a file made for it.
  return existing || specifiers.write ? 0 : NO_SUCH_FILE;
}

// An existing file opened as it is, for reading and writing and held; one
// the unit only reads and this user may not write, for reading alone.
platform::Handle openExisting(const std::string& name, const OpenSpecifiers& specifiers) {
  platform::Platform& os = platform::current();
  const platform::Handle handle = os.openFile(name.c_str(), platform::OpenMode::existing);
  if (handle != platform::INVALID_HANDLE || specifiers.write || os.lastError() != platform::ACCESS_DENIED) {
    return handle;
  }
  return os.openFile(name.c_str(), platform::OpenMode::probe);
}

// The connection of a unit that has its number, its flags and its file name,
// for OPEN and the implicit connection alike: open or create the file, note
// its kind, make the buffer. The unit is removed again on failure.
std::int32_t connectFile(UnitTable& table, Unit* unit, const OpenSpecifiers& specifiers = {}) {
  platform::Platform& os = platform::current();
  bool existing = false;
  std::int32_t refusal = fileExists(unit->fileName.c_str(), existing);
  if (refusal == 0) refusal = statusRefusal(specifiers, existing);
  if (refusal != 0) {
    removeUnit(table, unit);
    return refusal;
  }
  unit->bufferSize = FILE_BUFFER_SIZE;
  // An existing file is opened as it is (for reading, and held); what is
  // written goes to its replacement from the first buffer write on. A new
  // file, and one replaced, is written under a hidden name until it is
  // complete.
  if (existing && specifiers.status != FileStatus::replace) {
    unit->handle = openExisting(unit->fileName, specifiers);
  } else {
    unit->handle = os.createReplacement(unit->fileName.c_str(), unit->replacement) ? unit->replacement.handle
                                                                                    : platform::INVALID_HANDLE;
  }
  if (unit->handle == platform::INVALID_HANDLE) {
    unit->lastError = os.lastError();
  } else {
    unit->lastError = 0;
    unit->tabSize = readTabSize();
    const platform::FileKind kind = os.fileKind(unit->handle);
    if (kind == platform::FileKind::unknown) {
      // Without its kind the unit could neither buffer nor cut the file
      // rightly: an older, longer file would keep its tail.
      const std::int32_t code = os.lastError();
      (void)unit->closeHandle(false);
      removeUnit(table, unit);
      return code;
    }
    if (kind == platform::FileKind::disk) {
      unit->kindFlags |= Unit::diskFile;
    } else {
      unit->set(Unit::unbuffered);
    }
    unit->baseOffset = 0;
    if (kind != platform::FileKind::character) unit->set(Unit::truncatePending);
  }
  if (unit->lastError != 0) {
    std::int32_t code = unit->lastError;
    removeUnit(table, unit);
    return code;
  }
  if (std::int32_t rc = allocateBuffer(*unit)) {
    (void)unit->closeHandle(false);
    removeUnit(table, unit);
    return rc;
  }
  return 0;
}

// Keeps a complete replacement, still open and held, for the end of the
// run; the unit lets go of it.
std::int32_t holdForStop(UnitTable& table, Unit& unit) {
  try {
    table.heldNames.push_back(HeldName{unit.replacement, unit.replaced, unit.number});
  } catch (const std::bad_alloc&) {
    (void)unit.closeHandle(false);
    return BUFFER_ALLOCATION_FAILED;
  }
  unit.replacement = platform::Replacement{};
  unit.replaced = unit.handle = platform::INVALID_HANDLE;
  return 0;
}

// The held files from `first` on (in the order they take their names) are
// removed; what stood under their names stays.
void discardHeld(std::vector<HeldName>::reverse_iterator first, std::vector<HeldName>::reverse_iterator last) {
  for (auto it = first; it != last; ++it) (void)endReplacement(it->replacement, it->replaced, false);
}

// The files held back take their names when `take`, all or none (see
// releaseFileNames); otherwise they are removed. The last closed goes
// first: the first of a group is the one a later run looks for, and it
// appears only when the others did. The code of the name that failed, its
// unit in `failedUnit`, or 0.
std::int32_t endHeldNames(UnitTable& table, bool take, std::int32_t& failedUnit) {
  platform::Platform& os = platform::current();
  std::vector<HeldName>& held = table.heldNames;
  std::int32_t failure = 0;
  if (!take) {
    discardHeld(held.rbegin(), held.rend());
  } else {
    // Before any name is taken: each can be written over as things stand.
    for (auto it = held.rbegin(); it != held.rend() && failure == 0; ++it) {
      failure = os.writeRefusal(it->replacement.target.c_str(), true);
      if (failure != 0) failedUnit = it->unit;
    }
    if (failure != 0) discardHeld(held.rbegin(), held.rend());
    for (auto it = held.rbegin(); it != held.rend() && failure == 0; ++it) {
      // A file the commit replaces is kept aside while another name is still
      // to be taken; the last needs no such copy, its commit taking its
      // name or leaving it as it was.
      it->replacement.keepReplaced = it + 1 != held.rend();
      if (endReplacement(it->replacement, it->replaced, true)) continue;
      failure = os.lastError();
      failedUnit = it->unit;
      // The names taken before go back to what they were, the latest first.
      for (auto back = it.base(); back != held.end(); ++back) {
        (void)os.endKeptReplacement(back->replacement, true);
      }
      discardHeld(it + 1, held.rend());
    }
    if (failure == 0) {
      // Every name is taken: the files kept aside go. One that stays is only
      // in the way (a later run that writes that name removes it as stale).
      for (std::size_t i = 1; i < held.size(); ++i) (void)os.endKeptReplacement(held[i].replacement, false);
    }
  }
  held.clear();
  return failure;
}

// CLOSE of one unit: the buffer written out, the handle closed, the unit
// removed. The first failure is the result; the
// unit is gone whatever happened.
std::int32_t disconnect(UnitTable& table, Unit* unit) {
  std::int32_t code = 0;
  if (unit->has(Unit::bufferDirty)) code = writeUnitBuffer(*unit);
  if (!unit->has(Unit::consoleUnit)) {
    platform::Platform& os = platform::current();
    const bool complete = code == 0;
    if (complete && table.holdingNames && unit->replacementHidden()) {
      // Complete, but its name waits for the end of the run.
      if (std::int32_t rc = holdForStop(table, *unit)) code = rc;
    } else if (!unit->closeHandle(complete)) {
      // A replacement takes its name only when all of it was written.
      unit->lastError = os.lastError();
    }
  }
  if (code == 0) code = unit->lastError;
  removeUnit(table, unit);
  return code;
}

// An OPEN of the file a unit is connected to keeps the connection as it is:
// it may say the file is there, and must ask for what the unit does.
bool sameSpecifiers(const Unit& unit, const OpenSpecifiers& specifiers) {
  const bool status = specifiers.status == FileStatus::unknown || specifiers.status == FileStatus::old;
  return status && specifiers.read == unit.has(Unit::canRead) && specifiers.write == unit.has(Unit::canWrite);
}

std::string_view trimmed(const char* text, std::size_t length) {
  std::string_view name(text, length);
  std::size_t first = name.find_first_not_of(BLANK);
  if (first == std::string_view::npos) return {};
  std::size_t last = name.find_last_not_of(BLANK);
  return name.substr(first, last - first + 1);
}

}  // namespace

RECIO_PROCESS_WIDE UnitTable processUnitTable;

std::int32_t findUnit(std::int32_t number, StatementKind kind, Unit*& unit) {
  UnitTable& table = unitTable();
  unit = nullptr;
  const bool transfer = kind == StatementKind::read || kind == StatementKind::write;
  if (number < DEFAULT_UNIT || (number == DEFAULT_UNIT && !transfer)) return ILLEGAL_UNIT;
  // A number a program has connected to a file means that file, console
  // numbers included.
  unit = lookUp(table, number);
  if (unit == nullptr && kind != StatementKind::open && kind != StatementKind::close &&
      kind != StatementKind::inquire) {
    const std::int32_t console = consoleNumber(number, kind);
    if (console != 0) {
      unit = lookUp(table, console);
      if (unit == nullptr) {
        // Standard input and output come into being together, input first.
        if (console == STDERR_UNIT) {
          if (std::int32_t rc = createConsoleUnit(table, STDERR_UNIT)) return rc;
        } else {
          for (std::int32_t pair : {STDIN_UNIT, STDOUT_UNIT}) {
            if (lookUp(table, pair) != nullptr) continue;
            if (std::int32_t rc = createConsoleUnit(table, pair)) return rc;
          }
        }
        unit = lookUp(table, console);
      }
    }
  }
  return 0;
}

std::int32_t connectImplicitly(std::int32_t number, Unit*& unit) {
  UnitTable& table = unitTable();
  unit = nullptr;
  // The default name of the unit's file.
  char name[32];
  char* end = name + sizeof name;
  char* at = name;
  if (runtimeOptions().vaxNames) {
    at = std::copy_n("FOR", 3, at);
    char digits[12];
    auto [last, ignored] = std::to_chars(digits, digits + sizeof digits, number);
    (void)ignored;
    for (std::ptrdiff_t pad = 3 - (last - digits); pad > 0; --pad) *at++ = '0';
    at = std::copy(digits, last, at);
    at = std::copy_n(".DAT", 4, at);
  } else {
    at = std::copy_n("fort.", 5, at);
    at = std::to_chars(at, end, number).ptr;
  }
  Unit* made = nullptr;
  if (std::int32_t rc = appendUnit(table, made)) return rc;
  made->number = number;
  made->flags = Unit::canRead | Unit::canWrite | Unit::padRecords;
  try {
    made->fileName.assign(name, at);
  } catch (const std::bad_alloc&) {
    removeUnit(table, made);
    return BUFFER_ALLOCATION_FAILED;
  }
  if (std::int32_t rc = connectFile(table, made)) return rc;
  unit = made;
  return 0;
}

std::int32_t findOrConnectUnit(std::int32_t number, StatementKind kind, Unit*& unit) {
  if (std::int32_t rc = findUnit(number, kind, unit)) return rc;
  if (unit != nullptr || (kind != StatementKind::read && kind != StatementKind::write)) return 0;
  return connectImplicitly(number, unit);
}

std::int32_t normalizeFileName(const char* text, std::size_t length, std::string& name) {
  std::string_view kept = trimmed(text, length);
  if (kept.empty()) return BAD_FILE_SPECIFICATION;
  try {
    name.assign(kept);
  } catch (const std::bad_alloc&) {
    return BUFFER_ALLOCATION_FAILED;
  }
  return 0;
}

std::int32_t fileExists(const char* name, bool& exists) {
  platform::Platform& os = platform::current();
  exists = false;
  platform::Handle probe = os.openFile(name, platform::OpenMode::probe);
  if (probe == platform::INVALID_HANDLE) {
    const std::int32_t code = os.lastError();
    if (leavesQuestionOpen(code)) return code;
    exists = !meansAbsent(code);
    return 0;
  }
  (void)os.closeFile(probe);
  exists = true;
  return 0;
}

std::int32_t openUnit(std::int32_t number, const char* text, std::size_t length) {
  return openUnitWith(number, text, length, OpenSpecifiers{});
}

std::int32_t openUnitWith(std::int32_t number, const char* text, std::size_t length,
                          const OpenSpecifiers& specifiers) {
  UnitTable& table = unitTable();
  std::string name;
  if (std::int32_t rc = normalizeFileName(text, length, name)) return rc;
  Unit* unit = nullptr;
  if (std::int32_t rc = findUnit(number, StatementKind::open, unit)) return rc;
  if (unit != nullptr) {
    if (unit->fileName == name) return sameSpecifiers(*unit, specifiers) ? 0 : OPEN_SPECIFICATIONS_MISMATCH;
    // Another file on the same number: the old connection ends as by CLOSE.
    if (std::int32_t rc = disconnect(table, unit)) return rc;
  }
  if (std::int32_t rc = appendUnit(table, unit)) return rc;
  unit->number = number;
  unit->flags = Unit::padRecords | (specifiers.read ? Unit::canRead : 0u) | (specifiers.write ? Unit::canWrite : 0u);
  unit->fileName = std::move(name);
  return connectFile(table, unit, specifiers);
}

std::int32_t rewindUnit(std::int32_t number) {
  Unit* unit = nullptr;
  if (std::int32_t rc = findUnit(number, StatementKind::rewind, unit)) return rc;
  if (unit == nullptr) return 0;
  if (unit->has(Unit::consoleUnit) || !unit->isDiskFile()) return COMMAND_NOT_ALLOWED_FOR_UNIT;
  return rewindFile(*unit);
}

std::int32_t closeUnit(std::int32_t number) {
  UnitTable& table = unitTable();
  Unit* unit = nullptr;
  if (std::int32_t rc = findUnit(number, StatementKind::close, unit)) return rc;
  if (unit == nullptr) return 0;
  return disconnect(table, unit);
}

std::int32_t inquireFileExists(const char* text, std::size_t length, bool& exists) {
  exists = false;
  std::string name;
  if (std::int32_t rc = normalizeFileName(text, length, name)) return rc;
  // A connected file exists without asking the disk; names compare byte for
  // byte, so case matters.
  for (const auto& unit : unitTable().units) {
    if (!unit->has(Unit::consoleUnit) && unit->fileName == name) {
      exists = true;
      return 0;
    }
  }
  return fileExists(name.c_str(), exists);
}

std::int32_t closeAllUnits(bool runComplete) {
  UnitTable& table = unitTable();
  platform::Platform& os = platform::current();
  std::int32_t failure = 0;
  for (const auto& held : table.units) {
    Unit& unit = *held;
    if (unit.has(Unit::consoleUnit)) continue;
    // A file the run created takes its name only when all of it was
    // written: not after a failed run, nor when its last buffer is lost.
    // A file rewritten as it is (a device, a FIFO) gets what was written
    // even after a failure; a replacement then is given up unwritten.
    bool complete = runComplete;
    if (unit.has(Unit::bufferDirty) && (complete || !unit.writesReplacement())) {
      // A buffer that cannot be written is lost, but the other files are
      // still written out and every handle closed.
      if (std::int32_t rc = writeUnitBuffer(unit)) {
        failure = rc;
        complete = false;
      }
    }
    if (complete && table.holdingNames && unit.replacementHidden()) {
      if (std::int32_t rc = holdForStop(table, unit)) failure = rc;
    } else if (!unit.closeHandle(complete)) {
      unit.lastError = os.lastError();
    }
  }
  std::int32_t failedUnit = 0;
  if (std::int32_t rc = endHeldNames(table, runComplete && failure == 0, failedUnit)) failure = rc;
  table.units.clear();
  ++table.generation;
  return failure;
}

void holdFileNames() { unitTable().holdingNames = true; }

std::int32_t releaseFileNames(std::int32_t& failedUnit) {
  UnitTable& table = unitTable();
  table.holdingNames = false;
  return endHeldNames(table, true, failedUnit);
}

void resetUnitTable() {
  UnitTable& table = unitTable();
  table.heldNames.clear();
  table.holdingNames = false;
  table.units.clear();
  ++table.generation;
  forgetRuntimeOptions();
}

}  // namespace recio::detail
