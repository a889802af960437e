// recio/format/format_program.cpp: compiling a template's first pass, and running it.
#include "recio/format/format_program.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "recio/format/fixed_direct.h"
#include "recio/format/output_editing.h"
#include "recio/format/walk.h"

namespace recio {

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

// The texts of a run of literal steps, as one.
ProgramText joinedText(std::string& texts, const FormatProgram& program, std::span<const ProgramStep> run) {
  std::string joined;
  for (const ProgramStep& step : run) joined.append(program.text(step.text.offset), step.text.length);
  return addText(texts, joined);
}

// Copies a text at `out` and returns its end. `out` has room for the
// padding past the text.
inline char* copyText(char* out, const char* text, std::uint32_t length) {
  if (length <= PROGRAM_TEXT_PADDING) {
    std::memcpy(out, text, PROGRAM_TEXT_PADDING);
  } else {
    std::memcpy(out, text, length);
  }
  return out + length;
}

// Collapses the group whose steps begin at `start` (its LoopStart) into
// one FixedLoop when its only data descriptor is an F field of repeat 1 and
// the rest are literals and colons.
bool collapseFixedLoop(FormatProgram& program, std::vector<ProgramStep>& steps, std::size_t start,
                       std::string& texts) {
  const std::span<const ProgramStep> body(steps.data() + start + 1, steps.size() - start - 1);
  std::size_t field = body.size();
  for (std::size_t i = 0; i < body.size(); ++i) {
    switch (body[i].op) {
      case ProgramOp::Literal:
      case ProgramOp::Colon: break;
      case ProgramOp::Fixed:
        if (field != body.size() || body[i].repeat != 1) return false;
        field = i;
        break;
      default: return false;
    }
  }
  if (field == body.size()) return false;
  // A run of literals and colons: the text before its first colon, and the rest.
  auto split = [&](std::span<const ProgramStep> run, ProgramText& first, ProgramText& rest, bool& colon) {
    const auto at = std::find_if(run.begin(), run.end(), [](const ProgramStep& s) { return s.op == ProgramOp::Colon; });
    colon = at != run.end();
    std::vector<ProgramStep> before(run.begin(), at), after(at, run.end());
    std::erase_if(after, [](const ProgramStep& s) { return s.op == ProgramOp::Colon; });
    first = joinedText(texts, program, before);
    rest = joinedText(texts, program, after);
  };
  ProgramStep loop;
  loop.op = ProgramOp::FixedLoop;
  loop.repeat = steps[start].repeat;
  loop.descriptor = body[field].descriptor;
  loop.direct = body[field].direct;
  split(body.first(field), loop.lead, loop.leadRest, loop.leadColon);
  split(body.subspan(field + 1), loop.trail, loop.trailRest, loop.trailColon);
  std::vector<ProgramStep> lead(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(field));
  std::vector<ProgramStep> trail(body.begin() + static_cast<std::ptrdiff_t>(field) + 1, body.end());
  std::erase_if(lead, [](const ProgramStep& s) { return s.op == ProgramOp::Colon; });
  std::erase_if(trail, [](const ProgramStep& s) { return s.op == ProgramOp::Colon; });
  loop.before = joinedText(texts, program, lead);
  loop.after = joinedText(texts, program, trail);
  steps.resize(start);
  steps.push_back(loop);
  return true;
}

// Folds an F step of the same w and d just before a FixedLoop (the last
// step) into it, as its leading fields.
void foldLeadingFields(std::vector<ProgramStep>& steps) {
  if (steps.size() < 2) return;
  ProgramStep& loop = steps.back();
  const ProgramStep& field = steps[steps.size() - 2];
  if (field.op != ProgramOp::Fixed || field.direct != loop.direct || field.descriptor.w != loop.descriptor.w ||
      field.descriptor.d != loop.descriptor.d) {
    return;
  }
  loop.leading = field.repeat;
  steps.erase(steps.end() - 2);
}

// The steps as JoinedFields, when they are one FixedLoop (perhaps alone in
// an outer group) whose repetitions are a short text after a colon and an
// F(w,1) field of the tenths road, nothing after it.
JoinedFields joinedFieldsOf(const std::vector<ProgramStep>& steps) {
  JoinedFields joined;
  const bool alone = steps.size() == 1;
  const bool grouped = steps.size() == 3 && steps[0].op == ProgramOp::LoopStart && steps[2].op == ProgramOp::LoopEnd;
  if (!alone && !grouped) return joined;
  const ProgramStep& loop = steps[alone ? 0 : 1];
  const EditDescriptor& field = loop.descriptor;
  if (loop.op != ProgramOp::FixedLoop || !loop.direct || field.d != 1 || field.w < TENTHS_NARROWEST ||
      field.w > TENTHS_WIDEST) {
    return joined;
  }
  if (!loop.leadColon || loop.lead.length != 0 || loop.trailColon || loop.after.length != 0 ||
      loop.leadRest.blanklessLength > sizeof(std::uint64_t)) {
    return joined;
  }
  joined.applies = true;
  joined.w = field.w;
  joined.leading = loop.leading;
  joined.repeat = loop.repeat;
  joined.separator = loop.leadRest;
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
    switch (element.kind) {
      case DescriptorKind::Literal:
        step.op = ProgramOp::Literal;
        step.text = addText(program.texts_, format.literalText(element));
        break;
      case DescriptorKind::Colon: step.op = ProgramOp::Colon; break;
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
        step.direct = element.kind == DescriptorKind::Fixed && fixedDirectApplies(element.w, element.d);
        items = saturatingSum(items, saturatingProduct(times.back(), static_cast<std::size_t>(element.repeat)));
        break;
      case DescriptorKind::GroupOpen:
        if (element.hollow || open.size() == static_cast<std::size_t>(MAX_GROUP_DEPTH)) return FormatProgram{};
        step.op = ProgramOp::LoopStart;
        step.repeat = element.repeat;
        open.push_back(static_cast<std::int32_t>(steps.size()));
        times.push_back(saturatingProduct(times.back(), static_cast<std::size_t>(element.repeat)));
        break;
      case DescriptorKind::GroupClose: {
        const std::int32_t start = open.back();
        open.pop_back();
        times.pop_back();
        if (collapseFixedLoop(program, steps, static_cast<std::size_t>(start), program.texts_)) {
          foldLeadingFields(steps);
          continue;
        }
        step.op = ProgramOp::LoopEnd;
        step.loopStart = start;
        break;
      }
      default: return FormatProgram{};
    }
    steps.push_back(step);
  }
  program.firstPassItems_ = items;
  program.compiled_ = true;
  program.joined_ = joinedFieldsOf(steps);
  return program;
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

