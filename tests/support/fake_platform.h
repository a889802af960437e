// tests/support/fake_platform.h: a platform that serves files from memory.
//
// Installed in place of the real platform, it keeps files in a map, captures
// the three standard streams in strings, counts every call by operation,
// traces which statement made it, and fails the Nth call of a chosen
// operation with a chosen code. exitProcess throws ProgramExit, so a test
// sees the end of the program instead of dying.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace fake {

enum class Op {
  openFile,
  readFile,
  writeFile,
  seekFile,
  fileSize,
  truncateFile,
  fileKind,
  closeFile,
  deleteFile,
  // Files that appear under their name only complete.
  createReplacement,
  commitReplacement,
  discardReplacement,
  endKeptReplacement,
  writeRefusal,
  count_,
};
inline constexpr int OP_COUNT = static_cast<int>(Op::count_);
const char* opName(Op op);

// Thrown by exitProcess.
struct ProgramExit {
  std::int32_t status;
};

// Thrown when the statement lock is taken while it is held, or released
// while free: a fault of the layer, which fails the test (or the fuzz run).
struct LockMisuse : std::logic_error {
  using std::logic_error::logic_error;
};

struct FakeFile {
  std::string data;
  bool readOnly = false;    // opening it for writing is refused (ACCESS_DENIED)
  bool unreadable = false;  // every open is refused (ACCESS_DENIED)
  platform::FileKind kind = platform::FileKind::disk;
  bool endless = false;  // reads repeat data for ever, as from a device
};

// The name the fake gives the temporary file of `name`, as the real platform
// does but without a process number: "dir/.name.incomplete-N", N counting
// the temporaries made since construction.
std::string temporaryNameFor(const std::string& name, int n);
bool isTemporaryName(const std::string& name);

// One writeFile call that succeeded: which file or stream, how many bytes.
struct WriteCall {
  std::string target;  // file name (also while written under a temporary name), or "<stdout>", "<stderr>"
  std::size_t bytes;
};

// One file operation as the program made it, failed or not: the operation
// and how many statements had begun by then (each statement takes the lock
// once), so a test can tell which statement made the call.
struct TracedCall {
  Op op;
  int statement;  // 1 for a call made inside the first statement
};

class FakePlatform final : public platform::Platform {
 public:
  FakePlatform();   // installs itself
  ~FakePlatform() override;  // puts the real platform back

  std::map<std::string, FakeFile> files;
  std::string standardInput, standardOutput, standardError;
  std::map<std::string, std::string> environment;
  std::vector<WriteCall> writes;

  // Fails call number `nth` (1-based, counted from construction or reset())
  // of `op` with `code`. Several faults may be armed at once.
  void failCall(Op op, int nth, std::int32_t code);
  // Makes readFile call number `nth` bring no bytes, as at the end of the
  // file, without failing.
  void readNothingAt(int nth);
  int calls(Op op) const { return counts_[static_cast<int>(op)]; }
  // Number of successful writeFile calls that went to `target`.
  int writesTo(const std::string& target) const;
  int openHandles() const { return static_cast<int>(open_.size()); }
  int lockDepth() const { return lockDepth_; }
  void resetCounts();
  // Every file operation since construction or resetCounts(), in order.
  const std::vector<TracedCall>& trace() const { return trace_; }
  int statementsBegun() const { return statementsBegun_; }

