// platform/windows_platform.cpp: the platform on Win32, the only file that calls the OS there.
//
// Every call is the system's own (kernel32): no C library file or POSIX
// layer stands between. Failure codes are GetLastError's values, which are
// the layer's platform codes unchanged (2, 3, 5, 32, 39, 112, 123 and the
// rest); platformErrorText gives the system's words for the ones the layer
// does not name.
//
// Sharing. A file the program opens to read and write is opened with read
// sharing only: a second run, or a spreadsheet that holds the table and
// lets no writer in, makes the other's open fail with
// ERROR_SHARING_VIOLATION (32). The existence probe takes any sharing.
//
// Files that appear only complete are written beside their target and
// moved over it (MoveFileExA) once closed: Windows replaces no file that a
// handle holds open, whatever its sharing, so the commit closes the new
// file first and the layer lets go of the old one before. A console Ctrl-C,
// Ctrl-Break or close removes the temporaries of the run before the process
// ends, as SIGINT does on POSIX.
#include "platform/windows_platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system_words.h"
#include "platform/temporary_names.h"
#include "platform/x86_fp_control.h"

namespace platform {

namespace {

// ReadFile and WriteFile count in 32 bits; larger transfers go in pieces.
constexpr std::size_t MAX_TRANSFER = 1u << 30;

// The sharing of a file the program holds: others may read it, nobody else
// may write it. A temporary may also be removed while it is open, by the
// program's own interruption.
constexpr DWORD HELD_SHARING = FILE_SHARE_READ;
constexpr DWORD TEMPORARY_SHARING = FILE_SHARE_READ | FILE_SHARE_DELETE;
constexpr DWORD ANY_SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a replacement keeps of the file it replaces (a read-only one is
// refused, and the rest say what the file is, not how it is kept).
constexpr DWORD KEPT_ATTRIBUTES =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

HANDLE win(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
Handle ours(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Where the last component of a name begins: after its last separator, or
// after a drive ("C:name").
std::size_t baseNameAt(std::string_view name) {
  std::size_t at = name.size();
  while (at > 0 && !isSeparator(name[at - 1])) --at;
  if (at == 0 && name.size() >= 2 && name[1] == ':') at = 2;
  return at;
}

// The directory a name lies in, as a name GetDiskFreeSpaceExA and
// FindFirstFileA take.
std::string directoryOf(const std::string& name) {
  const std::size_t at = baseNameAt(name);
  return at == 0 ? std::string(".") : name.substr(0, at);
}

// A name as the full path it stands for now, written into `full`, so that
// a later change of directory cannot send an interruption's removal
// elsewhere; the name itself when the path does not fit. No memory is
// needed.
std::string_view fullPath(const std::string& name, char (&full)[MAX_PATH]) {
  const DWORD length = GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
  return length > 0 && length < sizeof full ? std::string_view(full, length) : std::string_view(name);
}

// The temporaries this process is writing, by their full paths, so that an
// interrupted run can remove them. A slim lock guards the list: the console
// control handler runs on a thread of its own while the program goes on.
SRWLOCK temporariesLock = SRWLOCK_INIT;
std::vector<std::string>* liveTemporaries = nullptr;

// The folders the process is writing temporaries in, each with the names of
// other processes' temporaries found there when the first was made (full
// paths up to and with their last separator). Used by the program's thread
// alone.
struct SearchedFolder {
  std::string path;
  std::vector<std::string> leftBehind;
};
std::vector<SearchedFolder> searchedFolders;

class TemporariesGuard {
 public:
  TemporariesGuard() { AcquireSRWLockExclusive(&temporariesLock); }
  ~TemporariesGuard() { ReleaseSRWLockExclusive(&temporariesLock); }
  TemporariesGuard(const TemporariesGuard&) = delete;
  TemporariesGuard& operator=(const TemporariesGuard&) = delete;
};

// Ctrl-C, Ctrl-Break, the console window closed, logoff or shutdown, with
// temporaries being written: they go (opened with delete sharing, they can
// go while the program still holds them), and the process ends as Windows
// ends a console program on Ctrl-C. The lock is kept to the end: a commit
// that started first completes, and none starts after. Without temporaries
// the next handler decides, as if this one were not there.
// Kept commits whose group has not ended (endKeptReplacement): an interrupt
// waits for them, so that it never ends the process between two files of a
// group.
std::atomic<int> keptCommits{0};

BOOL WINAPI onConsoleControl(DWORD) {
  AcquireSRWLockExclusive(&temporariesLock);
  while (keptCommits.load() > 0) {
    ReleaseSRWLockExclusive(&temporariesLock);
    Sleep(1);
    AcquireSRWLockExclusive(&temporariesLock);
  }
  if (liveTemporaries == nullptr || liveTemporaries->empty()) {
    ReleaseSRWLockExclusive(&temporariesLock);
    return FALSE;
  }
  for (const std::string& name : *liveTemporaries) (void)DeleteFileA(name.c_str());
  ExitProcess(CONTROL_C_EXIT);  // 0xC000013A, what Windows gives a console program ended by Ctrl-C
}

// Installed before main runs, so it is the last handler a host program's
// own are asked before: a host that handles Ctrl-C itself keeps it. A
// process started with Ctrl-C ignored is not called for it at all.
[[maybe_unused]] const bool consoleControlHandled = [] {
  (void)SetConsoleCtrlHandler(onConsoleControl, TRUE);
  return true;
}();

// Whether a process of this number runs now. A process that cannot be
// opened for lack of rights runs; only a number no process has is free.
bool processRuns(DWORD id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool runs = GetExitCodeProcess(process, &code) == 0 || code == STILL_ACTIVE;
  CloseHandle(process);
  return runs;
}

class WindowsPlatform final : public x86::FloatingPointControl {
 public:
  Handle openFile(const char* name, OpenMode mode) override {
    switch (mode) {
      case OpenMode::existing: return open(name, GENERIC_READ | GENERIC_WRITE, HELD_SHARING, OPEN_EXISTING, 0);
      // CREATE_ALWAYS empties the file only once the open is granted: a
      // file another program holds stays whole.
      case OpenMode::create: return open(name, GENERIC_READ | GENERIC_WRITE, HELD_SHARING, CREATE_ALWAYS, 0);
      // Any sharing: a hold that lets readers in (the program's own, a
      // spreadsheet's) never makes a file look absent. Backup semantics
      // open a directory too, which is there although no file can be read
      // from it (it is refused when opened for writing).
      case OpenMode::probe:
        return open(name, GENERIC_READ, ANY_SHARING, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    }
    return INVALID_HANDLE;
  }

  std::int64_t readFile(Handle handle, void* data, std::size_t count) override {
    DWORD got = 0;
    if (ReadFile(win(handle), data, static_cast<DWORD>(std::min(count, MAX_TRANSFER)), &got, nullptr)) return got;
    // A pipe whose writer has closed its end has reached its end.
    if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return fail();
  }

  std::int64_t writeFile(Handle handle, const void* data, std::size_t count) override {
    auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < count) {
      DWORD put = 0;
      if (!WriteFile(win(handle), bytes + done, static_cast<DWORD>(std::min(count - done, MAX_TRANSFER)), &put,
                     nullptr)) {
        return fail();
      }
      if (put == 0) {
        error_ = HANDLE_DISK_FULL;  // no progress: nothing more fits
        return -1;
      }
      done += put;
    }
    return static_cast<std::int64_t>(done);
  }

  bool seekFile(Handle handle, std::int64_t offset) override {
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    if (SetFilePointerEx(win(handle), distance, nullptr, FILE_BEGIN)) return true;
    fail();
    return false;
  }

  std::int64_t fileSize(Handle handle) override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(win(handle), &size)) return fail();
    return size.QuadPart;
  }

  bool truncateFile(Handle handle) override {
    if (SetEndOfFile(win(handle))) return true;
    fail();
    return false;
  }

  FileKind fileKind(Handle handle) override {
    switch (GetFileType(win(handle))) {
      case FILE_TYPE_DISK: return FileKind::disk;
      case FILE_TYPE_CHAR: return FileKind::character;
      case FILE_TYPE_PIPE: return FileKind::other;
      default: break;
    }
    if (GetLastError() != NO_ERROR) {
      fail();
      return FileKind::unknown;
    }
    return FileKind::other;
  }

  bool closeFile(Handle handle) override {
    if (CloseHandle(win(handle))) return true;
    fail();
    return false;
  }

  bool deleteFile(const char* name) override {
    if (DeleteFileA(name)) return true;
    fail();
    return false;
  }

  bool createReplacement(const char* name, Replacement& replacement) override {
    replacement = Replacement{};
    bool made = false;
    try {
      made = makeReplacement(name, replacement);
    } catch (const std::bad_alloc&) {
      error_ = ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!made) replacement = Replacement{};
    return made;
  }

  bool commitReplacement(Replacement& replacement) override {
    const Handle handle = std::exchange(replacement.handle, INVALID_HANDLE);
    if (replacement.temporaryName.empty()) return closeFile(handle);
    TemporariesGuard guard;
    // A failed close may have lost data: such a file does not take its name.
    // Closed first: Windows moves no file while a handle holds it, and
    // replaces none that a handle holds (the program lets go of the old
    // file before this).
    bool kept = closeFile(handle);
    bool movedAside = false;
    if (replacement.keepReplaced) {
      ++keptCommits;
      if (kept) kept = keepAside(replacement, movedAside);
    }
    if (kept && !MoveFileExA(replacement.temporaryName.c_str(), replacement.target.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      fail();
      kept = false;
    }
    if (!kept) {
      const std::int32_t code = error_;
      (void)DeleteFileA(replacement.temporaryName.c_str());
      if (!replacement.keptName.empty()) {
        // The target is as it was: a second name of it goes, a file moved
        // aside comes back.
        if (movedAside) {
          (void)MoveFileExA(replacement.keptName.c_str(), replacement.target.c_str(), MOVEFILE_WRITE_THROUGH);
        } else {
          (void)DeleteFileA(replacement.keptName.c_str());
        }
        replacement.keptName.clear();
      }
      if (replacement.keepReplaced) --keptCommits;
      error_ = code;
    }
    forgetTemporary(replacement.temporaryName);
    return kept;
  }

  bool endKeptReplacement(Replacement& replacement, bool undo) override {
    bool ended = true;
    if (undo && !replacement.keptName.empty()) {
      ended = MoveFileExA(replacement.keptName.c_str(), replacement.target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    } else if (undo) {
      ended = DeleteFileA(replacement.target.c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND;
    } else if (!replacement.keptName.empty()) {
      ended = DeleteFileA(replacement.keptName.c_str()) != 0;
    }
    if (!ended) fail();
    replacement.keptName.clear();
    replacement.keepReplaced = false;
    if (keptCommits.load() > 0) --keptCommits;
    return ended;
  }

  // Asks nothing with write access or without read sharing: another
  // program's open is never refused because this one looked.
  std::int32_t writeRefusal(const char* name, bool replacing) override {
    const std::int32_t before = error_;
    std::int32_t code = 0;
    try {
      code = refusalOf(name, replacing);
    } catch (const std::bad_alloc&) {
      code = ERROR_NOT_ENOUGH_MEMORY;
    }
    error_ = before;
    return code;
  }

  bool discardReplacement(Replacement& replacement) override {
    const Handle handle = std::exchange(replacement.handle, INVALID_HANDLE);
    if (replacement.temporaryName.empty()) return closeFile(handle);
    TemporariesGuard guard;
    const bool closed = closeFile(handle);
    const bool removed = DeleteFileA(replacement.temporaryName.c_str()) != 0;
    if (!removed) fail();
    forgetTemporary(replacement.temporaryName);
    return closed && removed;
  }

  Handle standardHandle(StandardStream stream) override {
    switch (stream) {
      case StandardStream::input: return ours(GetStdHandle(STD_INPUT_HANDLE));
      case StandardStream::output: return ours(GetStdHandle(STD_OUTPUT_HANDLE));
      case StandardStream::error: return ours(GetStdHandle(STD_ERROR_HANDLE));
    }
    return INVALID_HANDLE;
  }

  std::int32_t lastError() override { return error_; }

  bool environmentVariable(const char* name, std::string& value) override {
    try {
      std::string text(64, '\0');
      for (;;) {
        // A variable set to nothing answers 0 without a failure.
        SetLastError(NO_ERROR);
        const DWORD length = GetEnvironmentVariableA(name, text.data(), static_cast<DWORD>(text.size()));
        if (length == 0) {
          if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
          value.clear();
          return true;
        }
        if (length < text.size()) {
          text.resize(length);
          value = std::move(text);
          return true;
        }
        text.resize(length);  // the size it needs, its NUL counted
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  // A slim reader/writer lock, taken exclusively: one interlocked operation
  // each way when nobody waits (a statement per table row takes it), a
  // sleep in the kernel when somebody does. It needs no initialisation, so
  // it works from the first statement of the process on, and like the
  // POSIX lock it is not recursive. (The C++ library's atomic wait, which
  // the POSIX lock sleeps on, loses wake-ups on MinGW-w64 with GCC 12.)
  void lockStatements() override { AcquireSRWLockExclusive(&lock_); }
  void unlockStatements() override { ReleaseSRWLockExclusive(&lock_); }

  [[noreturn]] void exitProcess(std::int32_t status) override {
    // ExitProcess runs no atexit handler of the program; a host program's
    // printf output still in the C library's buffers is written out first.
    std::fflush(nullptr);
    ExitProcess(static_cast<UINT>(status));
  }

  bool isTerminal(StandardStream stream) override {
    DWORD mode = 0;
    return GetConsoleMode(win(standardHandle(stream)), &mode) != 0;
  }

  // The performance counter: GetTickCount64 moves in steps of some 16 ms,
  // too coarse for the progress line's pacing.
  std::int64_t steadyMilliseconds() override {
    LARGE_INTEGER frequency;
    LARGE_INTEGER now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return now.QuadPart / frequency.QuadPart * 1000 + now.QuadPart % frequency.QuadPart * 1000 / frequency.QuadPart;
  }

  std::int64_t spaceForFile(const char* name) override {
    std::string target;
    try {
      Found found;
      if (isDevice(name) || !followLinks(name, target, found)) return -1;
      if (found.attributes != INVALID_FILE_ATTRIBUTES ? (found.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                                                      : found.missing != ERROR_FILE_NOT_FOUND) {
        return -1;
      }
      // The free space for this user (quotas counted) of the volume the new
      // file is written to, beside the old one.
      ULARGE_INTEGER free;
      if (!GetDiskFreeSpaceExA(directoryOf(target).c_str(), &free, nullptr, nullptr)) return -1;
      const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
      return static_cast<std::int64_t>(std::min<std::uint64_t>(free.QuadPart, limit));
    } catch (const std::bad_alloc&) {
      return -1;
    }
  }

  bool sameFile(const char* first, const char* second) override {
    BY_HANDLE_FILE_INFORMATION one;
    BY_HANDLE_FILE_INFORMATION other;
    const bool firstThere = identity(first, one);
    const DWORD firstError = GetLastError();
    const bool secondThere = identity(second, other);
    const DWORD secondError = GetLastError();
    if (firstThere && secondThere) {
      return one.dwVolumeSerialNumber == other.dwVolumeSerialNumber && one.nFileIndexHigh == other.nFileIndexHigh &&
             one.nFileIndexLow == other.nFileIndexLow;
    }
    if (firstThere || secondThere || firstError != ERROR_FILE_NOT_FOUND || secondError != ERROR_FILE_NOT_FOUND) {
      return false;
    }
    // Neither is there yet: one file to be when both would be made in one
    // directory under one name (which Windows compares without case). The
    // names first, then the directories, one look-up where they are written
    // alike (the program's own names, bare, are all in ".").
    try {
      const std::string firstName = first;
      const std::string secondName = second;
      if (namesADirectory(firstName) || namesADirectory(secondName) ||
          CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, firstName.c_str() + baseNameAt(firstName), -1,
                         secondName.c_str() + baseNameAt(secondName), -1) != CSTR_EQUAL) {
        return false;
      }
      const std::string firstDirectory = directoryOf(firstName);
      const std::string secondDirectory = directoryOf(secondName);
      BY_HANDLE_FILE_INFORMATION firstPlace;
      BY_HANDLE_FILE_INFORMATION secondPlace;
      if (!identity(firstDirectory.c_str(), firstPlace)) return false;
      return secondDirectory == firstDirectory ||
             (identity(secondDirectory.c_str(), secondPlace) &&
              firstPlace.dwVolumeSerialNumber == secondPlace.dwVolumeSerialNumber &&
              firstPlace.nFileIndexHigh == secondPlace.nFileIndexHigh &&
              firstPlace.nFileIndexLow == secondPlace.nFileIndexLow);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  bool followedName(const char* name, std::string& reached) override {
    Found found;
    return followLinks(name, reached, found);
  }

 private:
  std::int64_t fail() {
    const DWORD code = GetLastError();
    // A call that failed without a code still failed: 0 would read as success.
    error_ = code == NO_ERROR ? static_cast<std::int32_t>(ERROR_GEN_FAILURE) : static_cast<std::int32_t>(code);
    return -1;
  }

  Handle open(const char* name, DWORD access, DWORD sharing, DWORD disposition, DWORD flags) {
    HANDLE handle = CreateFileA(name, access, sharing, nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      fail();
      return INVALID_HANDLE;
    }
    return ours(handle);
  }

  // The file's identity (volume and index), following links; any sharing,
  // no access asked, so neither a hold nor missing rights get in the way.
  static bool identity(const char* name, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE handle = CreateFileA(name, 0, ANY_SHARING, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    // Windows reads "file\." as "file": a name that goes on past its last
    // component ("\.", "\..", a separator) reaches only a directory.
    if (known && namesADirectory(name)) known = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return known;
  }

  // A name that goes on past its last component: it ends in "\.", "\.." or
  // a separator.
  static bool namesADirectory(std::string_view name) {
    const std::string_view base = name.substr(baseNameAt(name));
    return base.empty() || base == "." || base == "..";
  }

  bool makeReplacement(const char* name, Replacement& replacement) {
    if (isDevice(name)) {
      // NUL, CON, COM1, a pipe: written as it is, as any program writes one.
      replacement.target = name;
      replacement.handle = open(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0);
      return replacement.active();
    }
    Found found;
    if (!followLinks(name, replacement.target, found)) return false;
    const std::string& target = replacement.target;
    const DWORD attributes = found.attributes;
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists && found.missing != ERROR_FILE_NOT_FOUND) {
      SetLastError(found.missing);
      fail();  // a missing folder, a name Windows refuses
      return false;
    }
    if (baseNameAt(target) == target.size() || (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) {
      // A directory, which no file can replace.
      error_ = ACCESS_DENIED;
      return false;
    }
    if (exists && !writable(target)) return false;
    // The new file has what the old one says of itself (hidden, system, archive).
    const DWORD kept = exists ? attributes & KEPT_ATTRIBUTES : 0;
    replacement.handle = createBeside(target, kept == 0 ? FILE_ATTRIBUTE_NORMAL : kept, replacement.temporaryName);
    return replacement.active();
  }

  std::int32_t refusalOf(const char* name, bool replacing) {
    if (isDevice(name)) return 0;
    std::string target;
    Found found;
    if (!followLinks(name, target, found)) return error_;
    const DWORD attributes = found.attributes;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      // A missing folder is code 3; a missing file in a folder that is
      // there is what a new file is made beside.
      const DWORD missing = found.missing;
      if (missing != ERROR_FILE_NOT_FOUND) return static_cast<std::int32_t>(missing);
      return replacing ? 0 : FILE_NOT_FOUND;
    }
    if (baseNameAt(target) == target.size() || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return ACCESS_DENIED;
    }
    // A hold that lets no reader in keeps out the program's own open too.
    HANDLE handle = CreateFileA(target.c_str(), GENERIC_READ, ANY_SHARING, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return static_cast<std::int32_t>(GetLastError());
    CloseHandle(handle);
    return 0;
  }

  // What stands at the target, kept under a hidden name beside it while the
  // new file takes the name: a second name of the same file (a hard link),
  // so that the name never goes missing; where the volume has no second
  // names (FAT), the file itself moved there (`movedAside`). Nothing
  // standing there is kept as nothing (an empty keptName).
  bool keepAside(Replacement& replacement, bool& movedAside) {
    const std::string& target = replacement.target;
    // A file another program holds without letting it be renamed or removed
    // (a viewer that shares reading and writing only) would refuse the move
    // over it, and then keep its second name as well: refused first.
    HANDLE probe = CreateFileA(target.c_str(), DELETE, ANY_SHARING, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;
      fail();
      return false;
    }
    CloseHandle(probe);
    const std::string stem = temporaryStem(target, baseNameAt(target)) + std::to_string(GetCurrentProcessId());
    // Attempt 0 is the new file's own name, or that of one like it.
    for (int attempt = 1; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
      std::string name = temporaryAttempt(stem, attempt);
      if (CreateHardLinkA(name.c_str(), target.c_str(), nullptr)) {
        replacement.keptName = std::move(name);
        return true;
      }
      const DWORD code = GetLastError();
      if (code == ERROR_FILE_NOT_FOUND) return true;
      if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) continue;
      if (GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
      if (MoveFileExA(target.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH)) {
        replacement.keptName = std::move(name);
        movedAside = true;
        return true;
      }
      if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;
      break;
    }
    fail();
    return false;
  }

  // A device of the Win32 device namespace (NUL, CON, COM1, \\.\pipe\...),
  // which keeps no file on a disk: GetFullPathNameA gives its name as
  // "\\.\NAME".
  static bool isDevice(const std::string& name) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
    return length > 4 && length < sizeof full && std::strncmp(full, "\\\\.\\", 4) == 0;
  }

  // What stands where a name leads: its attributes, or
  // INVALID_FILE_ATTRIBUTES and the code that says why nothing does
  // (ERROR_FILE_NOT_FOUND, or a missing folder, a name Windows refuses).
  struct Found {
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    DWORD missing = ERROR_FILE_NOT_FOUND;
  };

  // `name` followed through its links to the file it reaches, as Windows
  // opens it: a symbolic link (a reparse point; under Wine a Unix link too)
  // leads to its target, which is what a replacement replaces. A name where
  // nothing stands is its own target. A link that leads nowhere is refused
  // with the open's code: Windows opens no file through it, and where it
  // would lead is not read here. What stands at the target comes with it,
  // so that the name is not looked up again.
  bool followLinks(const char* name, std::string& target, Found& found) {
    target = name;
    found = Found{};
    HANDLE handle = CreateFileA(name, 0, ANY_SHARING, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      found.attributes = GetFileAttributesA(name);
      if (found.attributes == INVALID_FILE_ATTRIBUTES) {
        found.missing = GetLastError();
        return true;
      }
      if ((found.attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
      SetLastError(code);
      fail();
      return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info)) found.attributes = info.dwFileAttributes;
    char final[MAX_PATH + 8];
    const DWORD length = GetFinalPathNameByHandleA(handle, final, sizeof final, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(handle);
    // "\\?\C:\dir\file" and "\\?\UNC\server\share\file" as the names they
    // stand for; the name as it is when its final path does not fit.
    if (length > 0 && length < sizeof final) {
      std::string reached(final, length);
      if (reached.rfind("\\\\?\\UNC\\", 0) == 0) {
        reached = "\\\\" + reached.substr(8);
      } else if (reached.rfind("\\\\?\\", 0) == 0) {
        reached = reached.substr(4);
      }
      target = std::move(reached);
    }
    if (found.attributes == INVALID_FILE_ATTRIBUTES) {
      // Opened, but its attributes not told: asked of the target by name.
      found.attributes = GetFileAttributesA(target.c_str());
      if (found.attributes == INVALID_FILE_ATTRIBUTES) found.missing = GetLastError();
    }
    return true;
  }

  // The refusal a write in place would meet: a file this user may not write
  // (read-only, or its access control list says no) is not replaced behind
  // its back. Any sharing, so that the program's own hold on the file, or
  // another's, is no refusal here (another's stops the commit instead).
  bool writable(const std::string& target) {
    HANDLE handle = CreateFileA(target.c_str(), GENERIC_WRITE, ANY_SHARING, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      CloseHandle(handle);
      return true;
    }
    if (GetLastError() != ERROR_ACCESS_DENIED) return true;
    error_ = ACCESS_DENIED;
    return false;
  }

  // A new file beside `target`, under a temporary name of its own, noted so
  // that an interruption removes it.
  Handle createBeside(const std::string& target, DWORD attributes, std::string& temporaryName) {
    // The same directory, so that the move at commit stays on one volume;
    // the process number keeps two runs apart, a counter a stale file of
    // a process long gone.
    const std::string prefix = temporaryStem(target, baseNameAt(target));
    removeStaleTemporaries(prefix);
    const std::string stem = prefix + std::to_string(GetCurrentProcessId());
    TemporariesGuard guard;
    if (liveTemporaries == nullptr) liveTemporaries = new std::vector<std::string>;
    liveTemporaries->reserve(liveTemporaries->size() + 1);
    for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
      temporaryName = temporaryAttempt(stem, attempt);
      // Its note made first: once the file exists, nothing may fail
      // before the note is in the list.
      char full[MAX_PATH];
      std::string note(fullPath(temporaryName, full));
      // Held against other programs' writes; delete sharing lets an
      // interruption remove it while it is open.
      HANDLE handle = CreateFileA(temporaryName.c_str(), GENERIC_READ | GENERIC_WRITE, TEMPORARY_SHARING, nullptr,
                                  CREATE_NEW, attributes, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        liveTemporaries->push_back(std::move(note));  // room reserved above
        return ours(handle);
      }
      if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    fail();
    temporaryName.clear();
    char full[MAX_PATH];
    const std::string_view folder = fullPath(prefix, full);
    forgetSearchUnlessWritten(folder.substr(0, baseNameAt(folder)));
    return INVALID_HANDLE;
  }

  // Hidden temporaries of this name left by processes that no longer run
  // (killed, or a machine that went down) are removed. A number that a new
  // process has taken keeps its file: it is only in the way. A folder is
  // searched once while the process writes there (searchedFolders); each
  // name takes its own of what was found.
  static void removeStaleTemporaries(const std::string& prefix) {
    const std::size_t directoryLength = baseNameAt(prefix);
    const std::string directory = prefix.substr(0, directoryLength);
    std::vector<std::string>& found = leftBehindIn(prefix);
    const std::string_view stem = std::string_view(prefix).substr(directoryLength);
    std::erase_if(found, [&](const std::string& name) {
      if (name.size() <= stem.size() || !sameText(std::string_view(name).substr(0, stem.size()), stem)) return false;
      const auto id = static_cast<DWORD>(temporaryOwner(name.c_str() + stem.size(), 0xFFFFFFFF));
      if (id == 0 || id == GetCurrentProcessId() || processRuns(id)) return false;
      return DeleteFileA((directory + name).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
    });
  }

  // The names of other processes' temporaries in the folder of `prefix`
  // (a temporary's name up to its process number): searched for unless the
  // folder is being written to already. A folder whose full path does not
  // fit is searched each time.
  static std::vector<std::string>& leftBehindIn(const std::string& prefix) {
    static std::vector<std::string> searchedNow;
    char full[MAX_PATH];
    const std::string_view given = fullPath(prefix, full);
    std::vector<std::string>* names = &searchedNow;
    if (given.data() == full) {
      const std::string_view folder = given.substr(0, baseNameAt(given));
      for (SearchedFolder& searched : searchedFolders) {
        if (sameText(searched.path, folder)) return searched.leftBehind;
      }
      names = &searchedFolders.emplace_back(SearchedFolder{std::string(folder), {}}).leftBehind;
    } else {
      searchedNow.clear();
    }
    WIN32_FIND_DATAA entry;
    const std::string pattern = prefix.substr(0, baseNameAt(prefix)) + "*" + std::string(TEMPORARY_MARK) + "*";
    HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return *names;
    do {
      if (entry.cFileName[0] == '.' && std::strstr(entry.cFileName, TEMPORARY_MARK.data()) != nullptr) {
        names->emplace_back(entry.cFileName);
      }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return *names;
  }

  // Names compared as Windows compares them, without case.
  static bool sameText(std::string_view one, std::string_view other) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, one.data(), static_cast<int>(one.size()), other.data(),
                          static_cast<int>(other.size())) == CSTR_EQUAL;
  }

  // Without memory: the commit and the discard end the program's files.
  // A folder's search is forgotten with the last temporary of the process
  // in it, so that a later write there looks again.
  static void forgetTemporary(const std::string& temporaryName) {
    if (liveTemporaries == nullptr) return;
    char full[MAX_PATH];
    const std::string_view name = fullPath(temporaryName, full);
    std::erase_if(*liveTemporaries, [name](const std::string& live) { return live == name; });
    forgetSearchUnlessWritten(name.substr(0, baseNameAt(name)));
  }

  // The search of a folder (a full path up to its last separator) is
  // forgotten unless a temporary of the process is there.
  static void forgetSearchUnlessWritten(std::string_view folder) {
    if (liveTemporaries != nullptr) {
      for (const std::string_view live : *liveTemporaries) {
        if (sameText(live.substr(0, baseNameAt(live)), folder)) return;
      }
    }
    std::erase_if(searchedFolders,
                  [folder](const SearchedFolder& searched) { return sameText(searched.path, folder); });
  }

  std::int32_t error_ = 0;
  SRWLOCK lock_ = SRWLOCK_INIT;
};

// Made before any code runs: no guard on the way to it.
constinit WindowsPlatform windowsInstance;

}  // namespace

constinit Platform* activePlatform = &windowsInstance;

Platform& windowsPlatform() { return windowsInstance; }

void install(Platform* replacement) { activePlatform = replacement != nullptr ? replacement : &windowsInstance; }

std::string systemCodeWords(std::int32_t code) {
  // The system's message in English, which the named texts are in; in the
  // user's language where Windows has no English table.
  char text[512];
  DWORD length = 0;
  for (const DWORD language : {DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}, DWORD{0}}) {
    length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                            nullptr, static_cast<DWORD>(code), language, text, sizeof text, nullptr);
    if (length != 0) break;
  }
  std::string words(text, length);
  while (!words.empty() && (words.back() == ' ' || words.back() == '\r' || words.back() == '\n')) words.pop_back();
  if (words.empty()) return "Unknown system error " + std::to_string(code) + ".";
  if (words.back() != '.') words += '.';
  return words;
}

}  // namespace platform
