// recio/format/statements/format_program.cpp: compiling a template's first pass, and running it.
#include "recio/format/statements/format_program.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "recio/format/editing/fixed_direct.h"
#include "recio/format/editing/fixed_roads.h"
#include "recio/format/editing/output_editing.h"
#include "recio/format/statements/item_kind.h"
#include "recio/format/templates/walk.h"

namespace recio::detail {

namespace {

constexpr std::size_t MANY = std::numeric_limits<std::size_t>::max();

std::size_t saturatingProduct(std::size_t a, std::size_t b) {
  if (a != 0 && b > MANY / a) return MANY;
  return a * b;
}

std::size_t saturatingSum(std::size_t a, std::size_t b) { return b > MANY - a ? MANY : a + b; }

// Appends a literal's text twice, as written and without its blanks, each
// followed by the padding.
ProgramText addText(std::string& texts, std::string_view text) {
  std::string blankless(text);
  std::erase(blankless, ' ');
  ProgramText t;
  t.offset = static_cast<std::uint32_t>(texts.size());
  t.length = static_cast<std::uint32_t>(text.size());
  texts.append(text).append(PROGRAM_TEXT_PADDING, '\0');
  t.blanklessOffset = static_cast<std::uint32_t>(texts.size());
  t.blanklessLength = static_cast<std::uint32_t>(blankless.size());
  texts.append(blankless).append(PROGRAM_TEXT_PADDING, '\0');
  return t;
}

// What the walk writes after a statement's last item, as the steps' caller
// sees it: the literals into the record (without their blanks when the row
// has none), counted at their full length; the sign modes, which edit
// nothing more. The program holds no other control descriptor.
struct ProgramTail {
  const ParsedFormat& format;
  EditingState& editing;
  RecordBuffer& record;
  ProgramRun& run;