  // Moves to the item of the next element, without taking it. Only called
  // while elements remain.
  void ready() {
    while (left == 0) {
      current = nextItem++;
      left = current->shape == ItemShape::array ? current->count : 1;
      element = static_cast<const char*>(current->address);
      stride = typeClassOf(current->kind) == TYPE_CHARACTER ? current->length : sizeof(double);
    }
  }

  // The next element, or null when it is not of the type class the step
  // edits. Only called while elements remain.
  const char* take(std::uint32_t typeClass) {
    ready();
    if (typeClassOf(current->kind) != typeClass) return nullptr;
    const char* taken = element;
    element += stride;
    --left;
    --remaining;
    return taken;
  }
};

// An F field by the general editors, for a value the direct road leaves.
std::int32_t editFixedField(const EditDescriptor& descriptor, double value, const EditingState& editing,
                            RecordBuffer& record, bool withoutBlanks) {
  return withoutBlanks ? editFixedWithoutBlanks(descriptor, value, editing, record)
                       : editReal(descriptor, value, editing, record);
}

// The bytes of one of a FixedLoop's texts as this run writes them.
struct LoopText {
  const char* bytes;
  std::uint32_t length;
};

LoopText loopText(const FormatProgram& program, const ProgramText& text, bool withoutBlanks) {
  return withoutBlanks ? LoopText{program.text(text.blanklessOffset), text.blanklessLength}
                       : LoopText{program.text(text.offset), text.length};
}

