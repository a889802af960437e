// recio/recio.cpp: the face's statements, each handed to the room that carries it out.
//
// The plain form reports a failure and the execute form hands its code back;
// the statements themselves are recio/format/statements', the texts of the
// codes the catalogue's (recio/errors/catalogue.h).
#include "recio/recio.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "recio/errors/catalogue.h"
#include "recio/errors/report.h"
#include "recio/errors/termination.h"
#include "recio/format/statements/file_statements.h"
#include "recio/format/statements/formatted_input.h"
#include "recio/format/statements/formatted_output.h"
#include "recio/format/statements/statement_in_progress.h"
#include "recio/format/statements/stop_statement.h"
#include "recio/units/option_reading.h"
#include "recio/units/record_buffer.h"
#include "recio/units/record_transport.h"
#include "recio/units/unit.h"
#include "recio/units/unit_table.h"

namespace recio {

using detail::OnFailure;

// The names of the face are the codes the rooms below return.
static_assert(Code::fileNotOpenForRead == detail::FILE_NOT_OPEN_FOR_READ);
// The execute forms return the inner code unchanged, so a caller's comparison with a Code name
// works only while both numbers agree; a pair that drifts apart stops the build here. The name may
// stand on the left because C++20 also tries the operator== of recio.h with its operands swapped.
static_assert(Code::fileNotOpenForWrite == detail::FILE_NOT_OPEN_FOR_WRITE);
static_assert(Code::fileNotFound == detail::NO_SUCH_FILE);
static_assert(Code::openSpecificationsMismatch == detail::OPEN_SPECIFICATIONS_MISMATCH);
static_assert(Code::statusNewForExistingFile == detail::STATUS_NEW_FOR_EXISTING_FILE);
static_assert(Code::commandNotAllowedForUnitType == detail::COMMAND_NOT_ALLOWED_FOR_UNIT);
static_assert(Code::bufferAllocationFailed == detail::BUFFER_ALLOCATION_FAILED);
static_assert(Code::formatStringError == detail::FORMAT_STRING_ERROR);
static_assert(Code::illegalRepeatCount == detail::ILLEGAL_REPEAT_COUNT);
static_assert(Code::hollerithCountExceedsFormat == detail::HOLLERITH_COUNT_EXCEEDS);
static_assert(Code::formatMissingOpeningParenthesis == detail::FORMAT_MISSING_OPEN_PAREN);
static_assert(Code::formatUnmatchedParentheses == detail::FORMAT_UNMATCHED_PARENS);
static_assert(Code::formatUnmatchedQuotes == detail::FORMAT_UNMATCHED_QUOTES);
static_assert(Code::nonRepeatableDescriptor == detail::NON_REPEATABLE_DESCRIPTOR);
static_assert(Code::readPastEndOfFile == detail::READ_PAST_END_OF_FILE);
static_assert(Code::badFileSpecification == detail::BAD_FILE_SPECIFICATION);
static_assert(Code::formatGroupTableOverflow == detail::FORMAT_GROUP_OVERFLOW);
static_assert(Code::illegalNumericCharacter == detail::ILLEGAL_NUMERIC_CHARACTER);
static_assert(Code::typeOrSizeMismatch == detail::TYPE_MISMATCH);
static_assert(Code::illegalInternalFileUse == detail::ILLEGAL_INTERNAL_FILE_USE);
static_assert(Code::illegalUnit == detail::ILLEGAL_UNIT);
static_assert(Code::readPastEndOfRecord == detail::READ_PAST_END_OF_RECORD);
static_assert(Code::internalError == detail::INTERNAL_ERROR);
static_assert(Code::integerOutOfRange == detail::INTEGER_OUT_OF_RANGE);
// Every code of the layer has its name, the last one included.
static_assert(static_cast<std::int32_t>(Code::fileNotOpenForRead) == detail::CATALOGUE_FIRST);
// Pins the upper end of the range: integerOutOfRange is 10076, so raising LAYER_LAST without
// naming the new code in Code fails to compile.
static_assert(static_cast<std::int32_t>(Code::integerOutOfRange) == detail::LAYER_LAST);

// The plain and execute forms run the same inner statement and differ only in the OnFailure value.
// The plain one has no way to return the code, so it drops it explicitly.
void write(const IoStatement& statement) { (void)detail::writeStatement(statement, OnFailure::report); }
std::int32_t executeWrite(const IoStatement& statement) {
  return detail::writeStatement(statement, OnFailure::handBack);
}
void read(const IoStatement& statement) { (void)detail::readStatement(statement, OnFailure::report); }
std::int32_t executeRead(const IoStatement& statement) { return detail::readStatement(statement, OnFailure::handBack); }

namespace {

// Translates the public options into the inner specifiers for both forms of OPEN, so the two
// cannot read the same options differently.
detail::OpenSpecifiers specifiersOf(OpenOptions options) {
  detail::OpenSpecifiers specifiers;
  // There is no default case: a status outside the four enumerators would leave the specifier at
  // its initial value.
  switch (options.status) {
    case OpenStatus::unknown: specifiers.status = detail::FileStatus::unknown; break;
    case OpenStatus::old: specifiers.status = detail::FileStatus::old; break;
    case OpenStatus::newFile: specifiers.status = detail::FileStatus::isNew; break;
    case OpenStatus::replace: specifiers.status = detail::FileStatus::replace; break;
  }
  // Each direction is allowed unless the action names the opposite one. So readWrite sets both
  // flags, read gives read true and write false, and write gives the reverse.
  specifiers.read = options.action != OpenAction::write;
  specifiers.write = options.action != OpenAction::read;
  return specifiers;
}

}  // namespace

void openStatement(std::int32_t number, std::string_view name, OpenOptions options) {
  (void)detail::openStatement(number, name, specifiersOf(options), OnFailure::report);
}
std::int32_t executeOpen(std::int32_t number, std::string_view name, OpenOptions options) {
  return detail::openStatement(number, name, specifiersOf(options), OnFailure::handBack);
}

void rewindStatement(std::int32_t number) { (void)detail::rewindStatement(number, OnFailure::report); }
std::int32_t executeRewind(std::int32_t number) { return detail::rewindStatement(number, OnFailure::handBack); }

void closeStatement(std::int32_t number) { (void)detail::closeStatement(number, OnFailure::report); }
std::int32_t executeClose(std::int32_t number) { return detail::closeStatement(number, OnFailure::handBack); }

std::int32_t inquireStatement(std::string_view name) {
  // Set beforehand so that the return below reads a definite value even if the inner statement
  // stores nothing.
  bool exists = false;
  (void)detail::inquireStatement(name, exists, OnFailure::report);
  return exists ? 1 : 0;
}
std::int32_t executeInquire(std::string_view name, bool& exists) {
  return detail::inquireStatement(name, exists, OnFailure::handBack);
}

void holdFileNamesStatement() { detail::holdFileNamesStatement(); }
void closeAndReleaseStatement(std::int32_t number) { detail::closeAndReleaseStatement(number); }

std::string errorMessage(std::int32_t code) {
  // Zero is answered first because it is no failure and belongs neither to the layer's codes nor
  // to the system's texts.
  if (code == 0) return "No error";
  if (detail::isLayerCode(code)) return std::string(detail::catalogueText(code));
  return detail::systemErrorText(code);
}

void stopProgram() { detail::stopStatement(); }
void stopProgram(std::string_view code) { detail::stopStatement(code); }

// ------------------------------------------- records and ends of a program's own

void writeWithoutBlanks(const IoStatement& statement, std::size_t recordLength) {
  detail::writeWithoutBlanks(statement, recordLength);
}

// A unit of its own that no table holds, on the file's handle: the reading
// is the record transport of every READ.
struct FileRecords::Reading {
  detail::Unit unit;
  detail::RecordBuffer record;
  // Limits only the text that next() copies out; the record itself is read whole.
  std::size_t keptColumns = 0;
  std::string columns;
};

FileRecords::FileRecords(std::size_t keptColumns) : reading_(std::make_unique<Reading>()) {
  reading_->keptColumns = keptColumns;
}

// No unit table knows this unit, so its handle must be closed here. The invalid handle left by a
// failed open is skipped, and the result of closing is dropped because a destructor has nobody to
// hand it to.
FileRecords::~FileRecords() {
  if (reading_->unit.handle != platform::INVALID_HANDLE) (void)platform::current().closeFile(reading_->unit.handle);
}

std::int32_t FileRecords::open(std::string_view name) {
  detail::Unit& unit = reading_->unit;
  platform::Platform& os = platform::current();
  // A string_view need not end in a NUL, while openFile is given a C string; the copy supplies the
  // terminator and lives through the call.
  const std::string path(name);
  unit.handle = os.openFile(path.c_str(), platform::OpenMode::probe);
  // The system's code is fetched straight after the failed open, before another platform call
  // could replace it. Nothing else has been set up yet, so there is nothing to undo.
  if (unit.handle == platform::INVALID_HANDLE) return os.lastError();
  // This flag is what regularFile() reports, so that question has its answer only after a
  // successful open.
  if (os.fileKind(unit.handle) == platform::FileKind::disk) unit.kindFlags |= detail::Unit::diskFile;
  unit.bufferSize = detail::FILE_BUFFER_SIZE;
  unit.buffer = std::make_unique<char[]>(detail::FILE_BUFFER_SIZE);
  unit.set(detail::Unit::canRead);
  // The options and the tab size as a statement reads them, under its lock.
  detail::beginStatement();
  // The options are loaded before the tab size is read, and both happen between beginStatement and
  // endStatement; a return added between those two would skip the end call.
  loadRuntimeOptions();
  unit.tabSize = detail::readTabSize();
  detail::endStatement();
  return 0;
}

bool FileRecords::regularFile() const { return reading_->unit.isDiskFile(); }

// The code of the read is held back until the columns are copied, so a last line without a
// terminator is still delivered along with the end-of-file code.
std::int32_t FileRecords::next() {
  const std::int32_t rc = detail::readRecord(reading_->unit, reading_->record);
  const detail::RecordBuffer& record = reading_->record;
  std::string& columns = reading_->columns;
  // With 80 kept columns, a record of 200 gives 80 characters in columns() while length() still
  // says 200; a record of 30 gives 30, without padding.
  const std::size_t kept = std::min(record.length, reading_->keptColumns);
  // The string must have its full size before the copy, which writes directly into its storage.
  columns.resize(kept);
  record.copyColumns(0, kept, columns.data());
  return rc;
}

// The view points into the string that next() resizes and overwrites, so a caller who needs the
// text longer must copy it before the next call.
std::string_view FileRecords::columns() const { return reading_->columns; }
std::size_t FileRecords::length() const { return reading_->record.length; }

void exitProgram(std::int32_t status) { detail::endProgram(status); }

void reportFailure(std::int32_t code) { detail::reportError(code); }

// Units are closed before the lines are written, and the result of closing is dropped since the
// program is already ending with a failure. An empty span prints nothing but still ends the
// process with -1.
void reportFailure(std::span<const std::string_view> lines) {
  (void)detail::closeAllUnits(false);
  for (const std::string_view line : lines) detail::writeReportLine(line);
  detail::exitProcess(-1);
}

}  // namespace recio
