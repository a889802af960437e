// platform/posix_platform.h: the real platform, on POSIX calls.
#pragma once

#include <cerrno>

#include "platform/platform.h"

namespace platform {

// The platform code for a POSIX errno value. A failed open passes
// forName = true, so that EINVAL (a name the file system refuses) reads as a
// bad name; everywhere else EINVAL is an ordinary errno code.
std::int32_t codeForErrno(int error, bool forName = false);

// The real platform. Exposed so that a test fake can forward to it.
Platform& posixPlatform();

}  // namespace platform