  std::int32_t control(const EditDescriptor& descriptor) {
    switch (descriptor.kind) {
      case DescriptorKind::Literal: {
        const std::string_view text = format.literalText(descriptor);
        const std::size_t start = record.position;
        if (std::int32_t rc = record.append(text.data(), text.size())) return rc;
        run.fullLength += text.size();
        if (run.withoutBlanks) record.dropBlanksSince(start);
        return 0;
      }
      case DescriptorKind::SignPlus: editing.plusSign = true; return 0;
      case DescriptorKind::SignSuppress:
      case DescriptorKind::SignDefault: editing.plusSign = false; return 0;
      default: return 0;
    }
  }
};

// The text the walk writes after the last item when it stands at `walk`.
std::string tailText(FormatWalk walk) {
  struct Recorder {
    const ParsedFormat& format;
    std::string text;
    std::int32_t control(const EditDescriptor& descriptor) {
      if (descriptor.kind == DescriptorKind::Literal) text += format.literalText(descriptor);
      return 0;
    }
  } recorder{*walk.format, {}};
  (void)finishControls(walk, recorder);
  return recorder.text;
}

// The walk as it stands right after the last repetition of the field step
// at `element`, inside no group.
FormatWalk walkAfter(const ParsedFormat& format, std::int32_t element) {
  FormatWalk walk;
  startWalk(walk, format);
  walk.index = element + 1;
  walk.lastData = element;
  return walk;
}

// The steps as JoinedFields (`outer` the group around them, if any), when
// they are F(w,1) fields of the tenths road: an F step of some repeat, then a group
// whose repetitions are texts and one field of the same w, and the walk
// writes nothing after the last item wherever the items end. The texts,
// joined, are the separator.
JoinedFields joinedFieldsOf(const FormatProgram& program, std::span<const ProgramStep> steps,
                            const ProgramStep* outer, std::string& separatorText) {
  JoinedFields joined;
  const ProgramStep* leading = nullptr;
  if (!steps.empty() && steps.front().op == ProgramOp::Fixed) {
    leading = &steps.front();
    steps = steps.subspan(1);
  }
  // The group: LoopStart, literals, the field, LoopEnd.
  if (steps.size() < 3 || steps.front().op != ProgramOp::LoopStart || steps.back().op != ProgramOp::LoopEnd) {
    return joined;
  }
  const ProgramStep& group = steps.front();
  const ProgramStep& field = steps[steps.size() - 2];
  const std::span<const ProgramStep> texts = steps.subspan(1, steps.size() - 3);
  const bool textsOnly = std::all_of(texts.begin(), texts.end(), [](const ProgramStep& s) {
    return s.op == ProgramOp::Literal;
  });
  const EditDescriptor& f = field.descriptor;
  if (!textsOnly || field.op != ProgramOp::Fixed || field.repeat != 1 ||
      fixedRoadOf(f.w, f.d, 0) != FixedRoad::tenths) {
    return joined;
  }
  if (leading != nullptr && (leading->descriptor.w != f.w || leading->descriptor.d != f.d)) return joined;
  std::string separator;
  for (const ProgramStep& text : texts) separator.append(program.text(text.text.offset), text.text.length);

  // Where the items can end: before any, after the last leading field, after
  // the field of a repetition with more to come and of the last, in the
  // first pass and the last.
  const ParsedFormat& format = program.format();
  std::vector<FormatWalk> stops;
  FormatWalk start;
  startWalk(start, format);
  stops.push_back(start);
  const std::int32_t passes = outer != nullptr ? outer->repeat : 1;
  for (const std::int32_t left : {passes, 1}) {
    const FormatWalk::GroupEntry outerEntry{passes, left, outer != nullptr ? outer->element + 1 : 0};
    auto after = [&](std::int32_t element, std::initializer_list<FormatWalk::GroupEntry> inner) {
      FormatWalk walk = walkAfter(format, element);
      if (outer != nullptr) walk.groups[static_cast<std::size_t>(walk.depth++)] = outerEntry;
      for (const FormatWalk::GroupEntry& entry : inner) walk.groups[static_cast<std::size_t>(walk.depth++)] = entry;
      stops.push_back(walk);
    };
    if (leading != nullptr) after(leading->element, {});
    for (const std::int32_t repetitionsLeft : {group.repeat, 1}) {
      after(field.element, {{group.repeat, repetitionsLeft, group.element + 1}});
    }
  }
  for (const FormatWalk& stop : stops) {
    if (!tailText(stop).empty()) return joined;
  }
  std::string blankless = separator;
  std::erase(blankless, ' ');
  if (blankless.size() > sizeof(std::uint64_t)) return joined;

  joined.applies = true;
  joined.w = f.w;
  joined.leading = leading != nullptr ? leading->repeat : 0;
  joined.repeat = group.repeat;
  separatorText = separator;
  return joined;
}

}  // namespace

FormatProgram compileProgram(const ParsedFormat& format) {
  FormatProgram program;
  std::vector<ProgramStep>& steps = program.steps_;
  // Open LoopStarts, and the repetitions a step inside them is done.
  std::vector<std::int32_t> open;
  std::vector<std::size_t> times{1};
  std::size_t items = 0;
  for (std::size_t i = 0; i + 1 < format.size(); ++i) {
    const EditDescriptor& element = format[i];
    ProgramStep step;
    step.descriptor = element;
    step.element = static_cast<std::int32_t>(i);
    switch (element.kind) {
      case DescriptorKind::Literal:
        step.op = ProgramOp::Literal;
        step.text = addText(program.texts_, format.literalText(element));
        break;
      // While items remain a colon does nothing; after the last one the
      // walk reads it.
      case DescriptorKind::Colon: continue;
      case DescriptorKind::SignPlus: step.op = ProgramOp::SignPlus; break;
      case DescriptorKind::SignSuppress:
      case DescriptorKind::SignDefault: step.op = ProgramOp::SignPlain; break;
      case DescriptorKind::Fixed:
      case DescriptorKind::Character:
        // F0.d has no fixed width; F without a width takes its default by
        // the item's kind: both are the walk's.
        if (element.kind == DescriptorKind::Fixed && (!element.widthGiven || element.w < 1)) return FormatProgram{};
        step.op = element.kind == DescriptorKind::Fixed ? ProgramOp::Fixed : ProgramOp::Character;
        step.repeat = element.repeat;
        step.direct =
            element.kind == DescriptorKind::Fixed && fixedRoadOf(element.w, element.d, 0) != FixedRoad::digitString;
        items = saturatingSum(items, saturatingProduct(times.back(), static_cast<std::size_t>(element.repeat)));
        break;
      case DescriptorKind::GroupOpen:
        if (element.hollow || open.size() == static_cast<std::size_t>(MAX_GROUP_DEPTH)) return FormatProgram{};
        step.op = ProgramOp::LoopStart;
        step.repeat = element.repeat;
        open.push_back(static_cast<std::int32_t>(steps.size()));
        times.push_back(saturatingProduct(times.back(), static_cast<std::size_t>(element.repeat)));
        break;
      case DescriptorKind::GroupClose:
        step.op = ProgramOp::LoopEnd;
        step.loopStart = open.back();
        step.element = steps[static_cast<std::size_t>(open.back())].element;
        open.pop_back();
        times.pop_back();
        break;
      default: return FormatProgram{};
    }
    steps.push_back(step);
  }
  program.format_ = &format;
  program.firstPassItems_ = items;
  program.compiled_ = true;
  // The steps alone, or inside an outer group.
  std::string separator;
  program.joined_ = joinedFieldsOf(program, steps, nullptr, separator);
  if (!program.joined_.applies && steps.size() >= 2 && steps.front().op == ProgramOp::LoopStart &&
      steps.back().op == ProgramOp::LoopEnd && steps.back().loopStart == 0) {
    program.joined_ = joinedFieldsOf(program, std::span(steps).subspan(1, steps.size() - 2), &steps.front(), separator);
  }
  if (program.joined_.applies) program.joined_.separator = addText(program.texts_, separator);
  return program;
}

ProgramItems programItems(const FormatProgram& program, std::span<const DataItem> items) {
  ProgramItems seen;
  bool allReal = true;
  std::size_t elements = 0;
  for (const DataItem& item : items) {
    const bool real =
        item.kind == KIND_REAL64 || (typeClassOf(item.kind) == TYPE_REAL && bitsOf(item.kind) == 64);
    if (!real && typeClassOf(item.kind) != TYPE_CHARACTER) return seen;
    if (item.shape == ItemShape::array) {
      elements += item.count;
    } else if (item.shape == ItemShape::single) {
      ++elements;
    } else {
      return seen;
    }
    allReal = allReal && real;
  }
  seen.fit = elements <= program.firstPassItems();
  seen.allReal = allReal;
  return seen;
}

namespace {

// The items of a statement, element by element: `left` more of the
// current item from `element` on, in steps of `stride`.
struct ElementCursor {
  const DataItem* nextItem;
  const DataItem* current = nullptr;
  std::size_t left = 0;
  const char* element = nullptr;
  std::size_t stride = 0;
  std::size_t remaining = 0;  // elements of all items not yet taken

