// recio/format/editing/default_widths.cpp: the defaults of a missing width, by the item.
#include "recio/format/editing/default_widths.h"

namespace recio::detail {

EditDescriptor withDefaultWidth(const EditDescriptor& descriptor, ValueKind kind, std::int32_t size) {
  if (descriptor.widthGiven) return descriptor;
  if (isRealDescriptor(descriptor.kind) && kind == ValueKind::Real) return withRealDefaults(descriptor, size);
  EditDescriptor d = descriptor;
  if (isIntegerDescriptor(d.kind) || (d.kind == DescriptorKind::General && kind == ValueKind::Integer)) {
    d.w = size <= 2 ? 7 : 12;
  } else if (d.kind == DescriptorKind::Logical || (d.kind == DescriptorKind::General && kind == ValueKind::Logical)) {
    d.w = 2;
  } else {
    d.w = 0;  // A, and G on a character item: the item's length
  }
  d.widthGiven = true;
  return d;
}

EditDescriptor withRealDefaults(const EditDescriptor& descriptor, std::int32_t size) {
  EditDescriptor d = descriptor;
  if (d.widthGiven) return d;
  if (size == 4) {
    d.w = 15, d.d = 6, d.e = 2;
  } else if (size == 16) {
    d.w = 41, d.d = 32, d.e = 3;
  } else {
    d.w = 24, d.d = 15, d.e = 3;
  }
  d.widthGiven = true;
  return d;
}

}  // namespace recio::detail
