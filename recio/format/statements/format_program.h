// recio/format/statements/format_program.h: a kept template's first pass compiled into a flat run of steps.
//
// Most executions of a kept template use only its first pass: the items end
// before the template's end would make it revert (every curve-table row and
// header does). For that pass the walk does the same work every time, so the
// template is compiled once, when it is kept, into steps: literal bytes, F
// fields with their constant w and d, A fields, the sign modes, and loops for
// the groups, whose counters are the walk's own group entries. The steps
// place the items and nothing else: the moment the last item is placed, the
// walk (finishControls, walk.h) carries out what follows it from the place
// the steps reached, so the colon and the template's end are read by the walk
// alone. write_roads.h says when a statement takes the steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "recio/format/editing/editing_state.h"
#include "recio/format/statements/statement.h"
#include "recio/format/templates/template.h"
#include "recio/units/record_buffer.h"

namespace recio::detail {

enum class ProgramOp : std::uint8_t {
  Literal,    // append the text
  Fixed,      // Fw.d of a 64-bit real, `repeat` times
  Character,  // A or Aw of a character item, `repeat` times
  SignPlus,   // SP
  SignPlain,  // S and SS
  LoopStart,  // a group of `repeat` repetitions begins
  LoopEnd,    // back to the step after the group's LoopStart while repetitions are left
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
  std::int32_t element = 0;    // the template element the step stands for (LoopEnd: its group's open)
  std::int32_t loopStart = 0;  // LoopEnd: the index of its LoopStart
  ProgramText text;            // Literal
  EditDescriptor descriptor;   // Fixed, Character: as the walk would hand it over
  bool direct = false;         // Fixed: F's direct road applies to w and d
};

// A first pass that is nothing but F(w,1) fields of the tenths road joined
// by one text: `leading` fields, then a group of `repeat` repetitions of the
// text and a field, the whole perhaps repeated by an outer group (the curve
// table's row, "1000(f5.1,32767(:\",\",f5.1))"), where the walk writes
// nothing after the last item wherever it stops. Its rows without blanks
// take a road of their own (runJoinedFields).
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
  // The template compiled; it must outlive the program.
  const ParsedFormat& format() const { return *format_; }
  std::span<const ProgramStep> steps() const { return steps_; }
  const char* text(std::uint32_t offset) const { return texts_.data() + offset; }
  const JoinedFields& joinedFields() const { return joined_; }

 private:
  friend FormatProgram compileProgram(const ParsedFormat& format);
  const ParsedFormat* format_ = nullptr;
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

// What the items of a statement are to the steps, by their kinds and count.
struct ProgramItems {
  bool fit = false;      // each a single value or an array of 64-bit reals or characters, no more than the pass takes
  bool allReal = false;  // and all 64-bit reals
};
ProgramItems programItems(const FormatProgram& program, std::span<const DataItem> items);

// How the steps write the record, and what they did.
struct ProgramRun {
  // Every blank of the record is left out: the record is what the full one
  // would be once its blanks are removed.
  bool withoutBlanks = false;
  // The length the record has (or would have, with its blanks), for the
  // caller to hold against a limit.
  std::size_t fullLength = 0;
  // False when an item met a step that edits another kind: what the steps
  // wrote counts for nothing, and the statement is the walk's from its start.
  bool taken = true;
};

// Runs the steps for a statement that hands over all its items in one call,
// items that programItems found to fit: the items, and after the last one
// what the walk does at a statement's end; the record is left for the
// caller to end. Returns 0 or an editing error.
std::int32_t runProgram(const FormatProgram& program, std::span<const DataItem> items, EditingState& editing,
                        RecordBuffer& record, ProgramRun& run);

// A row of JoinedFields without blanks, its items all 64-bit reals, under
// the statement's starting modes: each field that is not one of a
// pass's leading ones goes behind the text. False, with nothing written,
// when a value needs another road than the tenths one or the room cannot be
// had: the steps then do the row.
bool runJoinedFields(const FormatProgram& program, std::span<const DataItem> items, const EditingState& editing,
                     RecordBuffer& record, std::size_t& fullLength);

}  // namespace recio::detail
