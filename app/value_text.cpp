// app/value_text.cpp: the list-directed text of a value, for messages.
#include "app/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <span>
#include <string_view>

#include "recio/recio.h"

namespace bjt {

namespace {

// The layer writes a subnormal as zero, which would show a step too small to
// walk as no step at all: such a value is written in the layer's E form from
// its exact digits instead.
std::string subnormalText(double value) {
  char text[40];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 15).ptr;
  std::string written(text, end);
  const auto exponent = written.find('e');
  if (exponent != std::string::npos) written[exponent] = 'E';  // always three digits below 1e-307
  return written;
}

}  // namespace

std::string valueText(double value) {
  if (std::fpclassify(value) == FP_SUBNORMAL) return subnormalText(value);
  char text[40];
  const recio::DataItem item = recio::DataItem::real64(value);
  recio::write({.unit = recio::UnitDesignation::internal(text, sizeof text),
                .format = recio::FormatDesignation::listDirected(),
                .items = std::span(&item, 1)});
  std::string_view view(text, sizeof text);
  const auto first = view.find_first_not_of(' ');
  const auto last = view.find_last_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(view.substr(first, last - first + 1));
}

std::string shortValueText(double value) {
  std::string text = valueText(value);
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return text;
  std::size_t end = text.find('E', point);
  if (end == std::string::npos) end = text.size();
  std::size_t cut = end;
  while (cut > point + 1 && text[cut - 1] == '0') --cut;
  if (cut == point + 1) {
    if (end == text.size()) {
      cut = point;  // 350. becomes 350
    } else {
      ++cut;  // 9.E-006 keeps a digit: 9.0E-006
    }
  }
  return text.erase(cut, end - cut);
}

std::string wholeNumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

}  // namespace bjt
