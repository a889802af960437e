// platform/browser_platform.cpp: the platform of the WebAssembly build, on the module's in-memory folder.
//
// Built with Emscripten, the program runs in a browser tab (or under node)
// as one module instance per run: its files are those of Emscripten's
// in-memory file system, which the page fills before the run and reads
// after it, and its standard streams are the module's byte callbacks. The
// C library's POSIX calls reach that file system, so this platform is POSIX
// calls as well (the part it answers as the POSIX platform does is in
// posix_calls.h, for both), without what a folder of one program in memory
// never meets: no other program holds its files (no holds), no signal
// interrupts it, no other user owns a file, no FIFO waits for its other end.
// What stays is what the program's files rely on: a file being replaced is
// written beside its name and takes it only when complete, and the files of
// a group take their names all or none (the replaced ones kept aside until
// then).
//
// The folder lives in the tab's memory, so it has a room of its own: no
// file grows beyond FILE_ROOM bytes (a write past it fails as a full disk
// does), and spaceForFile says that room, so that the program refuses a
// table too large for it before writing one.
//
// WebAssembly arithmetic is binary64 with round to nearest and subnormals,
// and nothing can change that: the floating-point calls have nothing to do.
// The build has no threads, so the statement lock has nobody to wait for.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/platform.h"
#include "platform/posix_calls.h"
#include "platform/system_words.h"
#include "platform/temporary_names.h"

namespace platform {

namespace {

// 256 MiB: several times the largest table of the usual parameter sets
// (1.9 million rows take 71.5 MB), and well inside what a tab may hold
// while the page copies a file out.
constexpr std::int64_t FILE_ROOM = std::int64_t{1} << 28;

// The hidden files' name for `target` up to their attempt's number.
std::string hiddenStem(const std::string& target) {
  return temporaryStem(target, posix::baseNameAt(target)) + std::to_string(static_cast<long>(::getpid()));
}

class BrowserPlatform final : public posix::CommonCalls<Platform> {
 public:
  Handle openFile(const char* name, OpenMode mode) override {
    switch (mode) {
      case OpenMode::existing: return opened(::open(name, O_RDWR));
      case OpenMode::create: return opened(::open(name, O_RDWR | O_CREAT | O_TRUNC, 0666));
      case OpenMode::probe: return opened(::open(name, O_RDONLY));
    }
    return INVALID_HANDLE;
  }

  std::int64_t readFile(Handle handle, void* data, std::size_t count) override {
    const ssize_t got = ::read(static_cast<int>(handle), data, count);
    return got >= 0 ? got : fail(errno);
  }

  std::int64_t writeFile(Handle handle, const void* data, std::size_t count) override {
    const int fd = static_cast<int>(handle);
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      const off_t here = ::lseek(fd, 0, SEEK_CUR);
      if (here >= 0 && static_cast<std::uint64_t>(here) + count > static_cast<std::uint64_t>(FILE_ROOM)) {
        error_ = DISK_FULL;
        return -1;
      }
    }
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < count) {
      const ssize_t put = ::write(fd, bytes + done, count - done);
      if (put < 0) return fail(errno);
      if (put == 0) {
        error_ = HANDLE_DISK_FULL;
        return -1;
      }
      done += static_cast<std::size_t>(put);
    }
    return static_cast<std::int64_t>(done);
  }

  bool seekFile(Handle handle, std::int64_t offset) override {
    return ::lseek(static_cast<int>(handle), static_cast<off_t>(offset), SEEK_SET) >= 0 || refused(errno);
  }

  std::int64_t fileSize(Handle handle) override {
    struct stat info {};
    return ::fstat(static_cast<int>(handle), &info) == 0 ? info.st_size : fail(errno);
  }

  bool truncateFile(Handle handle) override {
    const int fd = static_cast<int>(handle);
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    return (here >= 0 && ::ftruncate(fd, here) == 0) || refused(errno);
  }

  bool closeFile(Handle handle) override { return ::close(static_cast<int>(handle)) == 0 || refused(errno); }

  bool deleteFile(const char* name) override { return ::unlink(name) == 0 || refused(errno); }

