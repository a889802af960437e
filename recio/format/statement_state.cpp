// recio/format/statement_state.cpp: what READ and WRITE do alike at their start and end.
#include "recio/format/statement_state.h"

#include "recio/errors/catalogue.h"
#include "recio/errors/statement_in_progress.h"
#include "recio/format/statement_sequence.h"
#include "recio/units/record_transport.h"
#include "recio/units/runtime_options.h"
#include "recio/units/unit_table.h"

namespace recio {

namespace {

StatementUnit unitLabel(const UnitDesignation& unit) {
  switch (unit.form) {
    case UnitForm::number: return StatementUnit::ofNumber(unit.number);
    case UnitForm::defaultUnit: return StatementUnit::ofNumber(DEFAULT_UNIT);
    case UnitForm::internal:
    case UnitForm::internalArray: return StatementUnit::internalFile();
  }
  // Reached only when the form holds a value outside the enumeration, since the switch returns for
  // each of its four members.
  return StatementUnit{};
}

}  // namespace

// Built on first use and shared by every statement. resetRecordLayer assigns to this same object,
// so references obtained earlier stay valid.
StatementState& statementState() {
  static StatementState state;
  return state;
}

std::int32_t allocateStatementBuffers() {
  StatementState& state = statementState();
  if (std::int32_t rc = state.record.reserve(RECORD_BUFFER_INITIAL)) return rc;
  return state.field.reserve(RECORD_BUFFER_INITIAL);
}

// The range test relies on the type classes running from 1 to 6 without a gap. A default DataItem,
// whose kind is 0, is refused; the width bits are not looked at.
std::int32_t checkItem(const DataItem& item) {
  const std::uint32_t typeClass = typeClassOf(item.kind);
  if (typeClass < TYPE_INTEGER || typeClass > TYPE_CHARACTER) return INTERNAL_ERROR;
  if (item.shape != ItemShape::single && item.shape != ItemShape::array) return INTERNAL_ERROR;
  return 0;
}

// Bytes of one element. KIND_REAL64 carries 64 in its width bits and gives 8; a character item
// takes its own length instead, so its width bits play no part.
std::size_t elementSize(const DataItem& item) {
  switch (typeClassOf(item.kind)) {
    case TYPE_INTEGER:
    case TYPE_INTEGER_ALT:
    case TYPE_REAL:
    case TYPE_COMPLEX:
    case TYPE_LOGICAL: return bitsOf(item.kind) / 8;
    case TYPE_CHARACTER: return item.length;
    default: return 0;
  }
}

EditingState startingModes() {
  const RuntimeOptions& options = runtimeOptions();
  return EditingState{0, false, options.noLeadZero, options.hexUppercase};
}

// The state is marked active before the first step that can return an error, so finishTransfer can
// still undo a begin that failed on its template or unit.
std::int32_t beginTransfer(const IoStatement& statement, StatementKind kind) {
  startStatement(kind, unitLabel(statement.unit));
  StatementState& state = statementState();
  platform::Platform& os = platform::current();
  // Inside an open StatementSequence that holds the mode, the switch is skipped, and
  // finishTransfer must know that there is nothing to restore.
  state.fpModeEntered = state.fpModeHeld == 0;
  if (state.fpModeEntered) state.callerFpMode = os.enterStatementFpMode();
  state.active = true;

  state.kind = kind;
  state.editing = startingModes();
  state.suppressTerminator = false;
  state.afterCharacterItem = false;
  state.blankZero = false;
  state.record.clear();
  state.unit = nullptr;
  state.internal = false;

  state.listDirected = statement.format.form == FormatForm::listDirected;
  state.format = nullptr;
  if (statement.format.form == FormatForm::templated) {
    if (statement.format.parsed != nullptr) {
      state.format = statement.format.parsed;
    } else {
      if (std::int32_t rc = parseTemplate(statement.format.text, state.runtimeFormat)) return rc;
      // The walk reads a template owned by the state; finishTransfer later recognises it by this
      // address.
      state.format = &state.runtimeFormat;
    }
    startWalk(state.walk, *state.format);
  }

  const UnitDesignation& unit = statement.unit;
  if (unit.form == UnitForm::internal || unit.form == UnitForm::internalArray) {
    state.internal = true;
    state.internalNext = unit.buffer;
    state.internalRecordLength = unit.length;
    // A plain internal unit is one record whatever its elements field says.
    state.internalRecordsLeft = unit.form == UnitForm::internal ? 1 : unit.elements;
    unitTable().currentUnit = &unitTable().internalUnit;
    return 0;
  }
  const std::int32_t number = unit.form == UnitForm::defaultUnit ? DEFAULT_UNIT : unit.number;
  Unit* found = nullptr;
  if (std::int32_t rc = findOrConnectUnit(number, kind, false, found)) return rc;
  // A lookup can succeed without yielding a unit, so the pointer needs its own test before it is
  // dereferenced below.
  if (found == nullptr) return ILLEGAL_UNIT;
  state.unit = found;
  unitTable().currentUnit = found;
  return kind == StatementKind::read ? startInputTransfer(*found) : startOutputTransfer(*found);
}

// A second call returns at once, so the floating-point mode is not restored twice nor the
// statement ended twice.
void finishTransfer() {
  StatementState& state = statementState();
  if (!state.active) return;
  state.active = false;
  state.record.clear();
  state.suppressTerminator = false;
  state.editing = EditingState{};
  state.kind = StatementKind::none;
  // Must come before format is cleared. A template kept by the caller is left untouched.
  if (state.format == &state.runtimeFormat) state.runtimeFormat = ParsedFormat{};
  state.format = nullptr;
  state.unit = nullptr;
  if (state.fpModeEntered) platform::current().restoreFpMode(state.callerFpMode);
  state.fpModeEntered = false;
  endStatement();
}

StatementSequence::StatementSequence() {
  platform::Platform& os = platform::current();
  const platform::FpMode caller = os.enterStatementFpMode();
  // Setting the statement mode changed nothing: the caller's mode is it.
  held_ = os.saveFpMode().sse == caller.sse;
  // The count lets sequences nest: statements switch the mode themselves again only once the last
  // holder is gone.
  if (held_) {
    ++statementState().fpModeHeld;
  } else {
    // When the modes differ, the caller's is put back and each statement switches for itself.
    os.restoreFpMode(caller);
  }
}

StatementSequence::~StatementSequence() {
  // A test may have forgotten the layer (resetRecordLayer) while a
  // sequence was open.
  if (held_ && statementState().fpModeHeld > 0) --statementState().fpModeHeld;
}

void resetRecordLayer() {
  resetUnitTable();
  resetStatementInProgress();
  statementState() = StatementState{};
}

}  // namespace recio
