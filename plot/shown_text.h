// plot/shown_text.h: text from outside in a message on standard error.
//
// An argument or a file name may hold any bytes, and a terminal acts on its
// control characters (an escape sequence recolours or clears the screen).
// In a message each control byte (below 0x20, and 0x7f) is written as \xNN
// instead, and a long text is cut, its length told, so that the one line
// stays one line a reader can take in. Other bytes are shown as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plot {

// An argument in double quotes, cut after 40 bytes ("... (N bytes)" follows).
std::string quotedArgument(std::string_view text);

// A file name as a message shows it, cut after 160 bytes.
std::string shownName(std::string_view name);

}  // namespace plot
