// recio/format/statements/formatted_output.cpp: items, control descriptors and record ends on output.
#include "recio/format/statements/formatted_output.h"

#include <algorithm>
#include <cstring>

#include "recio/errors/report.h"
#include "recio/format/editing/output_editing.h"
#include "recio/format/statements/format_program.h"
#include "recio/format/statements/item_kind.h"
#include "recio/format/statements/kept_format.h"
#include "recio/format/statements/list_output.h"
#include "recio/format/statements/statement_in_progress.h"
#include "recio/format/statements/write_roads.h"
#include "recio/units/error_codes.h"
#include "recio/units/record_transport.h"
#include "recio/units/unit_table.h"

namespace recio::detail {

namespace {

// An internal file takes the record into its next records: what does not fit
// one record goes on into the following ones while any are left, the last one
// touched is filled up with blanks, and a record with no room left is
// dropped without error. No terminator is written.
void endInternalRecord(StatementInProgress& state) {
  RecordBuffer& record = state.record;
  if (state.internalRecordsLeft > 0) {
    const std::size_t recordLength = state.internalRecordLength;
    const std::size_t room = state.internalRecordsLeft * recordLength;
    const std::size_t copied = std::min(record.length, room);
    if (copied > 0) std::memcpy(state.internalNext, record.data.get(), copied);
    // As a rule the record fits its first record: no division for that.
    std::size_t filled = 1;
    if (copied > recordLength) filled = (copied + recordLength - 1) / recordLength;
    filled = std::min(filled, state.internalRecordsLeft);
    const std::size_t end = filled * recordLength;
    std::memset(state.internalNext + copied, ' ', end - copied);
    state.internalNext += end;
    state.internalRecordsLeft -= filled;
  }
  record.clear();
}

std::int32_t endRecord(StatementInProgress& state) {
  if (state.internal) {
    endInternalRecord(state);
    return 0;
  }
  return endOutputRecord(*state.unit, state.record, state.suppressTerminator, state.listDirected);
}

// A control descriptor's effect on the output record.
std::int32_t applyControl(StatementInProgress& state, const EditDescriptor& control) {
  RecordBuffer& record = state.record;
  switch (control.kind) {
    case DescriptorKind::Literal: return copyLiteral(state.format->literalText(control), record);
    case DescriptorKind::Slash:
      for (std::int32_t i = 0; i < control.value; ++i) {
        if (std::int32_t rc = endRecord(state)) return rc;
      }
      return 0;
    case DescriptorKind::TabTo:
      record.position = control.value > 1 ? static_cast<std::size_t>(control.value - 1) : 0;
      return 0;
    case DescriptorKind::TabLeft:
      record.position -= std::min(record.position, static_cast<std::size_t>(std::max(control.value, 0)));
      return 0;
    case DescriptorKind::TabRight:
    case DescriptorKind::SkipRight:
      record.position += static_cast<std::size_t>(std::max(control.value, 0));
      return 0;
    case DescriptorKind::SignPlus: state.editing.plusSign = true; return 0;
    case DescriptorKind::SignSuppress:
    case DescriptorKind::SignDefault: state.editing.plusSign = false; return 0;
    case DescriptorKind::Scale: state.editing.scaleFactor = control.value; return 0;
    case DescriptorKind::NoTerminator: state.suppressTerminator = true; return 0;
    default: return 0;  // ":" while items remain, BN and BZ: nothing on output
  }
}

// What the walk meets on the way to a data descriptor, done to the output
// record. The colon (which does nothing while items remain) and the literal
// are the controls of every table row, so they go first.
struct OutputSteps {
  StatementInProgress& state;

