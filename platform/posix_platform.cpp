// platform/posix_platform.cpp: the platform on POSIX; with posix_temporaries.cpp and posix_calls.h, all that calls the OS.
#include "platform/posix_platform.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix_calls.h"
#include "platform/posix_temporaries.h"
#include "platform/system_words.h"
#include "platform/temporary_names.h"
#include "platform/x86_fp_control.h"

namespace platform {

namespace {

class PosixPlatform final : public posix::CommonCalls<x86::FloatingPointControl> {
 public:
  Handle openFile(const char* name, OpenMode mode) override {
    switch (mode) {
      case OpenMode::existing: return openExisting(name);
      case OpenMode::create: return createInPlace(name);
      case OpenMode::probe: return probe(name);
    }
    return INVALID_HANDLE;
  }

  std::int64_t readFile(Handle handle, void* data, std::size_t count) override {
    if (!waitingFifos_.empty() && !openWaitingFifo(handle, O_RDONLY)) return -1;
    for (;;) {
      ssize_t got = ::read(static_cast<int>(handle), data, count);
      if (got >= 0) return got;
      if (errno != EINTR) return fail(errno);
    }
  }

  std::int64_t writeFile(Handle handle, const void* data, std::size_t count) override {
    if (!waitingFifos_.empty() && !openWaitingFifo(handle, O_WRONLY)) return -1;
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

  bool closeFile(Handle handle) override {
    forgetWaitingFifo(static_cast<int>(handle));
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

  bool createReplacement(const char* name, Replacement& replacement) override {
    replacement = Replacement{};
    try {
      if (posix::baseNameAt(name) == std::strlen(name)) {
        // "dir/" names a directory, which no file can replace.
        fail(EISDIR, true);
        return false;
      }
      struct stat info {};
      bool exists = false;
      if (const int error = followLinks(name, replacement.target, info, exists)) {
        fail(error, true);
        return false;
      }
      const char* target = replacement.target.c_str();
      if (exists && S_ISDIR(info.st_mode)) {
        fail(EISDIR, true);
        return false;
      }
      if (exists && !S_ISREG(info.st_mode)) {
        // A device or FIFO is written as it is: it keeps no file to replace.
        replacement.handle = S_ISFIFO(info.st_mode) ? waitForFifo(target) : opened(openRetrying(target, O_WRONLY));
        return replacement.active();
      }
      // The refusal a write in place would meet: a file this user may not
      // write is not replaced behind its back.
      if (exists && ::faccessat(AT_FDCWD, target, W_OK, AT_EACCESS) != 0) {
        fail(errno, true);
        return false;
      }
      const mode_t mode = exists ? (info.st_mode & 0777) : 0666;
      const int fd = posix::createTemporaryFor(replacement.target, replacement.temporaryName, mode, exists);
      if (fd >= 0) {
        replacement.handle = fd;
        return true;
      }
      if (exists && (errno == EACCES || errno == EPERM)) {
        // A directory that takes no new file, holding a file this user may
        // write: the file is written in place and cut at the commit. Not
        // held, since its opener holds it already.
        const int inPlace = openRetrying(target, O_WRONLY);
        if (inPlace >= 0) {
          replacement.handle = inPlace;
          return true;
        }
      }
      fail(errno, true);
    } catch (const std::bad_alloc&) {
      fail(ENOMEM);
    }
    replacement = Replacement{};
    return false;
  }

  bool commitReplacement(Replacement& replacement) override {
    const Handle handle = std::exchange(replacement.handle, INVALID_HANDLE);
    if (replacement.temporaryName.empty()) {
      // Written in place: a regular file is cut behind what was written.
      struct stat info {};
      bool kept = true;
      if (::fstat(static_cast<int>(handle), &info) == 0 && S_ISREG(info.st_mode)) kept = truncateFile(handle);
      const std::int32_t code = error_;
      if (!closeFile(handle)) return false;
      error_ = code;
      return kept;
    }
    // A failed close may have lost data: such a file does not take its name.
    // Once closed it is no longer held, but its process still runs, so no
    // other run takes it for stale before the rename.
    bool kept = closeFile(handle);
    bool movedAside = false;
    if (replacement.keepReplaced) {
      holdInterrupts();
      if (kept) kept = keepAside(replacement, movedAside);
    }
    if (kept && ::rename(replacement.temporaryName.c_str(), replacement.target.c_str()) != 0) {
      fail(errno, true);
      kept = false;
    }
    if (!kept) {
      const std::int32_t code = error_;
      (void)::unlink(replacement.temporaryName.c_str());
      if (!replacement.keptName.empty()) {
        // The target is as it was: a second name of it goes, a file moved
        // aside comes back.
        if (movedAside) {
          (void)::rename(replacement.keptName.c_str(), replacement.target.c_str());
        } else {
          (void)::unlink(replacement.keptName.c_str());
        }
        replacement.keptName.clear();
      }
      if (replacement.keepReplaced) releaseInterrupts();
      error_ = code;
    }
    posix::forgetTemporary(replacement.temporaryName);
    return kept;
  }

  bool endKeptReplacement(Replacement& replacement, bool undo) override {
    bool ended = true;
    if (undo && !replacement.keptName.empty()) {
      // Over the new file at once: the name is never missing.
      ended = ::rename(replacement.keptName.c_str(), replacement.target.c_str()) == 0;
    } else if (undo) {
      ended = ::unlink(replacement.target.c_str()) == 0 || errno == ENOENT;
    } else if (!replacement.keptName.empty()) {
      ended = ::unlink(replacement.keptName.c_str()) == 0;
    }
    if (!ended) fail(errno, true);
    replacement.keptName.clear();
    replacement.keepReplaced = false;
    releaseInterrupts();
    return ended;
  }

  bool discardReplacement(Replacement& replacement) override {
    const Handle handle = std::exchange(replacement.handle, INVALID_HANDLE);
    const bool closed = closeFile(handle);
    if (replacement.temporaryName.empty()) return closed;
    const bool removed = ::unlink(replacement.temporaryName.c_str()) == 0;
    if (!removed) fail(errno, true);
    posix::forgetTemporary(replacement.temporaryName);
    return closed && removed;
  }

  // Free, held, or held with a thread waiting for it: the one atomic
  // exchange each way when nobody waits (a statement per table row takes
  // it), and a sleep on the word, woken by the release, when somebody does.
  void lockStatements() override {
    int seen = LOCK_FREE;
    if (lock_.compare_exchange_strong(seen, LOCK_HELD, std::memory_order_acquire)) return;
    if (seen != LOCK_WAITED) seen = lock_.exchange(LOCK_WAITED, std::memory_order_acquire);
    while (seen != LOCK_FREE) {
      lock_.wait(LOCK_WAITED, std::memory_order_relaxed);
      seen = lock_.exchange(LOCK_WAITED, std::memory_order_acquire);
    }
  }
  void unlockStatements() override {
    if (lock_.exchange(LOCK_FREE, std::memory_order_release) == LOCK_WAITED) lock_.notify_one();
  }

  std::int64_t processId() override { return ::getpid(); }

  bool isTerminal(StandardStream stream) override {
    return ::isatty(static_cast<int>(standardHandle(stream))) == 1;
  }

  std::int64_t spaceForFile(const char* name) override {
    std::string target;
    struct stat info {};
    bool exists = false;
    try {
      if (followLinks(name, target, info, exists) != 0) return -1;
    } catch (const std::bad_alloc&) {
      return -1;
    }
    if (exists ? !S_ISREG(info.st_mode) : target != name) {
      // A link that leads nowhere: unknown, as is a name that cannot be looked up.
      return -1;
    }
    struct statvfs volume {};
    if (::statvfs(posix::directoryOf(target).c_str(), &volume) != 0) return -1;
    // Blocks kept back for the superuser are free to it.
    const unsigned long long blocks = ::geteuid() == 0 ? volume.f_bfree : volume.f_bavail;
    const unsigned long long limit = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    const unsigned long long blockSize = volume.f_frsize != 0 ? volume.f_frsize : volume.f_bsize;
    if (blockSize != 0 && blocks > limit / blockSize) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(blocks * blockSize);
  }

  bool sameFile(const char* first, const char* second) override {
    try {
      std::string firstTarget;
      std::string secondTarget;
      struct stat one {};
      struct stat other {};
      bool firstThere = false;
      bool secondThere = false;
      if (followLinks(first, firstTarget, one, firstThere) != 0 ||
          followLinks(second, secondTarget, other, secondThere) != 0) {
        return false;
      }
      if (firstThere || secondThere) {
        return firstThere && secondThere && one.st_dev == other.st_dev && one.st_ino == other.st_ino;
      }
      // Neither is there yet: one file to be when both lead to one name. The
      // base names first, then the directories, one look-up where they are
      // written alike (the program's own names, bare, are all in ".").
      const std::size_t firstBase = posix::baseNameAt(firstTarget);
      const std::size_t secondBase = posix::baseNameAt(secondTarget);
      if (firstTarget.compare(firstBase, std::string::npos, secondTarget, secondBase) != 0) return false;
      if (firstTarget.compare(0, firstBase, secondTarget, 0, secondBase) == 0) {
        struct stat directory {};
        return ::stat(posix::directoryOf(firstTarget).c_str(), &directory) == 0 && S_ISDIR(directory.st_mode);
      }
      const std::string place = realPlace(firstTarget);
      return !place.empty() && place == realPlace(secondTarget);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  // One look-up of the name (a link adds one a hop), then one question of
  // the file system: may this user read and write what stands there, or
  // make a file in its folder.
  std::int32_t writeRefusal(const char* name, bool replacing) override {
    try {
      std::string target;
      struct stat info {};
      bool exists = false;
      if (const int error = followLinks(name, target, info, exists)) return codeForErrno(error, true);
      if (!exists) {
        if (!replacing) return FILE_NOT_FOUND;
        // The folder that is to take the new file (and holds no file to
        // write in place instead).
        if (::faccessat(AT_FDCWD, posix::directoryOf(target).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
          return codeForErrno(errno, true);
        }
        return 0;
      }
      if (S_ISDIR(info.st_mode)) return ACCESS_DENIED;
      if (!S_ISREG(info.st_mode)) return 0;
      if (::faccessat(AT_FDCWD, target.c_str(), R_OK | W_OK, AT_EACCESS) != 0) return codeForErrno(errno, true);
      // In a sticky folder only the owner of a file or of the folder may
      // rename over it (root aside).
      const uid_t self = ::geteuid();
      if (replacing && self != 0 && info.st_uid != self) {
        struct stat folder {};
        if (::stat(posix::directoryOf(target).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
            folder.st_uid != self) {
          return ACCESS_DENIED;
        }
      }
      return 0;
    } catch (const std::bad_alloc&) {
      return ERRNO_CODE_BASE + ENOMEM;
    }
  }

  bool followedName(const char* name, std::string& reached) override {
    try {
      struct stat info {};
      bool exists = false;
      if (const int error = followLinks(name, reached, info, exists)) {
        fail(error, true);
        return false;
      }
    } catch (const std::bad_alloc&) {
      fail(ENOMEM);
      return false;
    }
    return true;
  }

 private:
  // What stands at the target, kept under a hidden name beside it while
  // the new file takes the name: a second name of the same file (a hard
  // link), so that the name never goes missing; where the file system has
  // no second names for it, the file itself moved there (`movedAside`).
  // Nothing standing there is kept as nothing (an empty keptName). False,
  // with the code, when neither can be made.
  bool keepAside(Replacement& replacement, bool& movedAside) {
    const std::string& target = replacement.target;
    const std::string stem = temporaryStem(target, posix::baseNameAt(target)) + std::to_string(::getpid());
    // Attempt 0 is the new file's own name, or that of one like it.
    for (int attempt = 1; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
      std::string name = temporaryAttempt(stem, attempt);
      if (::link(target.c_str(), name.c_str()) == 0) {
        replacement.keptName = std::move(name);
        return true;
      }
      if (errno == ENOENT) return true;
      if (errno == EEXIST) continue;
      if (errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP && errno != ENOSYS) break;
      struct stat taken {};
      if (::lstat(name.c_str(), &taken) == 0) continue;
      if (::rename(target.c_str(), name.c_str()) == 0) {
        replacement.keptName = std::move(name);
        movedAside = true;
        return true;
      }
      if (errno == ENOENT) return true;
      break;
    }
    fail(errno, true);
    return false;
  }

  // The interrupts of createReplacement wait from the first kept commit of
  // a group to the end of its last.
  void holdInterrupts() {
    if (keptCommits_++ > 0) return;
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal);
    (void)::pthread_sigmask(SIG_BLOCK, &held, &beforeKeptCommits_);
  }
  void releaseInterrupts() {
    if (keptCommits_ == 0 || --keptCommits_ > 0) return;
    (void)::pthread_sigmask(SIG_SETMASK, &beforeKeptCommits_, nullptr);
  }

  // `name` followed through its symbolic links to the name it reaches (which
  // need not exist: a link may lead to a file still to be made), with what
  // stands there when something does (`exists`, and its status in `info`):
  // each name on the way is looked up once. An errno value when the way
  // cannot be followed (a loop, a name too long).
  static int followLinks(const char* name, std::string& target, struct stat& info, bool& exists) {
    target = name;
    exists = false;
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
      if (::lstat(target.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
      if (!S_ISLNK(info.st_mode)) {
        exists = true;
        return 0;
      }
      if (const int error = followLink(target)) return error;
    }
    return ELOOP;
  }

  // One step: `target`, a symbolic link, replaced by the name it holds. Apart
  // from followLinks, so that the path buffer takes the stack only where a
  // link is met.
  [[gnu::noinline]] static int followLink(std::string& target) {
    char text[PATH_MAX];
    const ssize_t length = ::readlink(target.c_str(), text, sizeof text);
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) == sizeof text) return ENAMETOOLONG;
    std::string next(text, static_cast<std::size_t>(length));
    // A relative link is read from the directory that holds it.
    if (next.empty() || next[0] != '/') next.insert(0, target, 0, posix::baseNameAt(target));
    target = std::move(next);
    return 0;
  }

  // Where a name that is not there yet (its links followed) would be made:
  // its directory's real path and its base name. Empty when the directory
  // cannot be found.
  static std::string realPlace(const std::string& target) {
    char real[PATH_MAX];
    if (::realpath(posix::directoryOf(target).c_str(), real) == nullptr) return std::string();
    return std::string(real) + "/" + target.substr(posix::baseNameAt(target));
  }

  static int openRetrying(const char* name, int flags) {
    int fd;
    do {
      fd = ::open(name, flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
  }

  static bool isFifo(const char* name) {
    struct stat info {};
    return ::stat(name, &info) == 0 && S_ISFIFO(info.st_mode);
  }

  // The exclusive hold on an opened file: another program's hold is a
  // sharing violation. A character device (the console, /dev/null) is
  // shared by nature and not held. A file system that offers no locks
  // leaves the file usable, unheld.
  bool hold(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode)) return true;
    for (;;) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
      if (errno == EINTR) continue;
      if (errno == EWOULDBLOCK) {
        error_ = SHARING_VIOLATION;
        return false;
      }
      return true;
    }
  }

  Handle opened(int fd) {
    if (fd < 0) {
      fail(errno, true);
      return INVALID_HANDLE;
    }
    if (!hold(fd)) {
      ::close(fd);
      return INVALID_HANDLE;
    }
    return fd;
  }

  Handle openExisting(const char* name) {
    // Opened for reading and writing at once, a FIFO would be its own
    // writer and never end, and its own reader that drops what it is sent.
    if (isFifo(name)) return waitForFifo(name);
    return opened(openRetrying(name, O_RDWR));
  }

  Handle createInPlace(const char* name) {
    if (isFifo(name)) return waitForFifo(name);
    // Emptied only once held: a file another program is writing stays whole.
    const Handle handle = opened(openRetrying(name, O_RDWR | O_CREAT));
    if (handle == INVALID_HANDLE) return handle;
    struct stat info {};
    if (::fstat(static_cast<int>(handle), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        ::ftruncate(static_cast<int>(handle), 0) != 0) {
      fail(errno);
      ::close(static_cast<int>(handle));
      return INVALID_HANDLE;
    }
    return handle;
  }

  Handle probe(const char* name) {
    // One look-up answers a missing name without an open, and tells a FIFO.
    struct stat info {};
    if (::stat(name, &info) != 0) {
      fail(errno, true);
      return INVALID_HANDLE;
    }
    int fd;
    if (S_ISFIFO(info.st_mode)) {
      // A FIFO is not opened: a path handle shows that it is there, and
      // read permission is asked of the file system.
      if (::faccessat(AT_FDCWD, name, R_OK, AT_EACCESS) != 0) {
        fail(errno, true);
        return INVALID_HANDLE;
      }
      fd = openRetrying(name, O_PATH);
    } else {
      fd = openRetrying(name, O_RDONLY | O_NONBLOCK);
    }
    if (fd < 0) {
      fail(errno, true);
      return INVALID_HANDLE;
    }
    return fd;
  }

  // A FIFO waits unopened behind a path handle until its first transfer.
  Handle waitForFifo(const char* name) {
    const int fd = openRetrying(name, O_PATH);
    if (fd < 0) {
      fail(errno, true);
      return INVALID_HANDLE;
    }
    try {
      waitingFifos_.push_back(WaitingFifo{fd, name});
    } catch (const std::bad_alloc&) {
      ::close(fd);
      fail(ENOMEM);
      return INVALID_HANDLE;
    }
    return fd;
  }

  // Opens a waiting FIFO for its first transfer, in that transfer's
  // direction; the open waits for the other end, as any reader or writer
  // of a FIFO does. The handle keeps its number. True for any other handle.
  bool openWaitingFifo(Handle handle, int direction) {
    auto waiting = std::find_if(waitingFifos_.begin(), waitingFifos_.end(),
                                [handle](const WaitingFifo& fifo) { return fifo.fd == handle; });
    if (waiting == waitingFifos_.end()) return true;
    const Handle end = opened(openRetrying(waiting->path.c_str(), direction));
    if (end == INVALID_HANDLE) return false;
    if (::dup3(static_cast<int>(end), waiting->fd, O_CLOEXEC) < 0) {
      fail(errno);
      ::close(static_cast<int>(end));
      return false;
    }
    ::close(static_cast<int>(end));
    waitingFifos_.erase(waiting);
    return true;
  }

  void forgetWaitingFifo(int fd) {
    std::erase_if(waitingFifos_, [fd](const WaitingFifo& fifo) { return fifo.fd == fd; });
  }

  struct WaitingFifo {
    int fd;
    std::string path;
  };
  static constexpr int MAX_LINK_HOPS = 40;

  static constexpr int LOCK_FREE = 0;
  static constexpr int LOCK_HELD = 1;
  static constexpr int LOCK_WAITED = 2;
  std::atomic<int> lock_{LOCK_FREE};
  std::vector<WaitingFifo> waitingFifos_;
  int keptCommits_ = 0;
  sigset_t beforeKeptCommits_{};
};

// A write to a pipe whose reader has gone (SIGPIPE) or past the file size
// limit (SIGXFSZ) would end the process by a signal, with no report and a
// file half-written. Ignored, they make the write fail with EPIPE or EFBIG,
// which the layer reports like any failed write. Set before main runs, so
// that no write of the program can meet them.
[[maybe_unused]] const bool writeSignalsIgnored = [] {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  (void)::sigaction(SIGPIPE, &ignore, nullptr);
  (void)::sigaction(SIGXFSZ, &ignore, nullptr);
  return true;
}();

// Made before any code runs: no guard on the way to it.
constinit PosixPlatform posixInstance;

}  // namespace

constinit Platform* activePlatform = &posixInstance;

Platform& posixPlatform() { return posixInstance; }

void install(Platform* replacement) { activePlatform = replacement != nullptr ? replacement : &posixInstance; }

// Every failure of a call here is an errno value, named or above
// ERRNO_CODE_BASE: any other code comes from somewhere else.
std::string systemCodeWords(std::int32_t code) { return "Unknown system error " + std::to_string(code) + "."; }

}  // namespace platform
