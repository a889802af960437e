// recio/format/format_program.h: a kept template compiled into a flat run of steps.
//
// Most executions of a kept template use only its first pass: the items end
// before the template's end would make it revert (every curve-table row and
// header does). For that pass the walk does the same work every time, so the
// template is compiled once, when it is parsed and kept, into steps: literal
// bytes inline, F fields with their constant w and d, A fields, the colon,
// the sign modes, and loops for the groups. A statement whose items fit the
// pass runs the steps; anything else (a template with other descriptors, more
// items than the pass takes, an item of another kind) goes the walk's way,
// which does everything a template allows. Both write the same records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "recio/format/editing_state.h"
#include "recio/format/statement.h"
#include "recio/format/template.h"
#include "recio/units/record_buffer.h"

namespace recio {

enum class ProgramOp : std::uint8_t {
  Literal,    // append the text
  Colon,      // stop when no items remain
  Fixed,      // Fw.d of a 64-bit real, `repeat` times
  Character,  // A or Aw of a character item, `repeat` times
  SignPlus,   // SP
  SignPlain,  // S and SS
  LoopStart,  // a group of `repeat` repetitions begins
  LoopEnd,    // back to the step after the group's LoopStart while repetitions are left
  // A group whose one data descriptor is an F field, among literals and
  // colons (the groups of the curve table's row and header): one item per
  // repetition, its texts copied without a step of their own.
  FixedLoop,
};

// A literal's bytes in the program's texts, as written and without blanks.
// Every text is followed there by PROGRAM_TEXT_PADDING bytes, so that a
// short one is copied in one move of that many.
struct ProgramText {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  std::uint32_t blanklessOffset = 0;
  std::uint32_t blanklessLength = 0;
};

inline constexpr std::size_t PROGRAM_TEXT_PADDING = 16;

struct ProgramStep {
  ProgramOp op = ProgramOp::Literal;
  std::int32_t repeat = 1;
  std::int32_t loopStart = 0;  // LoopEnd: the index of its LoopStart
  ProgramText text;            // Literal
  EditDescriptor descriptor;   // Fixed, Character, FixedLoop: as the walk would hand it over
  // FixedLoop: the literals before the field, up to its first colon and
  // after it, and those after the field, up to its first colon and after
  // it (a later colon in the same run never stops: the items left are the
  // same). A run without a colon has all its text in the first part.
  ProgramText lead, leadRest, trail, trailRest;
  // FixedLoop: lead and leadRest as one, trail and trailRest as one, for
  // the repetitions in which no colon can stop.
  ProgramText before, after;
  bool leadColon = false, trailColon = false;
  // FixedLoop: F fields of the loop's own w and d written before its first
  // repetition, without texts (an F step just before the group, folded in:
  // "f5.1,32767(:\",\",f5.1)" is one step).
  std::int32_t leading = 0;
  bool direct = false;  // Fixed, FixedLoop: F's direct road applies to w and d
};

// A first pass that is nothing but F(w,1) fields of the tenths road joined
// by one text: `leading` fields, then `repeat` repetitions of the text and
// a field, each stopping at a colon before its text when no item is left,
// the whole perhaps repeated by an outer group (the curve table's row,
// "1000(f5.1,32767(:\",\",f5.1))"). Its rows without blanks, under the
// default modes, take a road of their own in runProgram.
struct JoinedFields {
  bool applies = false;
  std::int32_t w = 0;
  std::int32_t leading = 0;
  std::int32_t repeat = 0;
  ProgramText separator;
};

class FormatProgram {
 public:
  // False for a template the steps cannot express: it always goes the walk's way.
  bool compiled() const { return compiled_; }
  // The items the first pass takes before the template's end, at most SIZE_MAX.
  std::size_t firstPassItems() const { return firstPassItems_; }
  std::span<const ProgramStep> steps() const { return steps_; }
  const char* text(std::uint32_t offset) const { return texts_.data() + offset; }
  const JoinedFields& joinedFields() const { return joined_; }

 private:
  friend FormatProgram compileProgram(const ParsedFormat& format);
  std::vector<ProgramStep> steps_;
  std::string texts_;
  std::size_t firstPassItems_ = 0;
  bool compiled_ = false;
  JoinedFields joined_;
};

// Compiles the template's first pass. A template with any descriptor but
// literals, ":", F with a width from 1, A, S, SP and SS, or with a group
// that holds nothing, or nested deeper than the walk allows, is not compiled.
FormatProgram compileProgram(const ParsedFormat& format);

// What runProgram did.
inline constexpr std::int32_t PROGRAM_NOT_TAKEN = -1;

// How the steps write the record.
struct ProgramRun {
  // Every blank of the record is left out: the record is what the full one
  // would be once its blanks are removed.
  bool withoutBlanks = false;
  // The length the record has (or would have, with its blanks), for the
  // caller to hold against a limit.
  std::size_t fullLength = 0;
};

// Runs the steps for a statement that hands over all its items in one call:
// the items and the controls after the last one, up to a ":" or the
// template's end, as the walk and the end of a statement would do them; the
// record is left for the caller to end. Returns 0, an editing error, or
// PROGRAM_NOT_TAKEN when the items do not fit the steps (more than the first
// pass takes, or of another kind than a step edits); the record and the
// editing state may then hold part of the work, and the caller starts again
// from the statement's start by the walk.
std::int32_t runProgram(const FormatProgram& program, std::span<const DataItem> items, EditingState& editing,
                        RecordBuffer& record, ProgramRun& run);

}  // namespace recio