  // The next element, or null when it is not of the type class the step
  // edits. Only called while elements remain.
  const char* take(std::uint32_t typeClass) {
    while (left == 0) {
      current = nextItem++;
      left = current->shape == ItemShape::array ? current->count : 1;
      element = static_cast<const char*>(current->address);
      stride = typeClassOf(current->kind) == TYPE_CHARACTER ? current->length : sizeof(double);
    }
    if (typeClassOf(current->kind) != typeClass) return nullptr;
    const char* taken = element;
    element += stride;
    --left;
    --remaining;
    return taken;
  }
};

// An F step's field of the 64-bit real at `element`: its direct road, or
// the digit string where that leaves the value.
std::int32_t placeFixed(const ProgramStep& step, const char* element, const EditingState& editing,
                        RecordBuffer& record, ProgramRun& run) {
  double value;
  std::memcpy(&value, element, sizeof value);
  const EditDescriptor& f = step.descriptor;
  run.fullLength += static_cast<std::size_t>(f.w);
  if (step.direct) {
    if (std::int32_t rc = record.prepareAppend(static_cast<std::size_t>(f.w) + FIXED_DIRECT_SLACK)) return rc;
    const std::int32_t length = writeFixedDirect(record.cursor(), value, f.w, f.d, editing, run.withoutBlanks, true);
    if (length >= 0) {
      record.advance(static_cast<std::size_t>(length));
      return 0;
    }
  }
  return run.withoutBlanks ? editFixedWithoutBlanks(f, value, editing, record) : editReal(f, value, editing, record);
}

// An A step's field of a character item's text.
std::int32_t placeCharacter(const ProgramStep& step, std::string_view text, RecordBuffer& record, ProgramRun& run) {
  const std::size_t start = record.position;
  if (std::int32_t rc = editCharacter(step.descriptor, text, record)) return rc;
  run.fullLength += record.position - start;
  if (run.withoutBlanks) record.dropBlanksSince(start);
  return 0;
}

}  // namespace

std::int32_t runProgram(const FormatProgram& program, std::span<const DataItem> items, EditingState& editing,
                        RecordBuffer& record, ProgramRun& run) {
  ElementCursor cursor{items.data()};
  for (const DataItem& item : items) cursor.remaining += item.shape == ItemShape::array ? item.count : 1;
  const bool withoutBlanks = run.withoutBlanks;
  run.fullLength = 0;
  run.taken = true;
  // The loops count their repetitions in the walk's own group entries, so
  // that the walk can go on from where the last item was placed.
  FormatWalk walk;
  startWalk(walk, program.format());
  ProgramTail tail{program.format(), editing, record, run};
  if (cursor.remaining == 0) return finishControls(walk, tail);
  const std::span<const ProgramStep> steps = program.steps();
  // After the last item of a field step's r-th repetition.
  auto finishAfter = [&](const ProgramStep& step, std::int32_t r) {
    walk.index = step.element + 1;
    walk.lastData = step.element;
    walk.pending = step.repeat - 1 - r;
    return finishControls(walk, tail);
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const ProgramStep& step = steps[i];
    switch (step.op) {
      case ProgramOp::Literal: {
        run.fullLength += step.text.length;
        const char* text = program.text(withoutBlanks ? step.text.blanklessOffset : step.text.offset);
        if (std::int32_t rc = record.append(text, withoutBlanks ? step.text.blanklessLength : step.text.length)) {
          return rc;
        }
        break;
      }
      case ProgramOp::Fixed:
      case ProgramOp::Character:
        for (std::int32_t r = 0; r < step.repeat; ++r) {
          const bool fixed = step.op == ProgramOp::Fixed;
          const char* taken = cursor.take(fixed ? TYPE_REAL : TYPE_CHARACTER);
          if (taken == nullptr) {
            run.taken = false;
            return 0;
          }
          const std::int32_t rc = fixed ? placeFixed(step, taken, editing, record, run)
                                        : placeCharacter(step, std::string_view(taken, cursor.current->length), record, run);
          if (rc != 0) return rc;
          if (cursor.remaining == 0) return finishAfter(step, r);
        }
        break;
      case ProgramOp::SignPlus: editing.plusSign = true; break;
      case ProgramOp::SignPlain: editing.plusSign = false; break;
      case ProgramOp::LoopStart:
        walk.groups[static_cast<std::size_t>(walk.depth++)] = {step.repeat, step.repeat, step.element + 1};
        break;
      case ProgramOp::LoopEnd:
        if (--walk.groups[static_cast<std::size_t>(walk.depth - 1)].left > 0) {
          i = static_cast<std::size_t>(step.loopStart);
        } else {
          --walk.depth;
        }
        break;
    }
  }
  // Items left at the template's end would make it revert: the walk's work.
  run.taken = false;
  return 0;
}

namespace {

// runJoinedFields with the field's width W and its layout as constants when
// W is not 0.
template <std::int32_t W>
[[gnu::always_inline]] inline bool runJoinedFieldsOf(const FormatProgram& program, std::span<const DataItem> items,
                                                     const TenthsLayout& layout, RecordBuffer& record,
                                                     std::size_t& fullLength) {
  const JoinedFields& joined = program.joinedFields();
  const std::int32_t w = W != 0 ? W : joined.w;
  std::size_t elements = 0;
  for (const DataItem& item : items) elements += item.shape == ItemShape::array ? item.count : 1;
  std::uint64_t separator;
  std::memcpy(&separator, program.text(joined.separator.blanklessOffset), sizeof separator);
  const std::size_t separatorLength = joined.separator.blanklessLength;
  const std::size_t leading = static_cast<std::size_t>(joined.leading);
  const std::size_t pass = leading + static_cast<std::size_t>(joined.repeat);
  const std::size_t perField = static_cast<std::size_t>(w) + separatorLength;
  if (elements > (MANY - PROGRAM_TEXT_PADDING - FIXED_DIRECT_SLACK) / perField ||
      record.prepareAppend(elements * perField + PROGRAM_TEXT_PADDING + FIXED_DIRECT_SLACK) != 0) {
    return false;
  }
  char* const start = record.cursor();
  char* out = start;
  std::size_t place = 0;  // of the next field in its pass
  std::size_t separators = 0;
  for (const DataItem& item : items) {
    const char* element = static_cast<const char*>(item.address);
    const char* const end = element + (item.shape == ItemShape::array ? item.count : 1) * sizeof(double);
    for (; element != end; element += sizeof(double)) {
      if (place >= leading) {
        std::memcpy(out, &separator, sizeof separator);
        out += separatorLength;
        ++separators;
      }
      double value;
      std::memcpy(&value, element, sizeof value);
      const std::int32_t length = writeFixedTenths(out, value, w, layout, true, true);
      if (length < 0) return false;
      out += length;
      if (++place == pass) place = 0;
    }
  }
  record.advance(static_cast<std::size_t>(out - start));
  fullLength = elements * static_cast<std::size_t>(w) + separators * joined.separator.length;
  return true;
}

}  // namespace

bool runJoinedFields(const FormatProgram& program, std::span<const DataItem> items, const EditingState& editing,
                     RecordBuffer& record, std::size_t& fullLength) {
  const std::int32_t w = program.joinedFields().w;
  // The curve table's row, F5.1 under the default modes, compiled with its
  // width and layout as constants; any other joined row reads them.
  if (w == 5 && !editing.plusSign && !editing.noLeadZero) {
    return runJoinedFieldsOf<5>(program, items, tenthsLayout(5, EditingState{}), record, fullLength);
  }
  return runJoinedFieldsOf<0>(program, items, tenthsLayout(w, editing), record, fullLength);
}

}  // namespace recio::detail
