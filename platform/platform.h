// platform/platform.h: the one door to the operating system.
//
// Everything the record I/O layer and the program need from the system goes
// through the Platform interface below: files, the three standard handles,
// error codes, the environment, the statement lock, the floating-point mode,
// the end of the process, and whether a stream is a terminal and a clock.
// The real implementation (posix_platform.cpp on POSIX, windows_platform.cpp
// on Windows, browser_platform.cpp in WebAssembly) is installed at start; tests install a fake that serves files
// from memory and fails a chosen call, so every failure path can be reached.
//
// Failure codes are the layer's platform codes: a failed call returns its
// failure value and leaves the code for lastError(). On Windows they are the
// system's own codes; on POSIX the codes the layer knows by name are below
// and every other failure carries ERRNO_CODE_BASE plus the system's errno.
// platformErrorText() describes a code that is not named in words.
//
// A write to a pipe whose reader has gone, or beyond the process's file size
// limit, fails like any other write ("Broken pipe.", "File too large."): the
// real platform never lets it end the process by a signal. The interrupts
// of the notes at createReplacement are SIGINT, SIGTERM and SIGHUP on POSIX,
// and Ctrl-C, Ctrl-Break and the closing of the console on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

using Handle = std::intptr_t;
inline constexpr Handle INVALID_HANDLE = -1;

// Platform error codes with a meaning of their own.
inline constexpr std::int32_t FILE_NOT_FOUND = 2;
inline constexpr std::int32_t PATH_NOT_FOUND = 3;
inline constexpr std::int32_t ACCESS_DENIED = 5;
inline constexpr std::int32_t SHARING_VIOLATION = 32;
inline constexpr std::int32_t HANDLE_DISK_FULL = 39;
inline constexpr std::int32_t DISK_FULL = 112;
inline constexpr std::int32_t INVALID_NAME = 123;

// A failure without a named code above: ERRNO_CODE_BASE + errno. The base lies
// above every named code and above the layer's catalogue codes.
inline constexpr std::int32_t ERRNO_CODE_BASE = 100000;

// On the real platform `existing` and `create` hold a file (not a character
// device) against other writers: an exclusive advisory lock on POSIX, no
// write sharing on Windows, where readers stay welcome. A file another
// program holds so is refused with SHARING_VIOLATION, and `create` empties
// it only once the hold is granted. `probe` takes no hold and allows any
// sharing, so another program's hold never makes a file look absent.
// On POSIX `probe` opens no FIFO (which would wait for, or take the place
// of, the program at its other end), and a FIFO opened `existing` is opened
// for reading or for writing at its first transfer, as a reader or a writer
// would open it: its reads end when its writer closes, and its first write
// waits for a reader.
enum class OpenMode {
  existing,  // open an existing file for reading and writing; its content stays
  create,    // create the file for reading and writing, empty
  probe,     // open an existing file for reading only (the existence probe)
};

enum class StandardStream { input, output, error };

// `unknown` when the kind could not be learnt (the call failed).
enum class FileKind { disk, character, other, unknown };

// The processor's floating-point control state, saved around a statement:
// the SSE control and status word, which governs all binary64 arithmetic.
// (The x87 unit computes no binary64 result; setDoublePrecision sets it once.)
struct FpMode {
  std::uint32_t sse = 0;
};

// A file being written to take a name only when complete (createReplacement).
struct Replacement {
  Handle handle = INVALID_HANDLE;
  // Where the bytes go until the commit; empty when the handle writes the
  // target itself (a device, a FIFO).
  std::string temporaryName;
  // The name the file takes: the given name followed through its links.
  std::string target;
  // Set before the commit of one of a group of files that take their names
  // all or none: the file the commit replaces is kept beside the target, as
  // `keptName`, until endKeptReplacement says whether it goes or comes back.
  bool keepReplaced = false;
  // After such a commit: the hidden name of the file that stood at the
  // target; empty when nothing stood there.
  std::string keptName;

