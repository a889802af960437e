// recio/format/statements/item_kind.h: what the kind word of a DataItem says.
//
// The type class in its low 8 bits, the width in bits in bits 12 to 23, and
// bit 24 for text the program may not change (DataItem::character), which a
// READ refuses to store into as into an item of no readable kind. The mark
// lives in the kind word so that an item stays four words: a table row makes
// its items afresh for every row. The DataItem makers (statement.h) fill the
// word in, the statements read it here.
#pragma once

#include <cstdint>

namespace recio::detail {

// The classes the DataItem makers give; any other is no item of the layer's.
enum TypeClass : std::uint32_t {
  TYPE_INTEGER = 1,
  TYPE_REAL = 3,
  TYPE_CHARACTER = 6,
};

constexpr std::uint32_t kindWord(std::uint32_t typeClass, std::uint32_t bits) { return typeClass | (bits << 12); }
constexpr std::uint32_t typeClassOf(std::uint32_t kind) { return kind & 0xFF; }
constexpr std::uint32_t bitsOf(std::uint32_t kind) { return (kind >> 12) & 0xFFF; }
inline constexpr std::uint32_t KIND_CONSTANT = 1u << 24;
constexpr bool isConstant(std::uint32_t kind) { return (kind & KIND_CONSTANT) != 0; }

inline constexpr std::uint32_t KIND_REAL64 = kindWord(TYPE_REAL, 64);
inline constexpr std::uint32_t KIND_INTEGER32 = kindWord(TYPE_INTEGER, 32);
inline constexpr std::uint32_t KIND_CHARACTER = kindWord(TYPE_CHARACTER, 8);

}  // namespace recio::detail