// Repetitions of a FixedLoop in which no colon can stop, over `n`
// consecutive 64-bit reals: the texts before the field, the field by the
// direct road, the texts after it. Returns how many were done; fewer than
// n when a value needs the general road, the texts before it written.
// Plain: the statement's modes are known to be the defaults
// (hasDefaultModes), so the direct road is compiled for them.
template <std::int32_t W, std::int32_t D, bool WithoutBlanks, bool Plain>
[[gnu::always_inline]] inline std::size_t runDirectRepetitions(char*& out, const char* elements, std::size_t n,
                                                               LoopText before, LoopText after, std::int32_t w,
                                                               std::int32_t d, const EditingState given) {
  const EditingState modes = Plain ? EditingState{} : given;
  char* o = out;
  const char* element = elements;
  const char* const end = elements + n * sizeof(double);
  if (before.length <= sizeof(std::uint64_t) && after.length <= sizeof(std::uint64_t)) {
    // Short texts (the table's comma) held in words, each stored whole, an
    // empty one too: the store lands in the room past the record, where the
    // field goes next.
    std::uint64_t first, second;
    std::memcpy(&first, before.bytes, sizeof first);
    std::memcpy(&second, after.bytes, sizeof second);
    const std::size_t firstLength = before.length, secondLength = after.length;
    for (; element != end; element += sizeof(double)) {
      std::memcpy(o, &first, sizeof first);
      o += firstLength;
      double value;
      std::memcpy(&value, element, sizeof value);
      const std::int32_t length =
          writeFixedDirect(o, value, W != 0 ? W : w, W != 0 ? D : d, modes, WithoutBlanks, true);
      if (length < 0) break;
      o += length;
      std::memcpy(o, &second, sizeof second);
      o += secondLength;
    }
  } else {
    for (; element != end; element += sizeof(double)) {
      if (before.length != 0) o = copyText(o, before.bytes, before.length);
      double value;
      std::memcpy(&value, element, sizeof value);
      const std::int32_t length =
          writeFixedDirect(o, value, W != 0 ? W : w, W != 0 ? D : d, modes, WithoutBlanks, true);
      if (length < 0) break;
      o += length;
      if (after.length != 0) o = copyText(o, after.bytes, after.length);
    }
  }
  out = o;
  return static_cast<std::size_t>(element - elements) / sizeof(double);
}