  bool active() const { return handle != INVALID_HANDLE; }
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Files, opened and held as OpenMode says.
  virtual Handle openFile(const char* name, OpenMode mode) = 0;
  // Bytes read (0 at the end of the file), or -1.
  virtual std::int64_t readFile(Handle handle, void* data, std::size_t count) = 0;
  // All count bytes written, or -1. A write that makes no progress fails.
  virtual std::int64_t writeFile(Handle handle, const void* data, std::size_t count) = 0;
  // Moves the file position to offset bytes from the beginning.
  virtual bool seekFile(Handle handle, std::int64_t offset) = 0;
  // The file's size in bytes, or -1.
  virtual std::int64_t fileSize(Handle handle) = 0;
  // Cuts the file at its current position.
  virtual bool truncateFile(Handle handle) = 0;
  virtual FileKind fileKind(Handle handle) = 0;
  virtual bool closeFile(Handle handle) = 0;
  virtual bool deleteFile(const char* name) = 0;

  // --- Files that appear under their name only complete ---
  // A file that is to take the place of whatever `name` reaches once it is
  // complete. `name` is followed through its symbolic links to the name it
  // reaches, the target (a link stays a link and its target is replaced).
  // - A target that exists and is no regular file (a device, a FIFO) is
  //   opened for writing as it is, as any program writes one: `temporaryName`
  //   stays empty and commit and discard only close the handle. A FIFO's
  //   open waits for its reader.
  // - Otherwise a new empty file is made beside the target under a name that
  //   says what it is and keeps out of the way ("." + the base name +
  //   ".incomplete-" + the process number, "-n" added when that is taken),
  //   held against other programs as an opened file is, with the permission
  //   bits of the file it will replace. A target this user may not write is
  //   refused with ACCESS_DENIED, as writing it in place would be. Nothing
  //   changes under the target until commitReplacement; hidden files of the
  //   same name left by processes that no longer run are removed (those
  //   present when the process first makes a hidden file in that folder), and
  //   the process removes its own when it is interrupted (SIGINT, SIGTERM,
  //   SIGHUP) before it ends.
  // False, with the platform's code, when nothing could be made.
  virtual bool createReplacement(const char* name, Replacement& replacement) = 0;
  // Gives the new file the target's name, replacing what stood there (which
  // stayed whole until now), and closes the handle. On failure nothing is
  // left: the handle is closed and the new file removed.
  virtual bool commitReplacement(Replacement& replacement) = 0;
  // Closes the handle and removes the new file; the target stays as it was.
  virtual bool discardReplacement(Replacement& replacement) = 0;
  // Ends a commit made with `keepReplaced`. `undo` puts back what stood at
  // the target before it (the kept file takes its name again; where nothing
  // stood, the new file is removed); otherwise the kept file is removed.
  // From such a commit to the end of the last one kept, the interrupts of
  // createReplacement wait, so that none ends the process between two files
  // of a group. False, with the platform's code, when that fails: an undo
  // then leaves the new file under the name and the kept one beside it.
  // The default serves a platform whose commit keeps nothing: it has nothing
  // to remove and cannot undo.
  virtual bool endKeptReplacement(Replacement& replacement, bool undo) {
    (void)replacement;
    return !undo;
  }
  // What would stop the program writing `name` now, found without opening
  // it for writing and without taking a hold, so that asking disturbs no
  // other program: 0, or the code the program's open would meet. `name` is
  // followed through its links. A file that stands there must open as
  // OpenMode::existing opens it: no directory, readable and writable by this
  // user, and on Windows held by no other program that lets no reader in.
  // With `replacing`, also what createReplacement and the commit would meet:
  // where nothing stands, a folder that is there and takes new files (on
  // POSIX; Windows tells that only by trying), and on POSIX no file of
  // another user in a sticky folder of another user. A device or FIFO, which
  // is written as it is, meets nothing here. What cannot be seen without a
  // hold (on POSIX another program's) is met by the open or the commit
  // itself. The default refuses nothing.
  virtual std::int32_t writeRefusal(const char* name, bool replacing) {
    (void)name;
    (void)replacing;
    return 0;
  }

