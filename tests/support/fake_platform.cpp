// tests/support/fake_platform.cpp: the in-memory platform.
#include "tests/support/fake_platform.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(_WIN32)
#include "platform/windows_platform.h"
#elif !defined(__EMSCRIPTEN__)
#include "platform/posix_platform.h"
#endif

namespace fake {

namespace {
// Serves the platform interface from maps and strings. A file operation first passes through a
// shared check that counts and traces it and may make it fail; then its handle leads either to a
// stream's string or, through the table of open handles, to a file looked up by name. Replacements
// are written under a temporary name and moved to their target by the commit, which may set the
// old file aside until a later call ends that state. Errors leave their code in one shared field.
// The statement lock and the process exit keep their own state, which also numbers the traced
// calls.
constexpr platform::Handle STDIN_HANDLE = 0;
constexpr platform::Handle STDOUT_HANDLE = 1;
constexpr platform::Handle STDERR_HANDLE = 2;
}  // namespace

const char* opName(Op op) {
  // Indexed by the value of Op, so the names must stay in the order of the enum.
  static const char* const names[] = {"openFile",     "readFile",  "writeFile",  "seekFile", "fileSize",
                                      "truncateFile", "fileKind",  "closeFile",  "deleteFile",
                                      "createReplacement", "commitReplacement", "discardReplacement",
                                      "endKeptReplacement", "writeRefusal"};
  return names[static_cast<int>(op)];
}

std::string temporaryNameFor(const std::string& name, int n) {
  // Only the part behind the last slash is changed, which keeps the temporary in its target's
  // directory: "dir/a.csv" with 2 gives "dir/.a.csv.incomplete-2".
  const std::size_t baseAt = name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1;
  return name.substr(0, baseAt) + "." + name.substr(baseAt) + ".incomplete-" + std::to_string(n);
}

bool isTemporaryName(const std::string& name) { return name.find(".incomplete-") != std::string::npos; }

FakePlatform::FakePlatform() { platform::install(this); }
FakePlatform::~FakePlatform() { platform::install(nullptr); }

void FakePlatform::failCall(Op op, int nth, std::int32_t code) {
  faults_.emplace(static_cast<int>(op), std::make_pair(nth, code));
}

int FakePlatform::writesTo(const std::string& target) const {
  int n = 0;
  for (const auto& call : writes) n += call.target == target ? 1 : 0;
  return n;
}

void FakePlatform::readNothingAt(int nth) { emptyReads_.push_back(nth); }

void FakePlatform::resetCounts() {
  // Armed faults and empty reads stay armed, and since counting starts again at 1 they can strike
  // a second time. The number of statements begun runs on.
  counts_.fill(0);
  writes.clear();
  trace_.clear();
}

bool FakePlatform::faulted(Op op) {
  // Counted before the faults are looked up, so the first call is number 1 and a failing call uses
  // up its number too.
  int index = ++counts_[static_cast<int>(op)];
  trace_.push_back(TracedCall{op, statementsBegun_});
  auto [first, last] = faults_.equal_range(static_cast<int>(op));
  for (auto it = first; it != last; ++it) {
    if (it->second.first == index) return fail(it->second.second);
  }
  return false;
}

// Returns true for "failed", so that callers can set the code and return in one expression:
// !fail(code) where false means failure, or a comma and -1 or an invalid handle.
bool FakePlatform::fail(std::int32_t code) {
  error_ = code;
  return true;
}

std::string* FakePlatform::streamText(platform::Handle handle) {
  switch (handle) {
    case STDIN_HANDLE: return &standardInput;
    case STDOUT_HANDLE: return &standardOutput;
    case STDERR_HANDLE: return &standardError;
    default: return nullptr;
  }
}

std::string FakePlatform::targetName(platform::Handle handle) const {
  switch (handle) {
    case STDIN_HANDLE: return "<stdin>";
    case STDOUT_HANDLE: return "<stdout>";
    case STDERR_HANDLE: return "<stderr>";
    default: {
      auto it = open_.find(handle);
      if (it == open_.end()) return "<closed>";
      // A temporary reports the name it will be committed to, so writes to it count for the
      // target.
      return it->second.committedName.empty() ? it->second.name : it->second.committedName;
    }
  }
}

platform::Handle FakePlatform::openFile(const char* name, platform::OpenMode mode) {
  if (faulted(Op::openFile)) return platform::INVALID_HANDLE;
  auto it = files.find(name);
  switch (mode) {
    case platform::OpenMode::probe:
    case platform::OpenMode::existing:
      if (it == files.end()) return fail(platform::FILE_NOT_FOUND), platform::INVALID_HANDLE;
      // A read-only file can still be probed; only opening it as existing is refused. An
      // unreadable one refuses both.
      if (it->second.unreadable || (mode == platform::OpenMode::existing && it->second.readOnly)) {
        return fail(platform::ACCESS_DENIED), platform::INVALID_HANDLE;
      }
      break;
    case platform::OpenMode::create:
      if (it != files.end() && (it->second.readOnly || it->second.unreadable)) {
        return fail(platform::ACCESS_DENIED), platform::INVALID_HANDLE;
      }
      // Makes the entry if there is none. A standing file loses its data but keeps its kind and
      // flags.
      files[name].data.clear();
      break;
  }
  // Handles count up from 100 and are not reused, so they cannot meet the stream handles 0 to 2,
  // and a closed one stays unknown.
  platform::Handle handle = nextHandle_++;
  open_[handle] = OpenFile{name, 0};
  return handle;
}

std::int64_t FakePlatform::readFile(platform::Handle handle, void* data, std::size_t count) {
  if (faulted(Op::readFile)) return -1;
  // The count already includes this call. A fault armed for the same number wins, because it was
  // checked first.
  if (std::find(emptyReads_.begin(), emptyReads_.end(), calls(Op::readFile)) != emptyReads_.end()) return 0;
  if (std::string* text = streamText(handle)) {
    std::size_t n = std::min(count, text->size());
    std::memcpy(data, text->data(), n);
    // What is read is removed, so the string holds what is left to read.
    text->erase(0, n);
    return static_cast<std::int64_t>(n);
  }
  auto it = open_.find(handle);
  if (it == open_.end()) return fail(platform::ERRNO_CODE_BASE + EBADF), -1;
  const std::string& content = files[it->second.name].data;
  // Data repeats as a ring: with "abc", position 4 and count 5, the offset is 1, "bc" is copied,
  // then "abc", and the position becomes 9. Empty data must not get here, as the modulo would
  // divide by zero; it reads as the end of the file.
  if (files[it->second.name].endless && !content.empty()) {
    auto* bytes = static_cast<char*>(data);
    std::size_t offset = static_cast<std::size_t>(it->second.position) % content.size();
    // One repeated byte is filled in a single step, and the loop below then starts out finished.
    if (content.size() == 1) std::memset(bytes, content[0], count);
    for (std::size_t done = content.size() == 1 ? count : 0; done < count;) {
      const std::size_t n = std::min(count - done, content.size() - offset);
      std::memcpy(bytes + done, content.data() + offset, n);
      done += n;
      offset = 0;
    }
    it->second.position += static_cast<std::int64_t>(count);
    return static_cast<std::int64_t>(count);
  }
  std::int64_t position = it->second.position;
  // A seek may go past the end; without this check the unsigned subtraction below would wrap.
  if (position >= static_cast<std::int64_t>(content.size())) return 0;
  std::size_t n = std::min(count, content.size() - static_cast<std::size_t>(position));
  std::memcpy(data, content.data() + position, n);
  it->second.position += static_cast<std::int64_t>(n);
  return static_cast<std::int64_t>(n);
}

std::int64_t FakePlatform::writeFile(platform::Handle handle, const void* data, std::size_t count) {
  if (faulted(Op::writeFile)) return -1;
  const char* bytes = static_cast<const char*>(data);
  if (std::string* text = streamText(handle)) {
    text->append(bytes, count);
  } else {
    auto it = open_.find(handle);
    if (it == open_.end()) return fail(platform::ERRNO_CODE_BASE + EBADF), -1;
    std::string& content = files[it->second.name].data;
    std::size_t position = static_cast<std::size_t>(it->second.position);
    // A gap left by a seek is filled with zero bytes: 2 bytes of data and 1 written at position 5
    // give 6 bytes, with zeros at 2 to 4. Data behind the written range stays.
    if (content.size() < position + count) content.resize(position + count, '\0');
    content.replace(position, count, bytes, count);
    it->second.position += static_cast<std::int64_t>(count);
  }
  writes.push_back(WriteCall{targetName(handle), count});
  return static_cast<std::int64_t>(count);
}

bool FakePlatform::seekFile(platform::Handle handle, std::int64_t offset) {
  if (faulted(Op::seekFile)) return false;
  auto it = open_.find(handle);
  if (it == open_.end() || offset < 0) return !fail(platform::ERRNO_CODE_BASE + EINVAL);
  it->second.position = offset;
  return true;
}

std::int64_t FakePlatform::fileSize(platform::Handle handle) {
  if (faulted(Op::fileSize)) return -1;
  auto it = open_.find(handle);
  if (it == open_.end()) return fail(platform::ERRNO_CODE_BASE + EBADF), -1;
  return static_cast<std::int64_t>(files[it->second.name].data.size());
}

bool FakePlatform::truncateFile(platform::Handle handle) {
  if (faulted(Op::truncateFile)) return false;
  auto it = open_.find(handle);
  if (it == open_.end()) return !fail(platform::ERRNO_CODE_BASE + EBADF);
  // The position is the new size, so a position past the end lengthens the file with zero bytes.
  files[it->second.name].data.resize(static_cast<std::size_t>(it->second.position), '\0');
  return true;
}

platform::FileKind FakePlatform::fileKind(platform::Handle handle) {
  if (faulted(Op::fileKind)) return platform::FileKind::unknown;
  if (streamText(handle) != nullptr) return platform::FileKind::character;
  auto it = open_.find(handle);
  if (it == open_.end()) return platform::FileKind::other;
  return files[it->second.name].kind;
}

bool FakePlatform::closeFile(platform::Handle handle) {
  // A failed close still releases the handle, as on POSIX.
  bool failed = faulted(Op::closeFile);
  // When an armed fault has already set its code, the unknown-handle code must not overwrite it.
  if (open_.erase(handle) == 0 && !failed) return !fail(platform::ERRNO_CODE_BASE + EBADF);
  return !failed;
}

bool FakePlatform::deleteFile(const char* name) {
  if (faulted(Op::deleteFile)) return false;
  if (files.erase(name) == 0) return !fail(platform::FILE_NOT_FOUND);
  return true;
}

bool FakePlatform::createReplacement(const char* name, platform::Replacement& replacement) {
  // Cleared before anything can fail, so a refused call leaves no handle or names of an earlier
  // replacement.
  replacement = platform::Replacement{};
  if (faulted(Op::createReplacement)) return false;
  auto link = links.find(name);
  // One step only: a link that leads to another link is not followed further.
  replacement.target = link == links.end() ? name : link->second;
  auto it = files.find(replacement.target);
  if (it != files.end() && (it->second.readOnly || it->second.unreadable)) return !fail(platform::ACCESS_DENIED);
  if (noNewFiles && it == files.end()) return !fail(platform::ACCESS_DENIED);
  platform::Handle handle = nextHandle_++;
  // Written in place, the old data stays until it is overwritten. The temporary name stays empty,
  // which is how the commit and the discard recognise this case.
  if (it != files.end() && (it->second.kind != platform::FileKind::disk || noNewFiles)) {
    open_[handle] = OpenFile{replacement.target, 0, ""};
  } else {
    replacement.temporaryName = temporaryNameFor(replacement.target, ++temporariesMade_);
    files[replacement.temporaryName] = FakeFile{};
    open_[handle] = OpenFile{replacement.temporaryName, 0, replacement.target};
  }
  replacement.handle = handle;
  return true;
}

bool FakePlatform::commitReplacement(platform::Replacement& replacement) {
  // The handle is given up before the fault check, so a failed commit leaves no open handle
  // either.
  const auto opened = open_.find(std::exchange(replacement.handle, platform::INVALID_HANDLE));
  // Read before the entry is erased, as the in-place case needs the position to know where to cut.
  const std::int64_t written = opened == open_.end() ? 0 : opened->second.position;
  if (opened != open_.end()) open_.erase(opened);
  if (faulted(Op::commitReplacement)) {
    files.erase(replacement.temporaryName);  // nothing is left of a failed commit
    return false;
  }
  if (replacement.temporaryName.empty()) {
    // Written in place: a disk file is cut behind what was written.
    FakeFile& file = files[replacement.target];
    // With 10 old bytes and 4 written, the file ends with 4.
    if (file.kind == platform::FileKind::disk) file.data.resize(static_cast<std::size_t>(written));
    return true;
  }
  auto it = files.find(replacement.temporaryName);
  if (it == files.end()) return !fail(platform::FILE_NOT_FOUND);
  FakeFile made = std::move(it->second);
  files.erase(it);
  auto standing = files.find(replacement.target);
  // Without an old file no kept name is set, and undoing later removes the target instead of
  // restoring it.
  if (replacement.keepReplaced && standing != files.end()) {
    replacement.keptName = temporaryNameFor(replacement.target, ++temporariesMade_);
    // Adding to a map leaves its iterators valid, so the old file can still be moved from here.
    files[replacement.keptName] = std::move(standing->second);
  }
  files[replacement.target] = std::move(made);
  return true;
}

bool FakePlatform::endKeptReplacement(platform::Replacement& replacement, bool undo) {
  // Returns before anything is changed, so the call can be made again.
  if (faulted(Op::endKeptReplacement)) return false;
  auto kept = files.find(replacement.keptName);
  if (undo && kept != files.end()) {
    files[replacement.target] = std::move(kept->second);
  } else if (undo) {
    files.erase(replacement.target);
  }
  // Accepted, this drops the old file; undone, it drops the entry whose content has just moved
  // back to the target.
  if (kept != files.end()) files.erase(kept);
  replacement.keptName.clear();
  replacement.keepReplaced = false;
  return true;
}

std::int32_t FakePlatform::writeRefusal(const char* name, bool replacing) {
  if (faulted(Op::writeRefusal)) return error_;
  auto link = links.find(name);
  auto it = files.find(link == links.end() ? std::string(name) : link->second);
  // A missing file is refused unless it is to be replaced, and then only when the directory takes
  // no new files.
  if (it == files.end()) return !replacing ? platform::FILE_NOT_FOUND : noNewFiles ? platform::ACCESS_DENIED : 0;
  if (it->second.kind != platform::FileKind::disk) return 0;
  return it->second.readOnly || it->second.unreadable ? platform::ACCESS_DENIED : 0;
}

bool FakePlatform::discardReplacement(platform::Replacement& replacement) {
  // The handle is closed even when the discard fails below.
  open_.erase(std::exchange(replacement.handle, platform::INVALID_HANDLE));
  if (faulted(Op::discardReplacement)) return false;  // the temporary stays, as after a failed unlink
  // Nothing to remove after writing in place; what was written stays in the target.
  if (replacement.temporaryName.empty()) return true;
  if (files.erase(replacement.temporaryName) == 0) return !fail(platform::FILE_NOT_FOUND);
  return true;
}

platform::Handle FakePlatform::standardHandle(platform::StandardStream stream) {
  switch (stream) {
    case platform::StandardStream::input: return STDIN_HANDLE;
    case platform::StandardStream::output: return STDOUT_HANDLE;
    case platform::StandardStream::error: return STDERR_HANDLE;
  }
  return platform::INVALID_HANDLE;
}

bool FakePlatform::environmentVariable(const char* name, std::string& value) {
  auto it = environment.find(name);
  if (it == environment.end()) return false;
  value = it->second;
  return true;
}

// The floating-point mode is the processor's: the fake leaves it to the real
// platform. WebAssembly has none to keep.
#if defined(__EMSCRIPTEN__)
platform::FpMode FakePlatform::saveFpMode() { return {}; }
void FakePlatform::setStatementFpMode() {}
void FakePlatform::restoreFpMode(platform::FpMode) {}
#else
namespace {
platform::Platform& realPlatform() {
#ifdef _WIN32
  return platform::windowsPlatform();
#else
  return platform::posixPlatform();
#endif
}
}  // namespace
platform::FpMode FakePlatform::saveFpMode() { return realPlatform().saveFpMode(); }
void FakePlatform::setStatementFpMode() { realPlatform().setStatementFpMode(); }
void FakePlatform::restoreFpMode(platform::FpMode mode) { realPlatform().restoreFpMode(mode); }
#endif

void FakePlatform::lockStatements() {
  // A program that exited inside a statement left the depth at 1. Clearing it here, not at the
  // exit, lets a test still see the lock held after the run.
  if (exited_) {
    exited_ = false;
    lockDepth_ = 0;
  }
  // Thrown before the counters change, so a refused attempt does not count as a statement.
  if (lockDepth_ > 0) throw LockMisuse("the statement lock is taken while it is held: a real run would wait for ever");
  ++lockDepth_;
  ++statementsBegun_;
}

void FakePlatform::unlockStatements() {
  if (lockDepth_ == 0) throw LockMisuse("the statement lock is released while nobody holds it");
  --lockDepth_;
}

void FakePlatform::exitProcess(std::int32_t status) {
  // Must be set before the throw, which leaves the function; the next lock depends on it.
  exited_ = true;
  throw ProgramExit{status};
}

bool FakePlatform::isTerminal(platform::StandardStream stream) {
  return stream == platform::StandardStream::error && standardErrorIsTerminal;
}

std::int64_t FakePlatform::steadyMilliseconds() {
  ++clockReadings;
  const std::int64_t now = clockMilliseconds;
  // The step is added after the reading is taken: from 0 with a step of 10, the readings are 0,
  // 10, 20.
  clockMilliseconds += clockStepMilliseconds;
  return now;
}

std::int64_t FakePlatform::spaceForFile(const char*) { return freeSpace; }

bool FakePlatform::followedName(const char* name, std::string& reached) {
  auto link = links.find(name);
  reached = link == links.end() ? name : link->second;
  return true;
}

bool FakePlatform::sameFile(const char* first, const char* second) {
  auto reached = [this](const std::string& name) {
    auto link = links.find(name);
    return link == links.end() ? name : link->second;
  };
  // One file, or one name for a file still to be made.
  return reached(first) == reached(second);
}

}  // namespace fake