// A FixedLoop's repetitions. Returns 0 and sets `stopped` when the items
// ended the statement inside the group. W and D, when not 0, are the
// field's w and d as constants, so that the direct road is compiled for
// them; WithoutBlanks likewise, and Plain when the statement's modes are
// known to be the defaults (no SP, no -noleadzero, no scale factor).
template <std::int32_t W, std::int32_t D, bool WithoutBlanks, bool Plain>
std::int32_t runFixedLoop(const FormatProgram& program, const ProgramStep& loop, ElementCursor& items,
                          const EditingState& editing, RecordBuffer& record, std::size_t& fullLength,
                          bool& stopped) {
  // What the direct runs read is copied into locals first: the field bytes
  // written through a char pointer could alias any of it. The texts of a
  // repetition step by step are read where they are used.
  const LoopText before = loopText(program, loop.before, WithoutBlanks);
  const LoopText after = loopText(program, loop.after, WithoutBlanks);
  const bool leadColon = loop.leadColon;
  const bool trailColon = loop.trailColon;
  const bool direct = loop.direct;
  const std::int32_t repeat = loop.repeat;
  const EditingState modes = Plain ? EditingState{} : editing;
  const std::int32_t w = W != 0 ? W : loop.descriptor.w;
  const std::int32_t d = W != 0 ? D : loop.descriptor.d;
  // The full length of the texts up to each place where a repetition may
  // stop, and of a whole repetition.
  const std::size_t toLeadColon = loop.lead.length;
  const std::size_t toField = toLeadColon + loop.leadRest.length;
  const std::size_t toTrailColon = toField + static_cast<std::size_t>(w) + loop.trail.length;
  const std::size_t repetition = toTrailColon + loop.trailRest.length;
  // Room for every repetition the items can reach (one more than they
  // fill, for the texts before a stop), with the slack of the copies.
  const std::size_t leading = std::min(static_cast<std::size_t>(loop.leading), items.remaining);
  const std::size_t reach = std::min(static_cast<std::size_t>(repeat), items.remaining + 1);
  const std::size_t room =
      leading * static_cast<std::size_t>(w) + reach * repetition + PROGRAM_TEXT_PADDING + FIXED_DIRECT_SLACK;
  if (std::int32_t rc = record.prepareAppend(room)) return rc;

  char* out = record.cursor();
  std::int32_t r = 0;
  std::size_t partial = 0;
  std::size_t head = 0;  // the full length of the leading fields
  std::int32_t rc = 0;
  // One field by the general editors, at `out`.
  auto generalField = [&](double value) {
    record.advance(static_cast<std::size_t>(out - record.cursor()));
    if (std::int32_t code = editFixedField(loop.descriptor, value, modes, record, WithoutBlanks)) return code;
    // They may have moved the buffer: room again.
    if (std::int32_t code = record.prepareAppend(room)) return code;
    out = record.cursor();
    return 0;
  };
  // The next item's field: the direct road where it applies, else the general one.
  auto nextField = [&]() __attribute__((always_inline)) -> std::int32_t {
    const char* taken = items.take(TYPE_REAL);
    if (taken == nullptr) return PROGRAM_NOT_TAKEN;
    double value;
    std::memcpy(&value, taken, sizeof value);
    const std::int32_t length = direct ? writeFixedDirect(out, value, w, d, modes, WithoutBlanks, true) : -1;
    if (length < 0) return generalField(value);
    out += length;
    return 0;
  };
  // The leading fields, as F steps of their own would write them.
  for (std::int32_t k = 0; k < loop.leading && rc == 0; ++k) {
    if (items.remaining == 0) {
      stopped = true;
      break;
    }
    if ((rc = nextField()) != 0) break;
    head += static_cast<std::size_t>(w);
  }
  // A repetition that starts with its colon stops at once when no item is left.
  const bool stopsFirst = leadColon && loop.lead.length == 0;
  while (r < repeat && !stopped && rc == 0) {
    // A run of repetitions over the current item's elements, none of them
    // the last element of the statement when a colon follows the field.
    if (stopsFirst && items.remaining == 0) {
      stopped = true;
      break;
    }
    std::size_t run = 0;
    if (direct && items.remaining > 0) items.ready();
    if (direct && items.left > 0 && typeClassOf(items.current->kind) == TYPE_REAL) {
      run = std::min(static_cast<std::size_t>(repeat - r), items.left);
      if (trailColon && run == items.remaining) --run;
    }
    if (run > 0) {
      const std::size_t done =
          runDirectRepetitions<W, D, WithoutBlanks, Plain>(out, items.element, run, before, after, w, d, modes);
      items.element += done * sizeof(double);
      items.left -= done;
      items.remaining -= done;
      r += static_cast<std::int32_t>(done);
      if (done < run) {
        // The value the direct road left, then the rest of its repetition.
        double value;
        std::memcpy(&value, items.take(TYPE_REAL), sizeof value);
        if ((rc = generalField(value)) != 0) break;
        if (after.length != 0) out = copyText(out, after.bytes, after.length);
        ++r;
      }
      continue;
    }
    // One repetition step by step, with its colons.
    const auto copyPart = [&](const ProgramText& part) {
      const LoopText text = loopText(program, part, WithoutBlanks);
      if (text.length != 0) out = copyText(out, text.bytes, text.length);
    };
    copyPart(loop.lead);
    if (leadColon && items.remaining == 0) {
      stopped = true, partial = toLeadColon;
      break;
    }
    copyPart(loop.leadRest);
    if (items.remaining == 0) {
      stopped = true, partial = toField;
      break;
    }
    if ((rc = nextField()) != 0) break;
    copyPart(loop.trail);
    if (trailColon && items.remaining == 0) {
      stopped = true, partial = toTrailColon;
      break;
    }
    copyPart(loop.trailRest);
    ++r;
  }
  record.advance(static_cast<std::size_t>(out - record.cursor()));
  fullLength += head + static_cast<std::size_t>(r) * repetition + partial;
  return rc;
}

