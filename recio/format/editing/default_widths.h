// recio/format/editing/default_widths.h: the width a data descriptor takes when its template gives none.
//
// A descriptor written without a width (E, G, ES, EN and Q with a width of 0
// count as without one) takes its width, digits and exponent digits from
// the item it meets, by the item's kind and storage size. The output editors
// and a READ's fields take them from here alike.
#pragma once

#include <cstdint>

#include "recio/format/templates/template.h"

namespace recio::detail {

// The kind of an item's element, as the editing tells values apart.
enum class ValueKind : std::uint8_t { Integer, Real, Logical, Character };

// The descriptor with the width, digits and exponent digits it takes for an
// item of this kind and size when the template gives no width; as it is
// when it has one.
EditDescriptor withDefaultWidth(const EditDescriptor& descriptor, ValueKind kind, std::int32_t size);

// The same for a real item of `size` bytes under a real descriptor.
EditDescriptor withRealDefaults(const EditDescriptor& descriptor, std::int32_t size);

}  // namespace recio::detail
