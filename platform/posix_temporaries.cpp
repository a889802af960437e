// platform/posix_temporaries.cpp: hidden files beside their targets, and their removal.
#include "platform/posix_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "platform/temporary_names.h"

namespace platform::posix {

namespace {

// The hidden files an interrupt removes. A signal handler may only read
// memory that is never freed under it, so each slot is a fixed path buffer
// published by its flag. A process that writes more files at once than there
// are slots still writes them; the ones beyond are not removed at an
// interrupt (a later run removes them as stale).
// The flags sit together, apart from the paths: a look for a free slot
// touches one page, not one page per slot.
constexpr int SLOTS = 64;
std::atomic<bool> slotUsed[SLOTS];
char slotPath[SLOTS][PATH_MAX];

constexpr int INTERRUPTS[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeTemporariesAndEnd(int signal) {
  const int saved = errno;
  for (int slot = 0; slot < SLOTS; ++slot) {
    if (slotUsed[slot].load(std::memory_order_acquire)) (void)::unlink(slotPath[slot]);
  }
  errno = saved;
  // The handler was reset on entry and the signal is not blocked inside it:
  // raised again, it ends the process as it would have, and the parent sees
  // the signal (a shell shows 128 + its number).
  (void)::raise(signal);
}

// Installed with the first hidden file, and only for an interrupt whose
// disposition is still the default: a host program's own handler, or an
// interrupt it ignores (nohup), stays as it is.
void catchInterrupts() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  for (int signal : INTERRUPTS) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
        (current.sa_flags & SA_SIGINFO) != 0) {
      continue;
    }
    struct sigaction handler {};
    handler.sa_handler = removeTemporariesAndEnd;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESETHAND | SA_NODEFER;
    (void)::sigaction(signal, &handler, nullptr);
  }
}

// The interrupts blocked while a hidden file is made and remembered, so
// that none comes between the two.
class InterruptsHeld {
 public:
  InterruptsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : INTERRUPTS) sigaddset(&held, signal);
    (void)::pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~InterruptsHeld() { (void)::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t before_;
};

// An absolute path, so that a later change of directory cannot send the
// handler's unlink elsewhere. False when it does not fit a slot.
bool absolutePath(const std::string& path, char (&into)[PATH_MAX]) {
  std::size_t at = 0;
  if (path.empty() || path[0] != '/') {
    if (::getcwd(into, PATH_MAX) == nullptr) return false;
    at = std::strlen(into);
    if (at + 1 >= PATH_MAX) return false;
    into[at++] = '/';
  }
  if (at + path.size() + 1 > PATH_MAX) return false;
  std::memcpy(into + at, path.data(), path.size());
  into[at + path.size()] = '\0';
  return true;
}

void remember(const std::string& temporary) {
  for (int slot = 0; slot < SLOTS; ++slot) {
    if (slotUsed[slot].load(std::memory_order_relaxed)) continue;
    // Slots are taken and given back by the thread that holds the layer's
    // lock or by a single-threaded program; the flag publishes the path.
    if (!absolutePath(temporary, slotPath[slot])) return;
    slotUsed[slot].store(true, std::memory_order_release);
    catchInterrupts();
    return;
  }
}

std::string stemFor(const std::string& target) { return temporaryStem(target, baseNameAt(target)); }

}  // namespace

std::size_t baseNameAt(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string directoryOf(const std::string& path) {
  const std::size_t baseAt = baseNameAt(path);
  return baseAt == 0 ? std::string(".") : path.substr(0, baseAt);
}

int createTemporaryFor(const std::string& target, std::string& temporary, mode_t mode, bool exactMode) {
  const std::string stem = stemFor(target) + std::to_string(::getpid());
  const InterruptsHeld held;
  for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
    temporary = temporaryAttempt(stem, attempt);
    int fd;
    do {
      fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      // Held while it is written: a process that finds it can tell it is
      // not stale. Nobody else knows the name yet, so this cannot wait.
      (void)::flock(fd, LOCK_EX | LOCK_NB);
      if (exactMode) (void)::fchmod(fd, mode);
      remember(temporary);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  const int error = errno;
  temporary.clear();
  errno = error;
  return -1;
}

void forgetTemporary(const std::string& temporary) {
  char path[PATH_MAX];
  if (!absolutePath(temporary, path)) return;
  for (int slot = 0; slot < SLOTS; ++slot) {
    if (slotUsed[slot].load(std::memory_order_relaxed) && std::strcmp(slotPath[slot], path) == 0) {
      slotUsed[slot].store(false, std::memory_order_release);
      return;
    }
  }
}

void removeStaleTemporaries(const std::string& target) {
  const std::string stem = stemFor(target);
  const std::string directory = directoryOf(stem);
  const std::string prefix = stem.substr(baseNameAt(stem));
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return;
  const int directoryFd = ::dirfd(listing);
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    const auto owner =
        static_cast<pid_t>(temporaryOwner(entry->d_name + prefix.size(), std::numeric_limits<pid_t>::max()));
    if (owner == 0 || owner == self) continue;
    // A process that still runs may be writing it (and a number taken again
    // by another process keeps the file: it is only in the way).
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    const int fd = ::openat(directoryFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    // Held by somebody (a process of another machine sharing the directory):
    // not stale.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      (void)::unlinkat(directoryFd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(listing);
}

}  // namespace platform::posix
