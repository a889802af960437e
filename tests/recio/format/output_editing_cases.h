// Test helper for the output editing tests: descriptors from their written
// form, a record's text, values from their bits and the editing modes.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "recio/format/editing/editing_state.h"
#include "recio/format/templates/template.h"
#include "recio/units/record_buffer.h"

namespace recio::test {
using namespace recio::detail;

inline double fromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

inline const double INF = std::numeric_limits<double>::infinity();
inline const double NAN_POSITIVE = fromBits(0x7FF8000000000000);
inline const double NAN_NEGATIVE = fromBits(0xFFF8000000000000);

inline EditDescriptor descriptor(const std::string& text) {
  ParsedFormat format;
  EXPECT_EQ(parseTemplate(std::string("(") + text + ")", format), 0) << text;
  return format.size() > 1 ? format[0] : EditDescriptor{};
}

inline std::string text(const RecordBuffer& record) { return std::string(record.data.get(), record.length); }

inline EditingState noLeadZero() {
  EditingState s;
  s.noLeadZero = true;
  return s;
}
inline EditingState plusSign() {
  EditingState s;
  s.plusSign = true;
  return s;
}
inline EditingState scale(std::int32_t k) {
  EditingState s;
  s.scaleFactor = k;
  return s;
}

}  // namespace recio::test
