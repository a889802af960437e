// platform/posix_platform.h: the real platform, on POSIX calls.
#pragma once

#include "platform/platform.h"
#include "platform/posix_calls.h"

namespace platform {

// The real platform. Exposed so that a test fake can forward to it.
Platform& posixPlatform();

}  // namespace platform
