// recio/format/statement_state.h: the working part of a data transfer in progress.
//
// One per process, since one statement runs at a time under the statement
// lock: the record being built or read (recordBuffer), the field of the
// current input descriptor (fieldBuffer), the walk over the template, the
// editing modes, the unit or internal buffer of the transfer, the caller's
// floating-point mode. The two buffers keep their capacity between
// statements; everything else is reset at each statement's start (a row
// of writeWithoutBlanks on a unit found before needs and takes only the
// record, formatted_output.cpp). The
// statement's name and lock are the statement in progress of
// recio/errors/statement_in_progress.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "recio/format/output_editing.h"
#include "recio/format/statement.h"
#include "recio/format/template.h"
#include "recio/format/walk.h"
#include "recio/units/record_buffer.h"
#include "recio/units/statement_kind.h"
#include "recio/units/unit.h"

namespace recio {

struct StatementState {
  RecordBuffer record;  // recordBuffer
  RecordBuffer field;   // fieldBuffer
  // A record laid out as in an internal file before its blanks are removed
  // (writeWithoutBlanks, formatted_output.h), when it goes the long way.
  RecordBuffer laidOut;

  // A transfer has begun and not ended: its lock is held and its floating-
  // point mode set. A transfer that failed with its code returned to the
  // caller is no longer active, and its remaining calls do nothing.
  bool active = false;
  StatementKind kind = StatementKind::none;
  bool listDirected = false;
  const ParsedFormat* format = nullptr;
  ParsedFormat runtimeFormat;  // a template parsed for this statement only
  FormatWalk walk;
  EditingState editing;
  bool suppressTerminator = false;
  bool afterCharacterItem = false;  // list-directed: a character item needs no separator
  bool blankZero = false;

  Unit* unit = nullptr;  // the file or console unit; null for an internal file
  // An internal file: the caller's records, filled (or read) in turn.
  bool internal = false;
  char* internalNext = nullptr;
  std::size_t internalRecordLength = 0;
  std::size_t internalRecordsLeft = 0;

  platform::FpMode callerFpMode;
  bool fpModeEntered = false;  // this statement set the statement mode, and restores the caller's
  // Open StatementSequences under which the caller's mode is the statement
  // mode: statements then leave the mode alone.
  int fpModeHeld = 0;
};

StatementState& statementState();

// The record buffers, made when the first statement needs them (an OPEN makes
// sure they exist). Returns 0 or BUFFER_ALLOCATION_FAILED.
std::int32_t allocateStatementBuffers();

// The editing modes every transfer starts with: no scale factor, no SP,
// and the run-time options' -noleadzero and hexadecimal case.
EditingState startingModes();

// The start shared by READ and WRITE: lock, statement name, options, the
// floating-point mode, a fresh editing state, the template ready and the unit
// found. Returns 0 or an error code; on an error the transfer is still
// active, and the caller either reports it or abandons it.
std::int32_t beginTransfer(const IoStatement& statement, StatementKind kind);

// The end shared by READ and WRITE: the parsed template released, the
// caller's floating-point mode back, the lock released. Also the way out of a
// transfer that failed with its code returned to the caller.
void finishTransfer();

// INTERNAL_ERROR for an item of a type class or shape the layer does not
// know, else 0. A known class of a width the editing cannot take (an integer
// of 0 or 24 bits) passes here and is refused by the editing with its size.
std::int32_t checkItem(const DataItem& item);

// The element size in bytes of an item of a known type class.
std::size_t elementSize(const DataItem& item);

// Forgets everything the layer holds between programs: units, run-time
// options, the statement in progress and the transfer state. For tests,
// which run many programs in one process.
void resetRecordLayer();

}  // namespace recio
