// recio/format/statements/formatted_input.cpp: records, control descriptors and fields on input.
#include "recio/format/statements/formatted_input.h"

#include <algorithm>
#include <cstring>

#include "recio/format/editing/default_widths.h"
#include "recio/format/editing/input_editing.h"
#include "recio/format/statements/item_kind.h"
#include "recio/format/statements/list_input.h"
#include "recio/format/statements/statement_in_progress.h"
#include "recio/units/error_codes.h"
#include "recio/units/record_transport.h"

namespace recio::detail {

namespace {

std::int32_t nextInternalRecord(StatementInProgress& state) {
  if (state.internalRecordsLeft == 0) return READ_PAST_END_OF_FILE;
  RecordBuffer& record = state.record;
  record.clear();
  if (std::int32_t rc = record.append(state.internalNext, state.internalRecordLength)) return rc;
  record.position = 0;
  state.internalNext += state.internalRecordLength;
  --state.internalRecordsLeft;
  return 0;
}

// A control descriptor's effect on the input position; afterwards the
// position lies within the record.
std::int32_t applyControl(StatementInProgress& state, const EditDescriptor& control) {
  RecordBuffer& record = state.record;
  const auto count = static_cast<std::size_t>(std::max(control.value, 0));
  switch (control.kind) {
    case DescriptorKind::Slash:
      for (std::int32_t i = 0; i < std::max(control.value, 1); ++i) {
        if (std::int32_t rc = nextInputRecord(state)) return rc;
      }
      return 0;
    case DescriptorKind::TabTo: record.position = control.value > 1 ? count - 1 : 0; break;
    case DescriptorKind::TabLeft: record.position -= std::min(record.position, count); break;
    case DescriptorKind::TabRight:
    case DescriptorKind::SkipRight: record.position += count; break;
    case DescriptorKind::Literal: record.position += state.format->literalText(control).size(); break;
    case DescriptorKind::BlanksNull: state.blankZero = false; break;
    case DescriptorKind::BlanksZero: state.blankZero = true; break;
    case DescriptorKind::Scale: state.editing.scaleFactor = control.value; break;
    default: break;  // S, SP, SS, ":" and "$" do nothing on input
  }
  record.position = std::min(record.position, record.length);
  return 0;
}

// What the walk meets on the way to a data descriptor, done to the input
// position: at the template's end the next record is read.
struct InputSteps {
  StatementInProgress& state;

  std::int32_t control(const EditDescriptor& descriptor) { return applyControl(state, descriptor); }
  std::int32_t templateEnd() { return nextInputRecord(state); }
};

// One element: its field taken from the record and converted into it. Only
// 64-bit reals (F, E, D, ES, EN, G), 32-bit integers (I, G) and character
// variables (A, G) are read.
std::int32_t readElement(StatementInProgress& state, const EditDescriptor& descriptor, const DataItem& item,
                         void* element) {
  const std::uint32_t typeClass = typeClassOf(item.kind);
  const std::size_t size = elementSize(item);
  const bool integer = typeClass == TYPE_INTEGER;
  const bool real = typeClass == TYPE_REAL;
  const bool realField = real && size == sizeof(double) && isRealDescriptor(descriptor.kind) &&
                         descriptor.kind != DescriptorKind::ExponentQ;
  const bool integerField = integer && size == sizeof(std::int32_t) &&
                            (descriptor.kind == DescriptorKind::Integer || descriptor.kind == DescriptorKind::General);
  const bool characterField = typeClass == TYPE_CHARACTER && !isConstant(item.kind) &&
                              (descriptor.kind == DescriptorKind::Character || descriptor.kind == DescriptorKind::General);
  if (!realField && !integerField && !characterField) return TYPE_MISMATCH;
  const bool padRecords = state.unit == nullptr || (state.unit->flags & Unit::padRecords) != 0;
  if (characterField) {
    const std::int32_t w = descriptor.widthGiven ? descriptor.w : 0;
    return readCharacterField(state.record, w, padRecords, static_cast<char*>(element), item.length);
  }
  const EditDescriptor field =
      withDefaultWidth(descriptor, integer ? ValueKind::Integer : ValueKind::Real, static_cast<std::int32_t>(size));
  if (std::int32_t rc = takeInputField(state.record, state.field, field.w, padRecords)) return rc;
  if (realField) {
    return readRealField(state.field, field.d, state.editing.scaleFactor, state.blankZero, static_cast<double*>(element));
  }
  return readIntegerField(state.field, state.blankZero, static_cast<std::int32_t*>(element));
}

std::int32_t startRead(const IoStatement& statement) {
  if (std::int32_t rc = beginTransfer(statement, StatementKind::read)) return rc;
  StatementInProgress& state = statementInProgress();
  if (state.listDirected) startListInput(state);
  // The first record is read at once: an empty file fails before any item.
  return nextInputRecord(state);
}

std::int32_t readItem(StatementInProgress& state, const DataItem& item) {
  if (std::int32_t rc = checkItem(item)) return rc;
  const std::size_t size = elementSize(item);
  const std::size_t count = item.shape == ItemShape::array ? item.count : 1;
  auto* bytes = static_cast<char*>(item.address);
  for (std::size_t i = 0; i < count; ++i) {
    if (state.listDirected) {
      if (std::int32_t rc = readListElement(state, item, bytes + i * size)) return rc;
      continue;
    }
    const EditDescriptor* data = nullptr;
    InputSteps steps{state};
    if (std::int32_t rc = advanceToData(state.walk, steps, data)) return rc;
    if (std::int32_t rc = readElement(state, *data, item, bytes + i * size)) return rc;
  }
  return 0;
}

// The controls after the last item; a list-directed READ has none, its
// record left where its last value ended.
std::int32_t finishRead(StatementInProgress& state) {
  if (state.listDirected) return 0;
  InputSteps steps{state};
  return finishControls(state.walk, steps);
}

// One call of a read statement. On an error the statement stays as it is,
// for the caller to report or to abandon.
std::int32_t transferRead(const IoStatement& statement) {
  StatementInProgress& state = statementInProgress();
  if (std::int32_t rc = 0; laterCallOfStatement(statement, rc)) return rc;
  if (statement.begin) {
    if (std::int32_t rc = startRead(statement)) return rc;
  }
  for (const DataItem& item : statement.items) {
    if (std::int32_t rc = readItem(state, item)) return rc;
  }
  if (statement.end) {
    if (std::int32_t rc = finishRead(state)) return rc;
    finishTransfer();
  }
  return 0;
}

}  // namespace

std::int32_t nextInputRecord(StatementInProgress& state) {
  if (state.internal) return nextInternalRecord(state);
  if (std::int32_t rc = readRecord(*state.unit, state.record)) return rc;
  state.record.position = 0;
  return 0;
}

std::int32_t readStatement(const IoStatement& statement, OnFailure onFailure) {
  return endOfTransferCall(transferRead(statement), onFailure, statement);
}

}  // namespace recio::detail
