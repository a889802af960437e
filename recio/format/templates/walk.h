// recio/format/templates/walk.h: the walk over a parsed template.
//
// A FormatWalk hands a statement the descriptors of its ParsedFormat one by
// one: it repeats data descriptors and groups, and at the template's end it
// reverts to the last top-level group (or to the first element). The walk
// itself touches no record: it returns the template-end element to its
// caller, which ends the output record or reads the next input record and
// asks again. A ":" is returned like any control descriptor; it stops only a
// statement's trailing controls (finishControls).
#pragma once

#include <array>
#include <cstdint>

#include "recio/format/templates/template.h"

namespace recio::detail {

inline constexpr int MAX_GROUP_DEPTH = 20;

struct FormatWalk {
  struct GroupEntry {
    std::int32_t repeat;  // the group's repeat count
    std::int32_t left;    // repetitions left, this one included
    std::int32_t first;   // index of the group's first element
  };

  const ParsedFormat* format = nullptr;
  std::int32_t index = 0;          // the next element
  std::int32_t pending = 0;        // repeats still owed to the last data descriptor
  std::int32_t lastData = -1;      // index of that descriptor
  std::int32_t depth = 0;          // entries on the group stack
  std::int32_t endsWithoutData = 0;  // template ends met since a data descriptor was returned
  std::array<GroupEntry, MAX_GROUP_DEPTH> groups{};
};

// Positions the walk at the first element, no repeat pending, no group open.
void startWalk(FormatWalk& walk, const ParsedFormat& format);

// The whole walk step: repeats, group opens and closes, the template end.
std::int32_t nextDescriptorAcrossStructure(FormatWalk& walk, const EditDescriptor*& next);

inline bool takesItem(DescriptorKind kind) {
  return isDataDescriptor(kind) || kind == DescriptorKind::RemainingCharacters;
}

// Takes the plain element at the walk's index: a descriptor that takes an
// item leaves its repeats pending.
inline void takeElement(FormatWalk& walk, const EditDescriptor& element, const EditDescriptor*& next) {
  if (takesItem(element.kind)) {
    walk.lastData = walk.index;
    walk.pending = element.repeat - 1;
    walk.endsWithoutData = 0;
  }
  ++walk.index;
  next = &element;
}

// Sets `next` to the next data or control descriptor, or to the template-end
// element after having moved to the reversion point. Returns 0,
// FORMAT_GROUP_OVERFLOW when a 21st nested group is entered, or
// FORMAT_STRING_ERROR when the template would revert for ever without a data
// descriptor.
//
// Most steps meet a plain descriptor: they are taken here, inline, and only
// a repeat, a group or the template end goes the long way.
inline std::int32_t nextDescriptor(FormatWalk& walk, const EditDescriptor*& next) {
  if (walk.pending == 0) {
    const EditDescriptor* at = &(*walk.format)[static_cast<std::size_t>(walk.index)];
    // The close of a group with repetitions left (a table row's group after
    // every value) sends the walk back to the group's first element.
    if (at->kind == DescriptorKind::GroupClose && walk.groups[static_cast<std::size_t>(walk.depth - 1)].left > 1) {
      FormatWalk::GroupEntry& group = walk.groups[static_cast<std::size_t>(walk.depth - 1)];
      --group.left;
      walk.index = group.first;
      at = &(*walk.format)[static_cast<std::size_t>(walk.index)];
    }
    const EditDescriptor& element = *at;
    if (!isStructureElement(element.kind)) {
      takeElement(walk, element, next);
      return 0;
    }
  }
  return nextDescriptorAcrossStructure(walk, next);
}

// Whether the descriptor nextDescriptor would return is a control descriptor,
// without moving the walk. A pending repeat, a data descriptor, a bare Q and
// the template end answer no.
bool nextIsControl(const FormatWalk& walk);

// The one step from where the template stands to the next descriptor that
// takes an item, shared by WRITE, READ and the tests of the walk. What the
// walk meets on the way is the statement's to carry out: a control
// descriptor goes to statement.control(descriptor) (a ":" too, which does
// nothing while items remain), and the template's end, after which the walk
// goes on at the reversion point, to statement.templateEnd() (the output
// record ends, or the next input record is read). Both return 0 or an error
// code, which ends the step.
template <typename Statement>
std::int32_t advanceToData(FormatWalk& walk, Statement& statement, const EditDescriptor*& data) {
  for (;;) {
    const EditDescriptor* next = nullptr;
    if (std::int32_t rc = nextDescriptor(walk, next)) return rc;
    if (takesItem(next->kind)) {
      data = next;
      return 0;
    }
    const std::int32_t rc =
        next->kind == DescriptorKind::TemplateEnd ? statement.templateEnd() : statement.control(*next);
    if (rc != 0) return rc;
  }
}

// The end of a statement: the control descriptors that follow its last item
// are carried out, up to a ":", which is handed over and then stops the walk
// at once, or up to the template's end, which starts nothing new.
template <typename Statement>
std::int32_t finishControls(FormatWalk& walk, Statement& statement) {
  while (nextIsControl(walk)) {
    const EditDescriptor* next = nullptr;
    if (std::int32_t rc = nextDescriptor(walk, next)) return rc;
    if (std::int32_t rc = statement.control(*next)) return rc;
    if (next->kind == DescriptorKind::Colon) break;
  }
  return 0;
}

}  // namespace recio::detail