  platform::Handle openFile(const char* name, platform::OpenMode mode) override;
  std::int64_t readFile(platform::Handle handle, void* data, std::size_t count) override;
  std::int64_t writeFile(platform::Handle handle, const void* data, std::size_t count) override;
  bool seekFile(platform::Handle handle, std::int64_t offset) override;
  std::int64_t fileSize(platform::Handle handle) override;
  bool truncateFile(platform::Handle handle) override;
  platform::FileKind fileKind(platform::Handle handle) override;
  bool closeFile(platform::Handle handle) override;
  bool deleteFile(const char* name) override;
  // A replacement is served as a file of its own under its temporary name
  // (see temporaryNameFor), so a test sees it while it is written; the file
  // under the name stays as it is until the commit. As on the real platform
  // a file that refuses writing is refused (ACCESS_DENIED), a name listed in
  // `links` is followed, and a file of another kind than disk is written as
  // it is, without a temporary.
  // With `noNewFiles` the directory takes no new file, as one without write
  // permission: an existing disk file is written in place (and cut at the
  // commit), a missing one refused.
  bool noNewFiles = false;
  bool createReplacement(const char* name, platform::Replacement& replacement) override;
  bool commitReplacement(platform::Replacement& replacement) override;
  bool discardReplacement(platform::Replacement& replacement) override;
  // A commit asked to keep what it replaces moves the old file to a name of
  // its own (another temporary's name, see temporaryNameFor), which the end
  // of the kept commit removes or, undone, gives the target back. A failed
  // end leaves both as they are.
  bool endKeptReplacement(platform::Replacement& replacement, bool undo) override;
  // Refused as the real platform refuses: a file that refuses writing or
  // reading (ACCESS_DENIED); nothing there without `replacing`
  // (FILE_NOT_FOUND), or with it under `noNewFiles` (ACCESS_DENIED). A name
  // in `links` is followed.
  std::int32_t writeRefusal(const char* name, bool replacing) override;
  platform::Handle standardHandle(platform::StandardStream stream) override;
  std::int32_t lastError() override { return error_; }
  bool environmentVariable(const char* name, std::string& value) override;
  // The real lock is not recursive: taking it while it is held waits for
  // ever, so here it throws LockMisuse. A program that ended (exitProcess)
  // took its lock with it: the next statement belongs to a new program.
  void lockStatements() override;
  void unlockStatements() override;
  void setDoublePrecision() override {}
  platform::FpMode saveFpMode() override;
  void setStatementFpMode() override;
  void restoreFpMode(platform::FpMode mode) override;
  // Where a file lands: spaceForFile answers `freeSpace` (-1, unknown, by
  // default); sameFile answers whether the two names, each followed through
  // `links`, are one name, whether a file stands there or not (the fake's
  // files themselves are not linked).
  std::int64_t freeSpace = -1;
  std::map<std::string, std::string> links;  // link name -> the name it reaches
  std::int64_t spaceForFile(const char* name) override;
  bool sameFile(const char* first, const char* second) override;
  // A name listed in `links` reaches its entry there, any other itself.
  bool followedName(const char* name, std::string& reached) override;

  [[noreturn]] void exitProcess(std::int32_t status) override;

  // Terminal and clock. No stream is a terminal unless a test says so; the
  // clock stands still unless a test moves it or sets a step that every
  // reading adds after it is taken.
  bool standardErrorIsTerminal = false;
  std::int64_t clockMilliseconds = 0;
  std::int64_t clockStepMilliseconds = 0;
  int clockReadings = 0;
  bool isTerminal(platform::StandardStream stream) override;
  std::int64_t steadyMilliseconds() override;

 private:
  struct OpenFile {
    std::string name;
    std::int64_t position = 0;
    std::string committedName;  // a temporary's name to be
  };
  // Counts the call; true (with the code set) when this call is to fail.
  bool faulted(Op op);
  bool fail(std::int32_t code);
  std::string* streamText(platform::Handle handle);
  std::string targetName(platform::Handle handle) const;

  std::array<int, OP_COUNT> counts_{};
  std::multimap<int, std::pair<int, std::int32_t>> faults_;  // op -> (nth, code)
  std::vector<int> emptyReads_;
  std::vector<TracedCall> trace_;
  int statementsBegun_ = 0;
  std::map<platform::Handle, OpenFile> open_;
  platform::Handle nextHandle_ = 100;
  std::int32_t error_ = 0;
  int lockDepth_ = 0;
  bool exited_ = false;
  int temporariesMade_ = 0;
};

}  // namespace fake
