// platform/system_words.h: the system's own words for its codes, defined by each real platform.
//
// platformErrorText (platform.cpp) gives the C library's words for a code in
// the errno range above ERRNO_CODE_BASE and asks the system of the build for
// every other code: Windows has words for its own codes, POSIX none.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

std::string systemCodeWords(std::int32_t code);

}  // namespace platform
