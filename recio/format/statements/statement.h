// recio/format/statements/statement.h: one data-transfer statement, as the caller hands it over.
//
// An IoStatement names the unit (a number, the default unit *, or an internal
// record of the caller's), the format (a template, with its kept form when
// the caller keeps one, or list-directed) and the DataItems of this call. A
// statement may be split into a begin call, calls with more items and an end
// call; the layer holds the statement lock from the first to the last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace recio {

namespace detail {
class ParsedFormat;
class FormatProgram;
}  // namespace detail

enum class ItemShape : std::uint8_t { single, array };

// One element of an I/O list, made by the makers below (or by recio::item,
// recio.h). For a read the address is written to.
struct DataItem {
  ItemShape shape = ItemShape::single;
  std::uint32_t kind = 0;  // the value's type, and whether a READ may store into it (item_kind.h)
  void* address = nullptr;
  std::size_t length = 0;  // characters of a character item (of each element)
  std::size_t count = 1;   // elements of an array, in storage order

  static DataItem real64(double& value);
  static DataItem real64(const double& value);
  static DataItem real64Array(const double* values, std::size_t n);
  static DataItem integer32(std::int32_t& value);
  static DataItem integer32(const std::int32_t& value);
  static DataItem integer32Array(const std::int32_t* values, std::size_t n);
  static DataItem character(std::string_view text);
  // A character variable of the program's, which a READ fills (blank-padded
  // as its descriptor says) and a WRITE writes as it stands.
  static DataItem characterVariable(std::span<char> variable);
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
  std::string_view text;  // a template as stored, label digits included
  // A KeptFormat's parsed form and compiled first pass, which a statement
  // uses instead of parsing the text; both null for a template parsed per
  // statement.
  const detail::ParsedFormat* parsed = nullptr;
  const detail::FormatProgram* program = nullptr;

  static FormatDesignation listDirected() { return {}; }
  static FormatDesignation of(std::string_view text, const detail::ParsedFormat* parsed = nullptr,
                              const detail::FormatProgram* program = nullptr) {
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
