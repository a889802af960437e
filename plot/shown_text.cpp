// plot/shown_text.cpp: control bytes as \xNN, and the cut.
#include "plot/shown_text.h"

namespace plot {

namespace {

constexpr std::size_t ARGUMENT_SHOWN = 40;
constexpr std::size_t NAME_SHOWN = 160;

std::string escaped(std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string shown;
  for (char c : text) {
    // Where plain char is signed, a byte such as 0xc3 would be negative, count as below 0x20 and
    // index HEX out of range.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      shown += "\\x";
      // High half first: 0x1b gives digits 1 and b.
      shown += HEX[byte >> 4];
      shown += HEX[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

// Needs the uncut text; exactly `shown` bytes yield nothing.
std::string lengthTold(std::string_view text, std::size_t shown) {
  return text.size() > shown ? "... (" + std::to_string(text.size()) + " bytes)" : std::string();
}

}  // namespace

std::string quotedArgument(std::string_view text) {
  std::string shown = "\"";
  // Cutting before escaping makes the limit count input bytes, so 40 control bytes still print as
  // 160 characters.
  shown += escaped(text.substr(0, ARGUMENT_SHOWN));
  shown += '"';
  return shown + lengthTold(text, ARGUMENT_SHOWN);
}

std::string shownName(std::string_view name) {
  return escaped(name.substr(0, NAME_SHOWN)) + lengthTold(name, NAME_SHOWN);
}

}  // namespace plot
