// recio/format/templates/walk.cpp: the long way of nextDescriptor (repeats, groups, the
// template end) and nextIsControl.
#include "recio/format/templates/walk.h"

#include "recio/units/error_codes.h"

namespace recio::detail {

void startWalk(FormatWalk& walk, const ParsedFormat& format) {
  walk.format = &format;
  walk.index = 0;
  walk.pending = 0;
  walk.lastData = -1;
  walk.depth = 0;
  walk.endsWithoutData = 0;
}

std::int32_t nextDescriptorAcrossStructure(FormatWalk& walk, const EditDescriptor*& next) {
  const ParsedFormat& format = *walk.format;
  if (walk.pending > 0) {
    --walk.pending;
    next = &format[static_cast<std::size_t>(walk.lastData)];
    return 0;
  }
  for (;;) {
    const std::int32_t i = walk.index;
    const EditDescriptor& element = format[static_cast<std::size_t>(i)];
    switch (element.kind) {
      case DescriptorKind::GroupOpen:
        if (walk.depth == MAX_GROUP_DEPTH) return FORMAT_GROUP_OVERFLOW;
        // A group holding no descriptor gives nothing however often it is
        // repeated, so it is walked once: nested empty groups cannot spin.
        walk.groups[static_cast<std::size_t>(walk.depth++)] = {element.repeat, element.hollow ? 1 : element.repeat,
                                                               i + 1};
        walk.index = i + 1;
        continue;
      case DescriptorKind::GroupClose: {
        FormatWalk::GroupEntry& group = walk.groups[static_cast<std::size_t>(walk.depth - 1)];
        if (--group.left > 0) {
          walk.index = group.first;
        } else {
          --walk.depth;
          walk.index = i + 1;
        }
        continue;
      }
      case DescriptorKind::TemplateEnd:
        // Reverting is only sound while the part walked again yields a data
        // descriptor; otherwise the statement would write records for ever.
        if (!format.hasDataDescriptor() || ++walk.endsWithoutData >= 2) return FORMAT_STRING_ERROR;
        walk.index = element.reversionPoint;
        next = &element;
        return 0;
      default:
        takeElement(walk, element, next);
        return 0;
    }
  }
}

bool nextIsControl(const FormatWalk& walk) {
  if (walk.pending > 0) return false;
  const ParsedFormat& format = *walk.format;
  std::int32_t i = walk.index;
  std::int32_t depth = walk.depth;  // levels of the walk's own stack still open
  std::int32_t entered = 0;         // groups opened by this look ahead
  // A group entered here, or one sent back to its start, holds a descriptor
  // before its close unless it is hollow, and a hollow group is passed once:
  // so no repetition count needs to be tracked beyond the walk's own.
  for (;;) {
    const EditDescriptor& element = format[static_cast<std::size_t>(i)];
    switch (element.kind) {
      case DescriptorKind::GroupOpen:
        ++entered;
        ++i;
        continue;
      case DescriptorKind::GroupClose:
        if (entered > 0) {
          --entered;
          ++i;
        } else if (walk.groups[static_cast<std::size_t>(depth - 1)].left >= 2) {
          i = walk.groups[static_cast<std::size_t>(depth - 1)].first;
        } else {
          --depth;
          ++i;
        }
        continue;
      case DescriptorKind::TemplateEnd:
        return false;
      default:
        return isControlDescriptor(element.kind);
    }
  }
}

}  // namespace recio::detail
