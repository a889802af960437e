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
#include <utility>
#include <vector>

#include "platform/posix_calls.h"
#include "platform/temporary_names.h"

namespace platform::posix {

namespace {

// The folders hidden files are made in. A folder is opened when a hidden
// file is made there and held open while any of the process's hidden files
// is in it: the handler removes a file through its folder's descriptor (so
// neither the depth of the folder's path nor a later change of directory is
// in the way), and the files made meanwhile find it by device and inode,
// which no other folder can take while it is open. It is listed once when
// opened, for hidden files that processes no longer running left behind.
// Closed when its last hidden file is gone, so that a process that goes on
// running holds no folder (a file system it wrote to can be unmounted).
// Every field starts at zero: the table costs a run no page of its own
// until it is used.
struct Folder {
  bool open = false;  // false: the entry is free
  int fd = 0;
  dev_t device = 0;
  ino_t inode = 0;
  int files = 0;  // this process's hidden files there now
  // Hidden names of other processes seen when the folder was listed; made
  // only when there are some (the table needs no destructor run at exit).
  std::vector<std::string>* leftBehind = nullptr;
};

// The hidden files an interrupt removes, each as its folder's descriptor and
// its name there, published by its flag: a signal handler may only read
// memory that is never freed under it. A process that writes more files at
// once than there are slots still writes them; the ones beyond are not
// removed at an interrupt (a later run removes them as stale). The flags sit
// together, apart from the names: a look for a free slot touches one page.
// A folder per slot at most: the folders never run out before the slots.
constexpr int SLOTS = 64;
constinit std::atomic<bool> slotUsed[SLOTS]{};
constinit int slotFolder[SLOTS]{};
constinit char slotName[SLOTS][NAME_MAX + 1]{};
// Outside the handler: the index of the slot's folder.
constinit int slotFolderIndex[SLOTS]{};
constinit Folder folders[SLOTS]{};

constexpr int INTERRUPTS[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeTemporariesAndEnd(int signal) {
  const int saved = errno;
  for (int slot = 0; slot < SLOTS; ++slot) {
    if (slotUsed[slot].load(std::memory_order_acquire)) (void)::unlinkat(slotFolder[slot], slotName[slot], 0);
  }
  // The interrupts stay blocked until here, so a second one (a signal sent
  // to the process and then to its group) waits for the files to be gone.
  // Then the signal ends the process as it would have, and the parent sees
  // it (a shell shows 128 + its number): the default action back, the
  // signal raised again, and let through.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  (void)::sigaction(signal, &byDefault, nullptr);
  (void)::raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  (void)::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  errno = saved;
}

// Installed with the first hidden file, and only for an interrupt whose
// disposition is still the default: a host program's own handler, or an
// interrupt it ignores (nohup), stays as it is. While the handler runs,
// all three interrupts are held. It stays installed until its end, so an
// interrupt that another thread of the process takes meanwhile runs it
// there too rather than ending the process before the files are gone.
void catchInterrupts() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  struct sigaction handler {};
  handler.sa_handler = removeTemporariesAndEnd;
  sigemptyset(&handler.sa_mask);
  for (int signal : INTERRUPTS) sigaddset(&handler.sa_mask, signal);
  for (int signal : INTERRUPTS) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
        (current.sa_flags & SA_SIGINFO) != 0) {
      continue;
    }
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

bool isHiddenName(const char* name) {
  return name[0] == '.' && std::strstr(name, TEMPORARY_MARK.data()) != nullptr;
}

// Reads a newly opened folder's listing for the hidden files of others,
// through a buffer of its own rather than a directory stream's, which would
// take memory from the heap for as long as the folder is open. Memory that
// runs out only shortens the list: such a file is only in the way.
void listLeftBehind(Folder& folder) {
  alignas(struct dirent64) char entries[2048];
  try {
    for (;;) {
      const ssize_t got = ::getdents64(folder.fd, entries, sizeof entries);
      if (got <= 0) return;
      const struct dirent64* entry = nullptr;
      for (ssize_t at = 0; at < got; at += entry->d_reclen) {
        entry = reinterpret_cast<const struct dirent64*>(entries + at);
        if (!isHiddenName(entry->d_name)) continue;
        if (folder.leftBehind == nullptr) folder.leftBehind = new std::vector<std::string>;
        folder.leftBehind->emplace_back(entry->d_name);
      }
    }
  } catch (const std::bad_alloc&) {
  }
}

void close(Folder& folder) {
  if (folder.open) ::close(folder.fd);
  folder.open = false;
  delete std::exchange(folder.leftBehind, nullptr);
}

bool isFolder(const Folder& folder, const struct stat& identity) {
  return folder.open && folder.device == identity.st_dev && folder.inode == identity.st_ino;
}

// The folder that `directory` names now, opened (and listed) when it is not
// open; -1 when it cannot be had, and the hidden file is then made by its
// path alone (which meets the folder's own failure, if any).
int folderOf(const std::string& directory) {
  int free = -1;
  bool anyOpen = false;
  for (int index = SLOTS - 1; index >= 0; --index) {
    if (!folders[index].open) {
      free = index;
    } else {
      anyOpen = true;
    }
  }
  if (anyOpen) {
    // Some folder is open: one look-up of the name to know it.
    struct stat here {};
    if (::stat(directory.c_str(), &here) != 0) return -1;
    for (int index = 0; index < SLOTS; ++index) {
      if (isFolder(folders[index], here)) return index;
    }
  }
  if (free < 0) return -1;
  Folder& folder = folders[free];
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool listable = fd >= 0;
  if (!listable && errno == EACCES) {
    // A folder that takes new files but keeps its listing to itself.
    fd = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  folder.open = fd >= 0;
  folder.fd = fd;
  struct stat identity {};
  if (!folder.open || ::fstat(folder.fd, &identity) != 0) {
    close(folder);
    return -1;
  }
  for (int index = 0; index < SLOTS; ++index) {
    if (index != free && isFolder(folders[index], identity)) {
      // Open under another name, or swapped in under this one meanwhile.
      close(folder);
      return index;
    }
  }
  folder.device = identity.st_dev;
  folder.inode = identity.st_ino;
  folder.files = 0;
  if (listable) listLeftBehind(folder);
  return free;
}

// Removes, of the hidden files the folder's listing showed, those of the
// name `prefix` begins (up to the process number) whose process no longer
// runs and that nobody holds. `self` is this process.
void removeLeftBehind(Folder& folder, std::string_view prefix, pid_t self) {
  if (folder.leftBehind == nullptr) return;
  std::erase_if(*folder.leftBehind, [&](const std::string& name) {
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    const auto owner =
        static_cast<pid_t>(temporaryOwner(name.c_str() + prefix.size(), std::numeric_limits<pid_t>::max()));
    if (owner == 0 || owner == self) return false;
    // A process that still runs may be writing it (and a number taken again
    // by another process keeps the file: it is only in the way).
    if (::kill(owner, 0) == 0 || errno != ESRCH) return false;
    const int fd = ::openat(folder.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    bool removed = false;
    struct stat info {};
    // Held by somebody (a process of another machine sharing the directory):
    // not stale.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      removed = ::unlinkat(folder.fd, name.c_str(), 0) == 0;
    }
    ::close(fd);
    return removed;
  });
}

// A free slot, or -1 when every one is taken.
int freeSlot() {
  for (int slot = 0; slot < SLOTS; ++slot) {
    if (!slotUsed[slot].load(std::memory_order_relaxed)) return slot;
  }
  return -1;
}

}  // namespace

int createTemporaryFor(const std::string& target, std::string& temporary, mode_t mode, bool exactMode) {
  const std::size_t baseAt = baseNameAt(target);
  const std::string prefix = temporaryStem(target, baseAt);
  const pid_t self = ::getpid();
  const int folder = folderOf(directoryOf(target));
  // A folder none of whose hidden files came to be remembered is not held.
  struct ClosedUnlessUsed {
    int folder;
    ~ClosedUnlessUsed() {
      if (folder >= 0 && folders[folder].files == 0) close(folders[folder]);
    }
  } const closedUnlessUsed{folder};
  if (folder >= 0) removeLeftBehind(folders[folder], std::string_view(prefix).substr(baseAt), self);
  const std::string stem = prefix + std::to_string(self);
  // Slots are taken and given back by the thread that holds the layer's lock
  // or by a single-threaded program; the flag publishes the slot.
  const int slot = folder >= 0 ? freeSlot() : -1;
  const InterruptsHeld held;
  for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
    temporary = temporaryAttempt(stem, attempt);
    const char* name = temporary.c_str() + baseAt;
    const bool fits = slot >= 0 && std::strlen(name) < sizeof slotName[0];
    int fd;
    do {
      fd = folder >= 0 ? ::openat(folders[folder].fd, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode)
                       : ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      // Held while it is written: a process that finds it can tell it is
      // not stale. Nobody else knows the name yet, so this cannot wait.
      (void)::flock(fd, LOCK_EX | LOCK_NB);
      if (exactMode) (void)::fchmod(fd, mode);
      if (fits) {
        std::strcpy(slotName[slot], name);
        slotFolder[slot] = folders[folder].fd;
        slotFolderIndex[slot] = folder;
        ++folders[folder].files;
        slotUsed[slot].store(true, std::memory_order_release);
        catchInterrupts();
      }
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
  const char* name = temporary.c_str() + baseNameAt(temporary);
  int found = -1;
  bool several = false;
  for (int slot = 0; slot < SLOTS; ++slot) {
    if (slotUsed[slot].load(std::memory_order_relaxed) && std::strcmp(slotName[slot], name) == 0) {
      several = found >= 0;
      if (found < 0) found = slot;
    }
  }
  if (several) {
    // The same name in two folders: the one the name's directory is now
    // (the first, when that cannot be told).
    struct stat here {};
    try {
      if (::stat(directoryOf(temporary).c_str(), &here) == 0) {
        for (int slot = found; slot < SLOTS; ++slot) {
          if (slotUsed[slot].load(std::memory_order_relaxed) && std::strcmp(slotName[slot], name) == 0 &&
              isFolder(folders[slotFolderIndex[slot]], here)) {
            found = slot;
            break;
          }
        }
      }
    } catch (const std::bad_alloc&) {
    }
  }
  if (found < 0) return;
  slotUsed[found].store(false, std::memory_order_release);
  Folder& folder = folders[slotFolderIndex[found]];
  if (--folder.files == 0) close(folder);
}

}  // namespace platform::posix
