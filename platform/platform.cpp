// platform/platform.cpp: the words for a platform code, on either system.
#include "platform/platform.h"

#include <cstring>

#include "platform/system_words.h"

namespace platform {

std::string platformErrorText(std::int32_t code) {
  if (code > ERRNO_CODE_BASE) {
    // The C library's description, written as a sentence like the named texts.
    std::string text = std::strerror(code - ERRNO_CODE_BASE);
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
  }
  return systemCodeWords(code);
}

}  // namespace platform
