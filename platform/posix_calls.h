// platform/posix_calls.h: what the two platforms made of POSIX calls answer alike, the native one and the browser's.
//
// The browser's platform (browser_platform.cpp) is POSIX calls too, on the
// module's in-memory folder. The two name an errno value by one table, take
// a path apart at its last "/", and answer the last error, a file's kind,
// the standard handles, the environment, the clock and the end of the
// process with the same calls: CommonCalls holds that part of the Platform
// interface over whatever base serves the rest (the x86 floating-point
// control natively, Platform itself in WebAssembly).
#pragma once

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

// The platform code for a POSIX errno value. Errors that have a platform
// code of their own keep it; every other errno becomes ERRNO_CODE_BASE +
// errno, so no two causes share a code and the report can still describe
// it (platformErrorText). A failed open passes forName = true, so that
// EINVAL (a name the file system refuses) reads as a bad name; everywhere
// else EINVAL is an ordinary errno code.
inline std::int32_t codeForErrno(int error, bool forName = false) {
  switch (error) {
    case ENOENT: return FILE_NOT_FOUND;
    case ENOTDIR: return PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ACCESS_DENIED;
    case EBUSY:
    case ETXTBSY: return SHARING_VIOLATION;
    case ENOSPC:
    case EDQUOT: return DISK_FULL;
    case EINVAL:
      if (forName) return INVALID_NAME;
      break;
    default: break;
  }
  return ERRNO_CODE_BASE + error;
}

namespace posix {

// Where the last component of a path begins: after its last "/", 0 for a
// bare name.
inline std::size_t baseNameAt(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// The directory a path lies in, as a name the system takes: "." for a bare
// name, else the path up to and with its last "/".
inline std::string directoryOf(const std::string& path) {
  const std::size_t baseAt = baseNameAt(path);
  return baseAt == 0 ? std::string(".") : path.substr(0, baseAt);
}

template <class Base>
class CommonCalls : public Base {
 public:
  std::int32_t lastError() override { return error_; }

  FileKind fileKind(Handle handle) override {
    struct stat info {};
    if (::fstat(static_cast<int>(handle), &info) != 0) {
      fail(errno);
      return FileKind::unknown;
    }
    if (S_ISREG(info.st_mode)) return FileKind::disk;
    if (S_ISCHR(info.st_mode)) return FileKind::character;
    return FileKind::other;
  }

  Handle standardHandle(StandardStream stream) override {
    switch (stream) {
      case StandardStream::input: return STDIN_FILENO;
      case StandardStream::output: return STDOUT_FILENO;
      case StandardStream::error: return STDERR_FILENO;
    }
    return INVALID_HANDLE;
  }

  bool environmentVariable(const char* name, std::string& value) override {
    const char* text = std::getenv(name);
    if (text == nullptr) return false;
    value.assign(text);
    return true;
  }

  [[noreturn]] void exitProcess(std::int32_t status) override {
    // _exit skips the C library's own flush: a host program's printf output
    // still in its buffers would be lost.
    std::fflush(nullptr);
    ::_exit(status);
  }

  std::int64_t steadyMilliseconds() override {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }

 protected:
  // A failed call's errno kept as the platform's code for lastError(); -1,
  // the failure value of the calls that return a count or a handle.
  std::int64_t fail(int error, bool forName = false) {
    error_ = codeForErrno(error, forName);
    return -1;
  }

  std::int32_t error_ = 0;
};

}  // namespace posix

}  // namespace platform