using FixedLoopRunner = std::int32_t (*)(const FormatProgram&, const ProgramStep&, ElementCursor&,
                                        const EditingState&, RecordBuffer&, std::size_t&, bool&);

// The runner for the loop's field: F3.1 to F8.1 (the curve table's F4.1
// and F5.1 among them) with their widths as constants, and for the default
// modes as well, any other the same code with the widths and modes read.
template <bool WithoutBlanks, bool Plain>
FixedLoopRunner fixedLoopRunner(const EditDescriptor& field) {
  if (field.d == 1) {
    switch (field.w) {
      case 3: return runFixedLoop<3, 1, WithoutBlanks, Plain>;
      case 4: return runFixedLoop<4, 1, WithoutBlanks, Plain>;
      case 5: return runFixedLoop<5, 1, WithoutBlanks, Plain>;
      case 6: return runFixedLoop<6, 1, WithoutBlanks, Plain>;
      case 7: return runFixedLoop<7, 1, WithoutBlanks, Plain>;
      case 8: return runFixedLoop<8, 1, WithoutBlanks, Plain>;
      default: break;
    }
  }
  return runFixedLoop<0, 0, WithoutBlanks, false>;
}

FixedLoopRunner fixedLoopRunner(const EditDescriptor& field, bool withoutBlanks, const EditingState& editing) {
  const bool plain = hasDefaultModes(editing);
  if (withoutBlanks) return plain ? fixedLoopRunner<true, true>(field) : fixedLoopRunner<true, false>(field);
  return plain ? fixedLoopRunner<false, true>(field) : fixedLoopRunner<false, false>(field);
}

// A row of JoinedFields without blanks under the default modes, the
// items all 64-bit reals, `count` elements in all: each field that is not
// one of a pass's leading ones goes behind the text. False, with nothing
// written, when a value needs another road than the tenths one or the room
// cannot be had: the steps then do the row.
template <std::int32_t W>
bool runJoinedFields(const FormatProgram& program, std::span<const DataItem> items, std::size_t count,
                     RecordBuffer& record, std::size_t& fullLength) {
  const JoinedFields& joined = program.joinedFields();
  const std::int32_t w = W != 0 ? W : joined.w;
  std::uint64_t separator;
  std::memcpy(&separator, program.text(joined.separator.blanklessOffset), sizeof separator);
  const std::size_t separatorLength = joined.separator.blanklessLength;
  const std::size_t leading = static_cast<std::size_t>(joined.leading);
  const std::size_t pass = leading + static_cast<std::size_t>(joined.repeat);
  const std::size_t perField = static_cast<std::size_t>(w) + separatorLength;
  if (count > (MANY - PROGRAM_TEXT_PADDING - FIXED_DIRECT_SLACK) / perField ||
      record.prepareAppend(count * perField + PROGRAM_TEXT_PADDING + FIXED_DIRECT_SLACK) != 0) {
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
      const std::int32_t length = writeFixedTenths(out, value, w, tenthsLayout(w, EditingState{}), true, true);
      if (length < 0) return false;
      out += length;
      if (++place == pass) place = 0;
    }
  }
  record.advance(static_cast<std::size_t>(out - start));
  fullLength = count * static_cast<std::size_t>(w) + separators * joined.separator.length;
  return true;
}

}  // namespace