  // The handle of a standard stream; never closed by the layer.
  virtual Handle standardHandle(StandardStream stream) = 0;

  // The code of the last failed call.
  virtual std::int32_t lastError() = 0;

  // The value of an environment variable; false when it is not set.
  virtual bool environmentVariable(const char* name, std::string& value) = 0;

  // The one process-wide lock of the record I/O layer.
  virtual void lockStatements() = 0;
  virtual void unlockStatements() = 0;

  // Floating-point control: binary64 arithmetic for the whole program, and
  // inside each statement round to nearest with every exception masked and
  // subnormal numbers computed as such (no flush to zero of results or
  // operands), the caller's whole mode given back at its end.
  virtual void setDoublePrecision() = 0;
  virtual FpMode saveFpMode() = 0;
  virtual void setStatementFpMode() = 0;
  virtual void restoreFpMode(FpMode mode) = 0;
  // The start of a statement: the caller's mode saved and the statement's set.
  virtual FpMode enterStatementFpMode() {
    const FpMode caller = saveFpMode();
    setStatementFpMode();
    return caller;
  }

  // Where a file lands, asked before a large file is written. Neither call
  // fails: a question the system cannot answer gets the answer that refuses
  // nothing.
  //
  // The bytes a new file for the named name can put on its file system: the
  // space free there for the caller's user. A file that stands there now is
  // not counted: its replacement is written beside it, and its blocks are
  // freed only when the new file takes its name. -1 when unknown: the name
  // reaches no regular file and no place for one (a device or pipe keeps
  // nothing on a disk; a link that leads nowhere), or the system cannot tell.
  virtual std::int64_t spaceForFile(const char* name) = 0;
  // Whether the two names reach one file: one existing file (the same name,
  // a symbolic or hard link, or any other way), or one name once both are
  // followed through their links, although nothing stands there yet (a link
  // to a file still to be made). False when neither holds or a name cannot be
  // looked up.
  virtual bool sameFile(const char* first, const char* second) = 0;

  // The name `name` reaches through its symbolic links, the file that is
  // opened through it (a link that leads on to another link is followed to
  // the end), as createReplacement finds its target. A name that is no link
  // reaches itself. False, with the platform's code, when the way cannot be
  // followed (a loop, a name too long; on Windows a link that leads
  // nowhere). A platform without links has this answer: the name itself.
  virtual bool followedName(const char* name, std::string& reached) {
    reached = name;
    return true;
  }

  // Ends the process with the status (-1 is seen as 255 by a POSIX shell and
  // is the exit code 0xFFFFFFFF on Windows).
  // Whatever a host program left in C stdio buffers is written out first;
  // no atexit handler or destructor runs.
  [[noreturn]] virtual void exitProcess(std::int32_t status) = 0;

  // The process, told apart from a child it forks, which inherits the
  // layer's units with their buffers; 0 where no process forks.
  virtual std::int64_t processId() { return 0; }

  // Terminal and clock, for the progress line of a long table.
  // True when the stream is connected to a terminal.
  virtual bool isTerminal(StandardStream stream) = 0;
  // Milliseconds on a clock that never goes back; its zero means nothing.
  virtual std::int64_t steadyMilliseconds() = 0;
};

// The platform in use: the real one unless a test installed another. Asked
// at every statement, so it is one load.
extern Platform* activePlatform;
inline Platform& current() { return *activePlatform; }
// Installs a platform; nullptr puts the real one back.
void install(Platform* replacement);

// Words for a platform code that is not one of the named codes above.
std::string platformErrorText(std::int32_t code);

}  // namespace platform