  bool createReplacement(const char* name, Replacement& replacement) override {
    replacement = Replacement{};
    try {
      replacement.target = name;
      struct stat info {};
      const bool exists = ::stat(name, &info) == 0;
      if (replacement.target.size() == posix::baseNameAt(replacement.target) || (exists && S_ISDIR(info.st_mode))) {
        error_ = ACCESS_DENIED;
        replacement = Replacement{};
        return false;
      }
      if (exists && !S_ISREG(info.st_mode)) {
        // A device keeps no file to replace: it is written as it is.
        replacement.handle = opened(::open(name, O_WRONLY));
        return replacement.active();
      }
      const std::string stem = hiddenStem(replacement.target);
      for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
        std::string temporary = temporaryAttempt(stem, attempt);
        const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL, exists ? info.st_mode & 0777 : 0666);
        if (fd >= 0) {
          replacement.handle = fd;
          replacement.temporaryName = std::move(temporary);
          return true;
        }
        if (errno != EEXIST) break;
      }
      fail(errno);
    } catch (const std::bad_alloc&) {
      fail(ENOMEM);
    }
    replacement = Replacement{};
    return false;
  }

  bool commitReplacement(Replacement& replacement) override {
    const Handle handle = std::exchange(replacement.handle, INVALID_HANDLE);
    bool kept = closeFile(handle);
    if (replacement.temporaryName.empty()) return kept;
    if (kept && replacement.keepReplaced) kept = keepAside(replacement);
    if (kept && ::rename(replacement.temporaryName.c_str(), replacement.target.c_str()) != 0) kept = refused(errno);
    if (!kept) {
      const std::int32_t code = error_;
      (void)::unlink(replacement.temporaryName.c_str());
      // The target as it was: the file moved aside comes back.
      if (!replacement.keptName.empty()) (void)::rename(replacement.keptName.c_str(), replacement.target.c_str());
      replacement.keptName.clear();
      error_ = code;
    }
    return kept;
  }

  bool endKeptReplacement(Replacement& replacement, bool undo) override {
    bool ended = true;
    if (undo && !replacement.keptName.empty()) {
      ended = ::rename(replacement.keptName.c_str(), replacement.target.c_str()) == 0 || refused(errno);
    } else if (undo) {
      ended = ::unlink(replacement.target.c_str()) == 0 || errno == ENOENT || refused(errno);
    } else if (!replacement.keptName.empty()) {
      ended = ::unlink(replacement.keptName.c_str()) == 0 || refused(errno);
    }
    replacement.keptName.clear();
    replacement.keepReplaced = false;
    return ended;
  }

  bool discardReplacement(Replacement& replacement) override {
    const Handle handle = std::exchange(replacement.handle, INVALID_HANDLE);
    const bool closed = closeFile(handle);
    if (replacement.temporaryName.empty()) return closed;
    const bool removed = ::unlink(replacement.temporaryName.c_str()) == 0 || refused(errno);
    return closed && removed;
  }

  void lockStatements() override {}
  void unlockStatements() override {}

  void setDoublePrecision() override {}
  FpMode saveFpMode() override { return FpMode{}; }
  void setStatementFpMode() override {}
  void restoreFpMode(FpMode) override {}

  std::int64_t spaceForFile(const char* name) override {
    struct stat info {};
    if (::stat(name, &info) == 0 && !S_ISREG(info.st_mode)) return -1;
    return FILE_ROOM;
  }

  // The folder holds no links (the page makes none): two names are one
  // file when they reach one node, or, while neither is there, when they
  // are one name.
  bool sameFile(const char* first, const char* second) override {
    struct stat one {};
    struct stat other {};
    const bool firstThere = ::stat(first, &one) == 0;
    const bool secondThere = ::stat(second, &other) == 0;
    if (firstThere && secondThere) return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
    return !firstThere && !secondThere && std::strcmp(first, second) == 0;
  }

  bool isTerminal(StandardStream) override { return false; }

 private:
  bool refused(int error) {
    fail(error);
    return false;
  }

  Handle opened(int fd) { return fd >= 0 ? fd : fail(errno); }

  // What stands at the target, moved aside under a hidden name while the
  // new file takes the name (the folder has no second names for a file);
  // nothing standing there is kept as nothing (an empty keptName).
  bool keepAside(Replacement& replacement) {
    const std::string& target = replacement.target;
    const std::string stem = hiddenStem(target);
    // Attempt 0 is the new file's own name, or that of one like it.
    for (int attempt = 1; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
      std::string name = temporaryAttempt(stem, attempt);
      struct stat taken {};
      if (::lstat(name.c_str(), &taken) == 0) continue;
      if (::rename(target.c_str(), name.c_str()) == 0) {
        replacement.keptName = std::move(name);
        return true;
      }
      return errno == ENOENT || refused(errno);
    }
    return refused(EEXIST);
  }
};

constinit BrowserPlatform browserInstance;

}  // namespace

constinit Platform* activePlatform = &browserInstance;

void install(Platform* replacement) { activePlatform = replacement != nullptr ? replacement : &browserInstance; }

std::string systemCodeWords(std::int32_t code) { return "Unknown system error " + std::to_string(code) + "."; }

}  // namespace platform
