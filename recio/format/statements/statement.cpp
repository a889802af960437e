// recio/format/statements/statement.cpp: the DataItem makers.
#include "recio/format/statements/statement.h"

#include "recio/format/statements/item_kind.h"

namespace recio {

using detail::KIND_CHARACTER;
using detail::KIND_INTEGER32;
using detail::KIND_REAL64;

DataItem DataItem::real64(double& value) { return {ItemShape::single, KIND_REAL64, &value, 0, 1}; }
// The item keeps the address, not a copy, so the value must live until the statement that uses the
// item has run. The cast only fits it to the shared address field.
DataItem DataItem::real64(const double& value) { return real64(const_cast<double&>(value)); }
// Length stays 0 because a number's element size comes from its kind (elementSize); n counts
// elements, not bytes.
DataItem DataItem::real64Array(const double* values, std::size_t n) {
  return {ItemShape::array, KIND_REAL64, const_cast<double*>(values), 0, n};
}
DataItem DataItem::integer32(std::int32_t& value) { return {ItemShape::single, KIND_INTEGER32, &value, 0, 1}; }
DataItem DataItem::integer32(const std::int32_t& value) { return integer32(const_cast<std::int32_t&>(value)); }
DataItem DataItem::integer32Array(const std::int32_t* values, std::size_t n) {
  return {ItemShape::array, KIND_INTEGER32, const_cast<std::int32_t*>(values), 0, n};
}
DataItem DataItem::character(std::string_view text) {
  // The whole text is one element: "abc" gives length 3 and count 1. KIND_CONSTANT tells it apart
  // from a character variable, which a READ may fill.
  return {ItemShape::single, KIND_CHARACTER | detail::KIND_CONSTANT, const_cast<char*>(text.data()), text.size(), 1};
}
DataItem DataItem::characterVariable(std::span<char> variable) {
  return {ItemShape::single, KIND_CHARACTER, variable.data(), variable.size(), 1};
}

}  // namespace recio
