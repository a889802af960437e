// platform/posix_platform.cpp: the platform on POSIX, the only file that calls the OS.
#include "platform/posix_platform.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

namespace platform {

// Errors that have a platform code of their own keep it; every other errno
// becomes ERRNO_CODE_BASE + errno, so no two causes share a code and the
// report can still describe it (platformErrorText).
std::int32_t codeForErrno(int error, bool forName) {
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

namespace {

// MXCSR: rounding control in bits 13-14 (00 = to nearest), exception masks in
// bits 7-12. Flags (bits 0-5) are left to the caller.
constexpr std::uint32_t MXCSR_ROUNDING = 0x6000;
constexpr std::uint32_t MXCSR_MASKS = 0x1F80;
// x87 control word: precision in bits 8-9 (10 = 53 bits).
constexpr std::uint16_t X87_PRECISION = 0x0300;
constexpr std::uint16_t X87_DOUBLE = 0x0200;

std::uint16_t x87() {
  std::uint16_t control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  return control;
}

void setX87(unsigned control) {
  auto word = static_cast<std::uint16_t>(control);
  __asm__ volatile("fldcw %0" : : "m"(word));
}

class PosixPlatform final : public Platform {
 public:
  Handle openFile(const char* name, OpenMode mode) override {
    int flags = O_CLOEXEC;
    switch (mode) {
      case OpenMode::existing: flags |= O_RDWR; break;
      case OpenMode::create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
      case OpenMode::probe: flags |= O_RDONLY | O_NONBLOCK; break;
    }
    int fd;
    do {
      fd = ::open(name, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      fail(errno, true);
      return INVALID_HANDLE;
    }
    return fd;
  }

  std::int64_t readFile(Handle handle, void* data, std::size_t count) override {
    for (;;) {
      ssize_t got = ::read(static_cast<int>(handle), data, count);
      if (got >= 0) return got;
      if (errno != EINTR) return fail(errno);
    }
  }

  std::int64_t writeFile(Handle handle, const void* data, std::size_t count) override {
    auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < count) {
      ssize_t put = ::write(static_cast<int>(handle), bytes + done, count - done);
      if (put < 0) {
        if (errno == EINTR) continue;
        return fail(errno);
      }
      if (put == 0) {
        error_ = HANDLE_DISK_FULL;  // no progress: nothing more fits
        return -1;
      }
      done += static_cast<std::size_t>(put);
    }
    return static_cast<std::int64_t>(done);
  }

  bool seekFile(Handle handle, std::int64_t offset) override {
    if (::lseek(static_cast<int>(handle), static_cast<off_t>(offset), SEEK_SET) >= 0) return true;
    fail(errno);
    return false;
  }

  std::int64_t fileSize(Handle handle) override {
    struct stat info {};
    if (::fstat(static_cast<int>(handle), &info) != 0) return fail(errno);
    return info.st_size;
  }

  bool truncateFile(Handle handle) override {
    int fd = static_cast<int>(handle);
    off_t here = ::lseek(fd, 0, SEEK_CUR);
    if (here < 0) {
      fail(errno);
      return false;
    }
    int rc;
    do {
      rc = ::ftruncate(fd, here);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return true;
    fail(errno);
    return false;
  }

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

  bool closeFile(Handle handle) override {
    // A close interrupted by a signal has still released the descriptor on Linux.
    if (::close(static_cast<int>(handle)) == 0 || errno == EINTR) return true;
    fail(errno);
    return false;
  }

  bool deleteFile(const char* name) override {
    if (::unlink(name) == 0) return true;
    fail(errno, true);
    return false;
  }

  Handle standardHandle(StandardStream stream) override {
    switch (stream) {
      case StandardStream::input: return STDIN_FILENO;
      case StandardStream::output: return STDOUT_FILENO;
      case StandardStream::error: return STDERR_FILENO;
    }
    return INVALID_HANDLE;
  }

  std::int32_t lastError() override { return error_; }

  bool environmentVariable(const char* name, std::string& value) override {
    const char* text = std::getenv(name);
    if (text == nullptr) return false;
    value.assign(text);
    return true;
  }

  void lockStatements() override { pthread_mutex_lock(&lock_); }
  void unlockStatements() override { pthread_mutex_unlock(&lock_); }

  void setDoublePrecision() override {
    // SSE arithmetic is binary64 already; the x87 unit is set to 53-bit
    // significands as well, for any code that still reaches it.
    setX87((x87() & ~X87_PRECISION) | X87_DOUBLE);
  }

  FpMode saveFpMode() override { return FpMode{_mm_getcsr()}; }

  void setStatementFpMode() override { enterStatementFpMode(); }

  FpMode enterStatementFpMode() override {
    const std::uint32_t sse = _mm_getcsr();
    const std::uint32_t wanted = (sse & ~MXCSR_ROUNDING) | MXCSR_MASKS;
    if (wanted != sse) _mm_setcsr(wanted);
    return FpMode{sse};
  }

  void restoreFpMode(FpMode mode) override {
    if (_mm_getcsr() != mode.sse) _mm_setcsr(mode.sse);
  }

  std::int64_t spaceForFile(const char* name) override {
    struct stat info {};
    std::int64_t held = 0;
    std::string onFileSystem = name;
    if (::stat(name, &info) == 0) {
      if (!S_ISREG(info.st_mode)) return -1;
      held = std::max<std::int64_t>(info.st_size, static_cast<std::int64_t>(info.st_blocks) * 512);
    } else {
      // A link that leads nowhere would create its target, perhaps on
      // another file system: unknown.
      struct stat link {};
      if (errno != ENOENT || ::lstat(name, &link) == 0) return -1;
      const std::string path = name;
      const auto slash = path.find_last_of('/');
      onFileSystem = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    }
    struct statvfs volume {};
    if (::statvfs(onFileSystem.c_str(), &volume) != 0) return -1;
    // Blocks kept back for the superuser are free to it.
    const unsigned long long blocks = ::geteuid() == 0 ? volume.f_bfree : volume.f_bavail;
    const unsigned long long limit = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    const unsigned long long blockSize = volume.f_frsize != 0 ? volume.f_frsize : volume.f_bsize;
    if (blockSize != 0 && blocks > (limit - static_cast<unsigned long long>(held)) / blockSize) {
      return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(blocks * blockSize) + held;
  }

  bool sameFile(const char* first, const char* second) override {
    struct stat one {};
    struct stat other {};
    if (::stat(first, &one) != 0 || ::stat(second, &other) != 0) return false;
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
  }

  [[noreturn]] void exitProcess(std::int32_t status) override { ::_exit(status); }

 private:
  std::int64_t fail(int error, bool forName = false) {
    error_ = codeForErrno(error, forName);
    return -1;
  }

  std::int32_t error_ = 0;
  pthread_mutex_t lock_ = PTHREAD_MUTEX_INITIALIZER;
};

// Made before any code runs: no guard on the way to it.
constinit PosixPlatform posixInstance;

}  // namespace

constinit Platform* activePlatform = &posixInstance;

Platform& posixPlatform() { return posixInstance; }

}  // namespace platform
