// platform/platform.cpp: the choice of platform and the words for errno codes.
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>

#include "platform/posix_platform.h"

namespace platform {

void install(Platform* replacement) { activePlatform = replacement != nullptr ? replacement : &posixPlatform(); }

void endProcess(std::int32_t status) {
  current().exitProcess(status);
  std::abort();  // exitProcess never returns; this keeps the promise visible to the compiler
}

std::string platformErrorText(std::int32_t code) {
  if (code > ERRNO_CODE_BASE) {
    // The C library's description, written as a sentence like the named texts.
    std::string text = std::strerror(code - ERRNO_CODE_BASE);
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
  }
  return "Unknown system error " + std::to_string(code) + ".";
}

}  // namespace platform
