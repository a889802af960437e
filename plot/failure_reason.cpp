// plot/failure_reason.cpp: the named codes in words, the others as the system says them.
#include "plot/failure_reason.h"

#include "platform/platform.h"

namespace plot {

std::string failureReason(std::int32_t code) {
  switch (code) {
    case platform::FILE_NOT_FOUND: return "No such file or directory";
    case platform::PATH_NOT_FOUND: return "Not a directory";
    // Also a read-only file system, or a directory where a file was meant.
    case platform::ACCESS_DENIED: return "Access denied";
    // Also a file another program holds.
    case platform::SHARING_VIOLATION: return "In use by another program";
    case platform::HANDLE_DISK_FULL:
    case platform::DISK_FULL: return "No space left on device";
    case platform::INVALID_NAME: return "Invalid argument";
    default: {
      std::string text = platform::platformErrorText(code);
      if (!text.empty() && text.back() == '.') text.pop_back();
      return text;
    }
  }
}

}  // namespace plot