  std::int32_t control(const EditDescriptor& descriptor) {
    if (descriptor.kind == DescriptorKind::Colon) return 0;
    if (descriptor.kind == DescriptorKind::Literal) {
      const std::string_view text = state.format->literalText(descriptor);
      return state.record.append(text.data(), text.size());
    }
    return applyControl(state, descriptor);
  }
  // At the template's end the record ends and the walk goes on at the
  // reversion point.
  std::int32_t templateEnd() { return endRecord(state); }
};

ValueKind valueKindOf(std::uint32_t typeClass) {
  switch (typeClass) {
    case TYPE_INTEGER: return ValueKind::Integer;
    case TYPE_CHARACTER: return ValueKind::Character;
    default: return ValueKind::Real;
  }
}

std::int32_t writeItem(StatementInProgress& state, const DataItem& item) {
  if (std::int32_t rc = checkItem(item)) return rc;
  const std::uint32_t typeClass = typeClassOf(item.kind);
  const std::size_t size = elementSize(item);
  const std::size_t values = item.shape == ItemShape::array ? item.count : 1;
  const auto* bytes = static_cast<const char*>(item.address);
  const ValueKind kind = valueKindOf(typeClass);
  for (std::size_t i = 0; i < values; ++i) {
    const void* element = bytes + i * size;
    if (state.listDirected) {
      if (std::int32_t rc = writeListItem(state, kind, element, size)) return rc;
      continue;
    }
    const EditDescriptor* data = nullptr;
    OutputSteps steps{state};
    if (std::int32_t rc = advanceToData(state.walk, steps, data)) return rc;
    if (kind == ValueKind::Real && size == sizeof(double)) {
      // The common case, the numbers of a table row, without the dispatch.
      double value;
      std::memcpy(&value, element, sizeof value);
      if (std::int32_t rc = editReal(*data, value, state.editing, state.record)) return rc;
      continue;
    }
    const OutputValue value{kind, static_cast<std::int32_t>(size), element, item.length};
    if (std::int32_t rc = editValue(*data, value, state.editing, state.record)) return rc;
  }
  return 0;
}

// The controls after the last item, up to a ":" or the template's end (which
// starts no new record), then the end of the record, even an empty one.
std::int32_t endWrite(StatementInProgress& state) {
  if (state.format != nullptr) {
    OutputSteps steps{state};
    if (std::int32_t rc = finishControls(state.walk, steps)) return rc;
  }
  return endRecord(state);
}

// The record of a whole statement (one call) on a fast road, joined fields
// or the compiled pass (write_roads.h), into `record` under `editing`; the
// record is left for the caller to end. False, with both as they were, when
// the road leaves the statement to the walk: an item of another kind, or a
// row without blanks longer than `recordLimit` with its blanks. True with
// `rc` set otherwise: 0, or an editing error, as the walk would meet it.
bool writeOnFastRoad(const IoStatement& statement, WriteRoad road, bool withoutBlanks, std::size_t recordLimit,
                     EditingState& editing, RecordBuffer& record, std::int32_t& rc) {
  const FormatProgram& program = *statement.format.program;
  rc = 0;
  if (road == WriteRoad::joinedFields) {
    std::size_t fullLength = 0;
    if (runJoinedFields(program, statement.items, editing, record, fullLength)) {
      if (fullLength <= recordLimit) return true;
      record.clear();
      return false;
    }
  }
  const EditingState start = editing;
  ProgramRun run;
  run.withoutBlanks = withoutBlanks;
  rc = runProgram(program, statement.items, editing, record, run);
  if (rc != 0 || (run.taken && run.fullLength <= recordLimit)) return true;
  editing = start;
  record.clear();
  return false;
}

// One call of a write statement, begin, items and end as transferRead's
// (formatted_input.cpp) with steps of its own. On an error the statement
// stays as it is, for the caller to report or to abandon.
std::int32_t transferWrite(const IoStatement& statement) {
  StatementInProgress& state = statementInProgress();
  if (std::int32_t rc = 0; laterCallOfStatement(statement, rc)) return rc;
  if (statement.begin) {
    const bool compiled = chooseWriteRoad(statement, false) == WriteRoad::compiledPass;
    if (std::int32_t rc = beginTransfer(statement, StatementKind::write, !compiled)) return rc;
    if (compiled) {
      std::int32_t rc = 0;
      if (writeOnFastRoad(statement, WriteRoad::compiledPass, false, SIZE_MAX, state.editing, state.record, rc)) {
        if (rc == 0) rc = endRecord(state);
        if (rc == 0) finishTransfer();
        return rc;
      }
      // The walk from the statement's start; a kept template has no parse error.
      (void)startTemplate(statement);
    }
    if (state.listDirected) {
      if (std::int32_t rc = startListRecord(state)) return rc;
    }
  }
  for (const DataItem& item : statement.items) {
    if (std::int32_t rc = writeItem(state, item)) return rc;
  }
  if (statement.end) {
    if (std::int32_t rc = endWrite(state)) return rc;
    finishTransfer();
  }
  return 0;
}

}  // namespace

std::int32_t writeStatement(const IoStatement& statement, OnFailure onFailure) {
  return endOfTransferCall(transferWrite(statement), onFailure, statement);
}

void writeWithoutBlanks(const IoStatement& statement, std::size_t recordLength) {
  StatementInProgress& state = statementInProgress();
  const WriteRoad road = chooseWriteRoad(statement, true);
  if (road == WriteRoad::joinedFields || road == WriteRoad::compiledPass) {
    // One statement on the unit: the fields go into its record without
    // their blanks, as long as the record with them fits the length.
    if (std::int32_t rc = beginTransfer(statement, StatementKind::write, false)) reportError(rc);
    std::int32_t rc = 0;
    if (writeOnFastRoad(statement, road, true, recordLength, state.editing, state.record, rc)) {
      if (rc == 0) rc = endRecord(state);
      if (rc != 0) reportError(rc);
      finishTransfer();
      return;
    }
    finishTransfer();
  }
  // The long way: the internal WRITE, the blanks removed, the rest written
  // whole by "(a)".
  static KeptFormat wholeText("(a)");
  RecordBuffer& laidOut = state.laidOut;
  if (std::int32_t rc = laidOut.reserve(recordLength)) reportError(rc);
  IoStatement internal = statement;
  internal.unit = UnitDesignation::internal(laidOut.data.get(), recordLength);
  (void)writeStatement(internal, OnFailure::report);
  laidOut.length = laidOut.position = recordLength;
  laidOut.dropBlanksSince(0);
  const DataItem text = DataItem::character(std::string_view(laidOut.data.get(), laidOut.length));
  (void)writeStatement({.unit = statement.unit, .format = wholeText.designation(), .items = std::span(&text, 1)},
                       OnFailure::report);
}

}  // namespace recio::detail
