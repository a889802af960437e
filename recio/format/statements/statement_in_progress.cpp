// recio/format/statements/statement_in_progress.cpp: the begin and end of statements, and of transfers.
#include "recio/format/statements/statement_in_progress.h"

#include <new>

#include "recio/errors/report.h"
#include "recio/format/statements/item_kind.h"
#include "recio/format/statements/stop_statement.h"
#include "recio/units/error_codes.h"
#include "recio/units/record_transport.h"
#include "recio/units/runtime_options.h"
#include "recio/units/unit_table.h"

namespace recio::detail {

namespace {

StatementUnit unitLabel(const UnitDesignation& unit) {
  switch (unit.form) {
    case UnitForm::number: return StatementUnit::ofNumber(unit.number);
    case UnitForm::defaultUnit: return StatementUnit::ofNumber(DEFAULT_UNIT);
    case UnitForm::internal:
    case UnitForm::internalArray: return StatementUnit::internalFile();
  }
  return StatementUnit{};
}

// The transfer's unit: the one found last when nothing came or went since,
// else found (or connected) anew.
std::int32_t findTransferUnit(StatementInProgress& statement, std::int32_t number, StatementKind kind,
                              Unit*& unit) {
  const std::uint64_t generation = unitTable().generation;
  // The generation must match before foundUnit is used, since the unit behind that pointer may
  // have gone when the table changed. The kind must match too: a WRITE after a READ of the same
  // unit looks it up again.
  if (statement.foundUnit != nullptr && statement.foundNumber == number && statement.foundKind == kind &&
      statement.foundGeneration == generation) {
    unit = statement.foundUnit;
    return 0;
  }
  if (std::int32_t rc = findOrConnectUnit(number, kind, unit)) return rc;
  // Success without a unit becomes an error here, because beginTransfer dereferences the unit as
  // soon as this returns 0.
  if (unit == nullptr) return ILLEGAL_UNIT;
  // A unit connected on the spot is closed at the program's end as STOP
  // would close it.
  if (!unit->has(Unit::consoleUnit)) arrangeNormalEnd();
  statement.foundUnit = unit;
  statement.foundNumber = number;
  statement.foundKind = kind;
  // Read again, not taken from the value above: connecting a unit can itself change the
  // generation, and the older number would then make the next lookup miss.
  statement.foundGeneration = unitTable().generation;
  return 0;
}

}  // namespace

RECIO_PROCESS_WIDE StatementInProgress processStatement;
constinit thread_local int fpModeHeld = 0;
constinit thread_local std::int32_t failedStatementCode = 0;
constinit thread_local bool statementLockHeldHere = false;

void beginStatement(StatementKind kind, StatementUnit unit) {
  StatementInProgress& statement = statementInProgress();
  statement.lock.take();
  // Lets closeUnitsAtNormalEnd see that this thread already holds the lock, so that an exit in
  // mid-statement does not wait for itself.
  statementLockHeldHere = true;
  statement.name = StatementName{kind, unit};
  // Comes after the lock and the name, so the options are loaded by one thread at a time and a
  // failure there would be reported under this statement.
  loadRuntimeOptions();
}

void beginStatement() {
  statementInProgress().lock.take();
  statementLockHeldHere = true;
}

void beginStop() {
  StatementInProgress& statement = statementInProgress();
  statement.lock.take();
  statementLockHeldHere = true;
  // Without this, an error while STOP closes the units would be reported under the name of the
  // statement before.
  statement.name = StatementName{};
}

void endStatement() {
  statementLockHeldHere = false;
  statementInProgress().lock.release();
}

void reportError(std::int32_t code) { reportError(code, statementInProgress().name); }

std::int32_t allocateStatementBuffers() {
  StatementInProgress& statement = statementInProgress();
  if (std::int32_t rc = statement.record.reserve(RECORD_BUFFER_INITIAL)) return rc;
  return statement.field.reserve(RECORD_BUFFER_INITIAL);
}

std::int32_t checkItem(const DataItem& item) {
  const std::uint32_t typeClass = typeClassOf(item.kind);
  if (typeClass != TYPE_INTEGER && typeClass != TYPE_REAL && typeClass != TYPE_CHARACTER) return INTERNAL_ERROR;
  if (item.shape != ItemShape::single && item.shape != ItemShape::array) return INTERNAL_ERROR;
  return 0;
}

std::size_t elementSize(const DataItem& item) {
  switch (typeClassOf(item.kind)) {
    case TYPE_INTEGER:
    // A 64-bit real gives 8 bytes and a 32-bit integer 4; a width below 8 bits gives 0.
    case TYPE_REAL: return bitsOf(item.kind) / 8;
    case TYPE_CHARACTER: return item.length;
    default: return 0;
  }
}

EditingState startingModes() {
  const RuntimeOptions& options = runtimeOptions();
  return EditingState{0, false, options.noLeadZero, options.hexUppercase};
}

std::int32_t startTemplate(const IoStatement& io) {
  StatementInProgress& statement = statementInProgress();
  statement.afterCharacterItem = false;
  statement.blankZero = false;
  // Cleared before anything can fail, so a list-directed transfer or a failed parse leaves no
  // template of an earlier statement behind.
  statement.format = nullptr;
  if (io.format.form == FormatForm::templated) {
    if (io.format.parsed != nullptr) {
      statement.format = io.format.parsed;
    } else {
      // Usually empty here, since finishTransfer releases it. After a failed parse `format` is
      // still null, so finishTransfer leaves the object in place and the next template is parsed
      // into it.
      if (statement.runtimeFormat == nullptr) {
        statement.runtimeFormat.reset(new (std::nothrow) ParsedFormat);
        if (statement.runtimeFormat == nullptr) return BUFFER_ALLOCATION_FAILED;
      }
      if (std::int32_t rc = parseTemplate(io.format.text, *statement.runtimeFormat)) return rc;
      statement.format = statement.runtimeFormat.get();
    }
    startWalk(statement.walk, *statement.format);
  }
  return 0;
}

std::int32_t beginTransfer(const IoStatement& io, StatementKind kind, bool forWalk) {
  beginStatement(kind, unitLabel(io.unit));
  StatementInProgress& statement = statementInProgress();
  // Inside a StatementSequence that holds the mode the count is above 0, so the mode is neither
  // set here nor restored in finishTransfer.
  statement.fpModeEntered = fpModeHeld == 0;
  if (statement.fpModeEntered) statement.callerFpMode = platform::current().enterStatementFpMode();
  // Must precede the first step that can fail: finishTransfer returns at once for an inactive
  // transfer, and the lock and floating-point mode would then stay taken.
  statement.active = true;
  statement.editing = startingModes();
  statement.suppressTerminator = false;
  statement.record.clear();
  statement.listDirected = io.format.form == FormatForm::listDirected;

  if (forWalk) {
    // The template comes before the unit, so a parse error returns without a unit having been
    // looked up or connected.
    if (std::int32_t rc = startTemplate(io)) return rc;
  }

  const UnitDesignation& unit = io.unit;
  statement.internal = unit.form == UnitForm::internal || unit.form == UnitForm::internalArray;
  if (statement.internal) {
    statement.unit = nullptr;
    statement.internalNext = unit.buffer;
    statement.internalRecordLength = unit.length;
    // A single internal record counts as 1 whatever `elements` says; an array of 3 records starts
    // with 3 left.
    statement.internalRecordsLeft = unit.form == UnitForm::internal ? 1 : unit.elements;
    return 0;
  }
  const std::int32_t number = unit.form == UnitForm::defaultUnit ? DEFAULT_UNIT : unit.number;
  // Cleared first so that a failed lookup does not leave the unit of the statement before in
  // place.
  statement.unit = nullptr;
  if (std::int32_t rc = findTransferUnit(statement, number, kind, statement.unit)) return rc;
  return kind == StatementKind::read ? startInputTransfer(*statement.unit) : startOutputTransfer(*statement.unit);
}

void finishTransfer() {
  StatementInProgress& statement = statementInProgress();
  // A second call does nothing, so the lock is released once for each transfer.
  if (!statement.active) return;
  statement.active = false;
  // The addresses are compared because a kept template belongs to the caller and must not be freed
  // here. `format` is nulled with the release, or it would dangle.
  if (statement.format != nullptr && statement.format == statement.runtimeFormat.get()) {
    statement.runtimeFormat.reset();
    statement.format = nullptr;
  }
  // Restored before endStatement: callerFpMode lies in the shared statement, and once the lock is
  // free another thread's transfer may overwrite it.
  if (statement.fpModeEntered) platform::current().restoreFpMode(statement.callerFpMode);
  statement.fpModeEntered = false;
  endStatement();
}

std::int32_t endOfTransferCall(std::int32_t rc, OnFailure onFailure, const IoStatement& call) {
  if (rc == 0) return 0;
  if (onFailure == OnFailure::report) reportError(rc);
  // Every way out of the statement releases what it took; its code stays
  // for the calls still to come.
  finishTransfer();
  // When a begin call fails with more calls to come, the code is kept for them; when the failing
  // call is also the end, no later call is owed it.
  failedStatementCode = call.end ? 0 : rc;
  return rc;
}

bool laterCallOfStatement(const IoStatement& call, std::int32_t& rc) {
  if (call.begin) {
    // A new begin drops the code of a failed statement whose end call never came, so it cannot
    // stop this one.
    failedStatementCode = 0;
    return false;
  }
  rc = failedStatementCode;
  // The code is looked at first, so a failed statement stays failed even if another thread's
  // transfer is active by now.
  if (rc == 0 && statementInProgress().active) return false;
  // After a failed begin, an item call returns the code and keeps it; the end call returns it and
  // clears it, so a stray call after that gets 0.
  if (call.end) failedStatementCode = 0;
  return true;
}

void resetRecordLayer() {
  resetUnitTable();
  forgetReport();
  // Replacing the whole object also drops foundUnit, which would otherwise outlive the table it
  // came from. The thread-local values below are reset for the calling thread only.
  statementInProgress() = StatementInProgress{};
  fpModeHeld = 0;
  failedStatementCode = 0;
  statementLockHeldHere = false;
}

}  // namespace recio::detail
