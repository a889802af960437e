// recio/format/statements/statement_in_progress.h: the one statement that runs, from its begin to its end.
//
// One per process, since one statement runs at a time under the statement
// lock. From its begin to its end it owns what the statement is: its name
// (kind and unit, which an error report shows; it stays after the end, so
// that a failure between statements names the statement before), the lock,
// and its modes (the editing modes every transfer starts with, and the
// caller's floating-point mode, set aside and given back). For a READ or
// WRITE it owns the transfer too: the unit or the caller's internal records,
// the template and its walk, and the record being built or read. The
// buffers keep their capacity between statements, and so does the unit
// found last, on purpose (below); the rest is set at each transfer's begin,
// the template and its walk only for the walk (a fast road leaves them as
// the statement before left them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "recio/format/editing/editing_state.h"
#include "recio/format/statements/statement.h"
#include "recio/format/templates/template.h"
#include "recio/format/templates/walk.h"
#include "recio/units/process_wide.h"
#include "recio/units/record_buffer.h"
#include "recio/units/statement_lock.h"
#include "recio/units/statement_name.h"
#include "recio/units/unit.h"

namespace recio::detail {

struct StatementInProgress {
  StatementName name;
  StatementLock lock;

  // A transfer has begun and not ended: its floating-point mode is set. A
  // transfer that failed with its code returned to the caller is no longer
  // active, and its remaining calls do nothing.
  bool active = false;
  EditingState editing;
  platform::FpMode callerFpMode;
  bool fpModeEntered = false;  // this statement set the statement mode, and restores the caller's

  Unit* unit = nullptr;  // the file or console unit; null for an internal file
  // An internal file: the caller's records, filled (or read) in turn.
  bool internal = false;
  char* internalNext = nullptr;
  std::size_t internalRecordLength = 0;
  std::size_t internalRecordsLeft = 0;
  // The unit a transfer found last, by its number and kind, while no unit
  // has come or gone since (the unit table's generation): a table of rows
  // finds its unit once.
  Unit* foundUnit = nullptr;
  std::int32_t foundNumber = 0;
  StatementKind foundKind = StatementKind::none;
  std::uint64_t foundGeneration = 0;

  bool listDirected = false;
  const ParsedFormat* format = nullptr;
  // A template parsed for this statement only (held apart, so that the
  // object has no member a constant cannot initialize).
  std::unique_ptr<ParsedFormat> runtimeFormat;
  FormatWalk walk;
  bool suppressTerminator = false;
  bool afterCharacterItem = false;  // list-directed: a character item needs no separator
  bool blankZero = false;
  // List-directed input between its items (list_input.h). The value of an
  // r*c stays in `field` while its repeats are owed.
  struct ListInput {
    bool afterValue = false;    // a value was taken and its separator not yet
    bool ended = false;         // a slash ended the values: the items left keep theirs
    std::size_t repeatsLeft = 0;
    bool repeatIsNull = false;  // r* without a value: r null values
    bool quoted = false;        // the value in `field` was written between quotes
  } listInput;

  RecordBuffer record;  // recordBuffer
  RecordBuffer field;   // fieldBuffer
  // A record laid out as in an internal file before its blanks are removed
  // (writeWithoutBlanks, formatted_output.h), when it goes the long way.
  RecordBuffer laidOut;
};

// The process's one statement, made before any code runs (no guard on
// the way to it: every statement asks for it many times).
extern RECIO_PROCESS_WIDE StatementInProgress processStatement;
inline StatementInProgress& statementInProgress() { return processStatement; }

// The open StatementSequences of this thread under which its mode is the
// statement mode: its transfers then leave the mode alone. The mode is each
// thread's own, and so is the count: another thread's sequence says nothing
// of this thread's mode.
extern constinit thread_local int fpModeHeld;

// This thread holds the statement lock: a statement of its own is under way.
extern constinit thread_local bool statementLockHeldHere;

// The code of this thread's READ or WRITE that failed, its code handed back,
// before its end call; 0 when there is none. Each thread's own: the failed
// statement is the one the thread goes on calling.
extern constinit thread_local std::int32_t failedStatementCode;

// The start of OPEN, CLOSE, INQUIRE, READ and WRITE: the lock taken, the
// statement named, the run-time options read if no statement has yet.
void beginStatement(StatementKind kind, StatementUnit unit);
// The start of a statement that names nothing and cannot fail (holding the
// file names): the lock alone; the name of the statement before stays.
void beginStatement();
// The start of STOP: the lock, kept to the process's end, and no name. It
// reads no options: what it prints depends on those a statement before read.
void beginStop();
// The end of every statement but STOP: the lock released, once. The name
// stays. An error report never gets here: the process ends inside the
// statement.
void endStatement();

// The error report of the statement in progress, or between statements of
// the one before (reportError of recio/errors/report.h); the process ends.
[[noreturn]] void reportError(std::int32_t code);

// What a statement does with its failure: the plain form reports it (the
// process ends), the execute form hands its code back to the caller.
enum class OnFailure : std::uint8_t { report, handBack };

// The record buffers, made when the first statement needs them (an OPEN makes
// sure they exist). Returns 0 or BUFFER_ALLOCATION_FAILED.
std::int32_t allocateStatementBuffers();

// The editing modes every transfer starts with: no scale factor, no SP,
// and the run-time options' -noleadzero and hexadecimal case.
EditingState startingModes();

// The begin shared by READ and WRITE: the statement begun, the floating-
// point mode set, a fresh editing state, the template made ready for the
// walk when `forWalk` (a fast road of write_roads.h needs only the kept
// template it was given), and the unit found or connected. Returns 0 or an
// error code; on an error the transfer is still active, and the caller
// either reports it or abandons it.
std::int32_t beginTransfer(const IoStatement& statement, StatementKind kind, bool forWalk = true);

// The template of a transfer made ready for the walk: parsed unless kept,
// the walk at its start. Returns 0 or the parse error.
std::int32_t startTemplate(const IoStatement& statement);

// The end shared by READ and WRITE: a template parsed for the statement
// released, the caller's floating-point mode back, the statement ended.
// Also the way out of a transfer that failed with its code returned to the
// caller.
void finishTransfer();

// The end of a READ's or WRITE's call that returned `rc`: 0 as it is; a
// failure reported, or handed back with the transfer finished. A statement
// that fails so keeps its code for its later calls (laterCallOfStatement)
// unless this call was its end.
std::int32_t endOfTransferCall(std::int32_t rc, OnFailure onFailure, const IoStatement& call);

// A READ's or WRITE's call that is not a begin call, of a statement that is
// not in progress: one that failed with its code handed back, whose later
// calls do nothing and return that code (the end call for the last time),
// or one that never began (0). False for a call of the statement in
// progress, which goes on.
bool laterCallOfStatement(const IoStatement& call, std::int32_t& rc);

// INTERNAL_ERROR for an item of a type class or shape the layer does not
// know, else 0. A known class of a width the editing cannot take (an integer
// of 0 or 24 bits) passes here and is refused by the editing with its size.
std::int32_t checkItem(const DataItem& item);

// The element size in bytes of an item of a known type class.
std::size_t elementSize(const DataItem& item);

// Forgets everything the layer holds between programs: units, run-time
// options, the statement in progress, this thread's open sequences and any
// report. For tests, which run many programs in one process.
void resetRecordLayer();

}  // namespace recio::detail
