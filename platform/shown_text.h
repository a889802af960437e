// platform/shown_text.h: bytes from outside as a message on standard error shows them.
//
// An argument, a file name, an environment variable or a file's text may hold
// any bytes, and a terminal acts on its control characters (an escape sequence
// recolours or clears the screen, a carriage return overwrites the line). Both
// programs and the record layer's warnings show such text one way: printable
// ASCII and well-formed UTF-8 characters as they are; every control byte
// (below 0x20, 0x7f, and the C1 controls U+0080 to U+009F) and every byte that
// begins no well-formed UTF-8 character as \xNN; a text longer than
// SHOWN_TEXT_LIMIT bytes cut there, its whole length said, so that the one
// line stays one line a reader can take in. A backslash stays as it is: it
// separates the folders of a Windows path.
//
// It stands beside the platform, the one library beneath all that writes to
// standard error: the programs and every room of the record layer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t SHOWN_TEXT_LIMIT = 160;

// The whole text, its foreign bytes escaped.
std::string escapedText(std::string_view text);

// The same of at most SHOWN_TEXT_LIMIT bytes, between two `quote`s when one
// is given; a longer text is followed by "... (N bytes)" after the quote.
std::string shownText(std::string_view text, std::string_view quote = "");

}  // namespace platform
