// platform/shown_text.cpp: foreign bytes as \xNN, and the cut.
#include "platform/shown_text.h"

#include <cstdint>

namespace platform {

namespace {

// The length of the well-formed UTF-8 character of a code point U+00A0 or
// above that begins `text`, or 0: an overlong form, a surrogate, a code point
// beyond U+10FFFF, a C1 control and a cut sequence are none.
std::size_t printableCharacterAt(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1fu;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0fu;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xc0u) != 0x80u) return 0;
    code = code << 6 | (next & 0x3fu);
  }
  constexpr std::uint32_t SMALLEST[] = {0, 0, 0xa0, 0x800, 0x10000};
  if (code < SMALLEST[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) return 0;
  return length;
}

}  // namespace

std::string escapedText(std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    std::size_t taken = byte >= 0x80 ? printableCharacterAt(text) : 0;
    if (byte >= 0x20 && byte < 0x7f) {
      shown += text[0];
      taken = 1;
    } else if (taken > 0) {
      shown.append(text.substr(0, taken));
    } else {
      shown += "\\x";
      shown += HEX[byte >> 4];
      shown += HEX[byte & 0xf];
      taken = 1;
    }
    text.remove_prefix(taken);
  }
  return shown;
}

std::string shownText(std::string_view text, std::string_view quote) {
  std::string shown(quote);
  shown += escapedText(text.substr(0, SHOWN_TEXT_LIMIT));
  shown += quote;
  if (text.size() > SHOWN_TEXT_LIMIT) shown += "... (" + std::to_string(text.size()) + " bytes)";
  return shown;
}

}  // namespace platform