std::int32_t runProgram(const FormatProgram& program, std::span<const DataItem> items, EditingState& editing,
                        RecordBuffer& record, ProgramRun& run) {
  // The items are checked before anything is written: their kinds, and that
  // the first pass takes them all.
  ElementCursor cursor{items.data()};
  bool allReal = true;
  for (const DataItem& item : items) {
    if (item.shape != ItemShape::single && item.shape != ItemShape::array) return PROGRAM_NOT_TAKEN;
    const std::uint32_t typeClass = typeClassOf(item.kind);
    if (!(typeClass == TYPE_REAL && bitsOf(item.kind) == 64) && typeClass != TYPE_CHARACTER) return PROGRAM_NOT_TAKEN;
    allReal = allReal && typeClass == TYPE_REAL;
    cursor.remaining += item.shape == ItemShape::array ? item.count : 1;
  }
  if (cursor.remaining > program.firstPassItems()) return PROGRAM_NOT_TAKEN;

  const bool withoutBlanks = run.withoutBlanks;
  std::size_t& fullLength = run.fullLength;
  fullLength = 0;
  if (withoutBlanks && allReal && program.joinedFields().applies && hasDefaultModes(editing)) {
    const bool done = program.joinedFields().w == 5
                          ? runJoinedFields<5>(program, items, cursor.remaining, record, fullLength)
                          : runJoinedFields<0>(program, items, cursor.remaining, record, fullLength);
    if (done) return 0;
  }
  std::int32_t loops[MAX_GROUP_DEPTH];
  std::int32_t depth = 0;
  const std::span<const ProgramStep> steps = program.steps();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const ProgramStep& step = steps[i];
    switch (step.op) {
      case ProgramOp::Literal: {
        fullLength += step.text.length;
        const char* text = program.text(withoutBlanks ? step.text.blanklessOffset : step.text.offset);
        if (std::int32_t rc = record.append(text, withoutBlanks ? step.text.blanklessLength : step.text.length)) {
          return rc;
        }
        break;
      }
      case ProgramOp::Colon:
        if (cursor.remaining == 0) return 0;
        break;
      case ProgramOp::Fixed:
        for (std::int32_t r = 0; r < step.repeat; ++r) {
          if (cursor.remaining == 0) return 0;
          const char* taken = cursor.take(TYPE_REAL);
          if (taken == nullptr) return PROGRAM_NOT_TAKEN;
          double value;
          std::memcpy(&value, taken, sizeof value);
          fullLength += static_cast<std::size_t>(step.descriptor.w);
          if (step.direct) {
            const std::int32_t w = step.descriptor.w;
            if (std::int32_t rc = record.prepareAppend(static_cast<std::size_t>(w) + FIXED_DIRECT_SLACK)) return rc;
            const std::int32_t length =
                writeFixedDirect(record.cursor(), value, w, step.descriptor.d, editing, withoutBlanks, true);
            if (length >= 0) {
              record.advance(static_cast<std::size_t>(length));
              continue;
            }
          }
          if (std::int32_t rc = editFixedField(step.descriptor, value, editing, record, withoutBlanks)) return rc;
        }
        break;
      case ProgramOp::Character:
        for (std::int32_t r = 0; r < step.repeat; ++r) {
          if (cursor.remaining == 0) return 0;
          const char* taken = cursor.take(TYPE_CHARACTER);
          if (taken == nullptr) return PROGRAM_NOT_TAKEN;
          const std::size_t start = record.position;
          if (std::int32_t rc = editCharacter(step.descriptor, std::string_view(taken, cursor.current->length), record)) {
            return rc;
          }
          fullLength += record.position - start;
          if (withoutBlanks) record.dropBlanksSince(start);
        }
        break;
      case ProgramOp::SignPlus: editing.plusSign = true; break;
      case ProgramOp::SignPlain: editing.plusSign = false; break;
      case ProgramOp::LoopStart: loops[depth++] = step.repeat; break;
      case ProgramOp::LoopEnd:
        if (--loops[depth - 1] > 0) {
          i = static_cast<std::size_t>(step.loopStart);
        } else {
          --depth;
        }
        break;
      case ProgramOp::FixedLoop: {
        bool stopped = false;
        const FixedLoopRunner runner = fixedLoopRunner(step.descriptor, withoutBlanks, editing);
        if (std::int32_t rc = runner(program, step, cursor, editing, record, fullLength, stopped)) return rc;
        if (stopped) return 0;
        break;
      }
    }
  }
  // Items left at the template's end would make it revert: the walk's work.
  return cursor.remaining == 0 ? 0 : PROGRAM_NOT_TAKEN;
}

}  // namespace recio
