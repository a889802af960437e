// recio/format/statement.h: one data-transfer statement, as the caller hands it over.
//
// An IoStatement names the unit (a number, the default unit *, or an internal
// buffer), the format (a template, with its parsed form when the caller keeps
// one, or list-directed) and the DataItems of this call. A statement may be
// split into a begin call, calls with more items and an end call; the layer
// holds the statement lock from the first to the last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace recio {

class ParsedFormat;
class FormatProgram;

// The kind word of an item: the type class in its low 8 bits, the width in
// bits in bits 12 to 23.
enum TypeClass : std::uint32_t {
  TYPE_INTEGER = 1,
  TYPE_INTEGER_ALT = 2,
  TYPE_REAL = 3,
  TYPE_COMPLEX = 4,
  TYPE_LOGICAL = 5,
  TYPE_CHARACTER = 6,
};

constexpr std::uint32_t kindWord(std::uint32_t typeClass, std::uint32_t bits) { return typeClass | (bits << 12); }
constexpr std::uint32_t typeClassOf(std::uint32_t kind) { return kind & 0xFF; }
constexpr std::uint32_t bitsOf(std::uint32_t kind) { return (kind >> 12) & 0xFFF; }

inline constexpr std::uint32_t KIND_REAL64 = kindWord(TYPE_REAL, 64);
inline constexpr std::uint32_t KIND_INTEGER32 = kindWord(TYPE_INTEGER, 32);
inline constexpr std::uint32_t KIND_CHARACTER = kindWord(TYPE_CHARACTER, 8);

enum class ItemShape : std::uint8_t { single, array };

// One element of an I/O list. For a read the address is written to.
struct DataItem {
  ItemShape shape = ItemShape::single;
  std::uint32_t kind = 0;
  void* address = nullptr;
  std::size_t length = 0;  // characters of a character item (of each element)
  std::size_t count = 1;   // elements of an array, in storage order

  static DataItem real64(double& value) { return {ItemShape::single, KIND_REAL64, &value, 0, 1}; }
  static DataItem real64(const double& value) { return real64(const_cast<double&>(value)); }
  static DataItem real64Array(const double* values, std::size_t n) {
    return {ItemShape::array, KIND_REAL64, const_cast<double*>(values), 0, n};
  }
  static DataItem integer32(std::int32_t& value) { return {ItemShape::single, KIND_INTEGER32, &value, 0, 1}; }
  static DataItem integer32(const std::int32_t& value) { return integer32(const_cast<std::int32_t&>(value)); }
  static DataItem character(std::string_view text) {
    return {ItemShape::single, KIND_CHARACTER, const_cast<char*>(text.data()), text.size(), 1};
  }
};

enum class UnitForm : std::uint8_t { number, defaultUnit, internal, internalArray };

struct UnitDesignation {
  UnitForm form = UnitForm::number;
  std::int32_t number = 0;
  char* buffer = nullptr;    // internal: the caller's character variable
  std::size_t length = 0;    // internal: the length of one record
  std::size_t elements = 1;  // internal array: the number of records

  static UnitDesignation unit(std::int32_t n) { return {UnitForm::number, n, nullptr, 0, 1}; }
  static UnitDesignation defaultUnit() { return {UnitForm::defaultUnit, -1, nullptr, 0, 1}; }
  static UnitDesignation internal(char* text, std::size_t n) { return {UnitForm::internal, 0, text, n, 1}; }
  static UnitDesignation internalArray(char* text, std::size_t elementLength, std::size_t count) {
    return {UnitForm::internalArray, 0, text, elementLength, count};
  }
};

enum class FormatForm : std::uint8_t { listDirected, templated };

struct FormatDesignation {
  FormatForm form = FormatForm::listDirected;
  std::string_view text;                // a template as stored, label digits included
  const ParsedFormat* parsed = nullptr;  // kept by the caller; parsed per statement when absent
  // The kept template's first pass compiled (format_program.h); without it
  // every statement walks the template.
  const FormatProgram* program = nullptr;

  static FormatDesignation listDirected() { return {}; }
  static FormatDesignation of(std::string_view text, const ParsedFormat* parsed = nullptr,
                              const FormatProgram* program = nullptr) {
    return {FormatForm::templated, text, parsed, program};
  }
};

struct IoStatement {
  bool begin = true;
  bool end = true;
  UnitDesignation unit;
  FormatDesignation format;
  std::span<const DataItem> items;
};

}  // namespace recio
