// platform/windows_platform.h: the real platform, on Win32 calls.
#pragma once

#include "platform/platform.h"

namespace platform {

// The real platform. Exposed so that a test fake can forward to it.
Platform& windowsPlatform();

}  // namespace platform
