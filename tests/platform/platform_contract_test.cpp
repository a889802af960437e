// The platform contract: files, replacements, names, the environment, the
// statement lock and the floating-point mode as every platform keeps them.
#include "tests/support/platform_contract.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "tests/support/fake_platform.h"

namespace platform::contract {

namespace fs = std::filesystem;

namespace {

class RealFolder final : public Place {
 public:
  RealFolder(Platform& os, void (*setVariable)(const char*, const char*)) : os_(os), setVariable_(setVariable) {
    static std::atomic<unsigned> serial{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    do {
      dir_ = fs::temp_directory_path() / ("bjt_contract_" + std::to_string(stamp) + "_" + std::to_string(++serial));
    } while (!fs::create_directory(dir_));
  }
  ~RealFolder() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  Platform& os() override { return os_; }
  std::string path(const std::string& name) const override { return (dir_ / name).string(); }
  void put(const std::string& name, const std::string& bytes) override {
    std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string content(const std::string& name) const override {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> entries() const override {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void setVariable(const char* name, const char* value) override { setVariable_(name, value); }

 private:
  Platform& os_;
  void (*setVariable_)(const char*, const char*);
  fs::path dir_;
};

// The fake's files are its map; its folder a prefix of their names.
class FakeFolder final : public Place {
 public:
  FakeFolder() {
    threads = false;
    holds = false;
#if !defined(__x86_64__) && !defined(__i386__)
    sseMode = false;
#endif
  }
  Platform& os() override { return os_; }
  std::string path(const std::string& name) const override { return std::string(FOLDER) + name; }
  void put(const std::string& name, const std::string& bytes) override { os_.files[path(name)].data = bytes; }
  std::string content(const std::string& name) const override {
    const auto file = os_.files.find(path(name));
    return file == os_.files.end() ? std::string() : file->second.data;
  }
  std::vector<std::string> entries() const override {
    std::vector<std::string> names;
    for (const auto& [name, file] : os_.files) {
      if (name.starts_with(FOLDER)) names.push_back(name.substr(FOLDER.size()));
    }
    return names;
  }
  void setVariable(const char* name, const char* value) override {
    if (value == nullptr) {
      os_.environment.erase(name);
    } else {
      os_.environment[name] = value;
    }
  }

 private:
  static constexpr std::string_view FOLDER = "folder/";
  fake::FakePlatform os_;
};

// The last part of a full name, after either separator.
std::string nameOf(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

}  // namespace

std::unique_ptr<Place> realFolder(Platform& os, void (*setVariable)(const char*, const char*)) {
  return std::make_unique<RealFolder>(os, setVariable);
}

INSTANTIATE_TEST_SUITE_P(Fake, PlatformContract,
                         ::testing::Values(Target{"Fake", [] { return std::unique_ptr<Place>(new FakeFolder); }}),
                         targetName);

// --- Files ---------------------------------------------------------------

TEST_P(PlatformContract, FilesOpenAsTheirModesSay) {
  Platform& os = place->os();
  place->put("old.txt", "old content");
  const Handle existing = os.openFile(place->path("old.txt").c_str(), OpenMode::existing);
  ASSERT_NE(existing, INVALID_HANDLE);
  EXPECT_EQ(os.fileSize(existing), 11);
  EXPECT_EQ(os.fileKind(existing), FileKind::disk);
  EXPECT_TRUE(os.closeFile(existing));
  EXPECT_EQ(place->content("old.txt"), "old content");

  const Handle probe = os.openFile(place->path("old.txt").c_str(), OpenMode::probe);
  ASSERT_NE(probe, INVALID_HANDLE);
  char first[3] = {};
  EXPECT_EQ(os.readFile(probe, first, sizeof first), 3);
  EXPECT_EQ(std::string(first, 3), "old");
  EXPECT_TRUE(os.closeFile(probe));

  const Handle created = os.openFile(place->path("old.txt").c_str(), OpenMode::create);
  ASSERT_NE(created, INVALID_HANDLE);
  EXPECT_EQ(os.fileSize(created), 0);
  EXPECT_TRUE(os.closeFile(created));
  EXPECT_EQ(place->content("old.txt"), "");

  for (const OpenMode mode : {OpenMode::existing, OpenMode::probe}) {
    EXPECT_EQ(os.openFile(place->path("missing.txt").c_str(), mode), INVALID_HANDLE);
    EXPECT_EQ(os.lastError(), FILE_NOT_FOUND);
  }
  EXPECT_TRUE(os.deleteFile(place->path("old.txt").c_str()));
  EXPECT_FALSE(os.deleteFile(place->path("old.txt").c_str()));
  EXPECT_EQ(os.lastError(), FILE_NOT_FOUND);
  EXPECT_EQ(place->entries(), std::vector<std::string>{});
}

// Bytes go as they are (a CR LF is no line end to the platform), a seek and
// a cut put the end where they say, a read at the end brings nothing.
TEST_P(PlatformContract, AFileIsWrittenSeekedCutAndReadBack) {
  Platform& os = place->os();
  const Handle file = os.openFile(place->path("f").c_str(), OpenMode::create);
  ASSERT_NE(file, INVALID_HANDLE);
  EXPECT_EQ(os.writeFile(file, "hello\r\nworld", 12), 12);
  EXPECT_EQ(os.fileSize(file), 12);
  ASSERT_TRUE(os.seekFile(file, 5));
  ASSERT_TRUE(os.truncateFile(file));
  EXPECT_EQ(os.fileSize(file), 5);
  ASSERT_TRUE(os.seekFile(file, 1));
  char text[16] = {};
  EXPECT_EQ(os.readFile(file, text, sizeof text), 4);
  EXPECT_EQ(std::string(text, 4), "ello");
  EXPECT_EQ(os.readFile(file, text, sizeof text), 0);
  EXPECT_TRUE(os.closeFile(file));
  EXPECT_EQ(place->content("f"), "hello");
}

// What a second run meets: the file is there (the probe opens it, taking no
// hold), but it cannot be opened for reading and writing, and a create does
// not empty it.
TEST_P(PlatformContract, AFileHeldOpenIsRefusedToAnyOtherOpenButTheProbe) {
  if (!place->holds) GTEST_SKIP() << "no other program shares this folder";
  Platform& os = place->os();
  place->put("held.txt", "another run's data");
  const Handle holder = os.openFile(place->path("held.txt").c_str(), OpenMode::existing);
  ASSERT_NE(holder, INVALID_HANDLE);
  for (const OpenMode mode : {OpenMode::existing, OpenMode::create}) {
    EXPECT_EQ(os.openFile(place->path("held.txt").c_str(), mode), INVALID_HANDLE);
    EXPECT_EQ(os.lastError(), SHARING_VIOLATION);
  }
  EXPECT_EQ(place->content("held.txt"), "another run's data");  // the refused create emptied nothing
  const Handle probe = os.openFile(place->path("held.txt").c_str(), OpenMode::probe);
  EXPECT_NE(probe, INVALID_HANDLE);
  EXPECT_TRUE(os.closeFile(probe));
  EXPECT_TRUE(os.closeFile(holder));
  const Handle again = os.openFile(place->path("held.txt").c_str(), OpenMode::create);
  ASSERT_NE(again, INVALID_HANDLE);
  EXPECT_EQ(os.fileSize(again), 0);
  EXPECT_TRUE(os.closeFile(again));
}

// --- Files that appear only complete -----------------------------------

TEST_P(PlatformContract, ANewFileTakesItsNameOnlyAtCommit) {
  Platform& os = place->os();
  Replacement made;
  ASSERT_TRUE(os.createReplacement(place->path("new.txt").c_str(), made));
  // Beside the name, hidden, saying what it is.
  EXPECT_TRUE(nameOf(made.temporaryName).starts_with(".new.txt.incomplete-")) << made.temporaryName;
  EXPECT_EQ(place->entries(), std::vector<std::string>{nameOf(made.temporaryName)});
  EXPECT_EQ(os.writeFile(made.handle, "whole", 5), 5);
  ASSERT_TRUE(os.commitReplacement(made));
  EXPECT_FALSE(made.active());
  EXPECT_EQ(place->entries(), std::vector<std::string>{"new.txt"});
  EXPECT_EQ(place->content("new.txt"), "whole");

  // Discarded, nothing is left.
  ASSERT_TRUE(os.createReplacement(place->path("gone.txt").c_str(), made));
  EXPECT_EQ(os.writeFile(made.handle, "half", 4), 4);
  ASSERT_TRUE(os.discardReplacement(made));
  EXPECT_FALSE(made.active());
  EXPECT_EQ(place->entries(), std::vector<std::string>{"new.txt"});
}

TEST_P(PlatformContract, AReplacementLeavesTheOldFileWholeUntilItsCommit) {
  Platform& os = place->os();
  place->put("picture.svg", "old");
  // Discarded, then committed.
  for (const std::string written : {"half", "new"}) {
    Replacement made;
    ASSERT_TRUE(os.createReplacement(place->path("picture.svg").c_str(), made));
    EXPECT_EQ(os.writeFile(made.handle, written.data(), written.size()), static_cast<std::int64_t>(written.size()));
    EXPECT_EQ(place->content("picture.svg"), "old");
    const bool commit = written == "new";
    ASSERT_TRUE(commit ? os.commitReplacement(made) : os.discardReplacement(made));
    EXPECT_EQ(place->content("picture.svg"), commit ? "new" : "old");
    EXPECT_EQ(place->entries(), std::vector<std::string>{"picture.svg"});
  }
}

// A group of files takes its names all or none: a commit asked to keep what
// it replaces keeps the old file beside the target until its end says
// whether it goes (the names all taken) or comes back (a later one failed).
// Where nothing stood, the undo removes the new file.
TEST_P(PlatformContract, AKeptCommitIsUndoneOrItsOldFileDropped) {
  Platform& os = place->os();
  for (const bool undo : {false, true}) {
    for (const std::string& name : place->entries()) (void)os.deleteFile(place->path(name).c_str());
    place->put("old.csv", "old");
    Replacement over;
    Replacement fresh;
    ASSERT_TRUE(os.createReplacement(place->path("old.csv").c_str(), over));
    ASSERT_TRUE(os.createReplacement(place->path("new.csv").c_str(), fresh));
    ASSERT_EQ(os.writeFile(over.handle, "new", 3), 3);
    ASSERT_EQ(os.writeFile(fresh.handle, "made", 4), 4);
    over.keepReplaced = fresh.keepReplaced = true;
    ASSERT_TRUE(os.commitReplacement(over));
    ASSERT_TRUE(os.commitReplacement(fresh));
    EXPECT_EQ(place->content("old.csv"), "new");
    ASSERT_FALSE(over.keptName.empty());
    EXPECT_EQ(place->content(nameOf(over.keptName)), "old");
    EXPECT_EQ(fresh.keptName, "");
    EXPECT_TRUE(os.endKeptReplacement(over, undo));
    EXPECT_TRUE(os.endKeptReplacement(fresh, undo));
    EXPECT_EQ(over.keptName, "");
    if (undo) {
      EXPECT_EQ(place->entries(), std::vector<std::string>{"old.csv"});
      EXPECT_EQ(place->content("old.csv"), "old");
    } else {
      EXPECT_EQ(place->entries(), (std::vector<std::string>{"new.csv", "old.csv"}));
      EXPECT_EQ(place->content("old.csv"), "new");
    }
  }
}

// One file by two names is the platform's own matter (links, identities);
// what holds everywhere: a name is its own file, two files are two, and a
// name not there yet is one file with itself alone.
TEST_P(PlatformContract, SameFileTellsOneFileFromTwo) {
  Platform& os = place->os();
  place->put("a", "a");
  place->put("b", "b");
  const std::string a = place->path("a"), b = place->path("b"), c = place->path("c");
  EXPECT_TRUE(os.sameFile(a.c_str(), a.c_str()));
  EXPECT_FALSE(os.sameFile(a.c_str(), b.c_str()));
  EXPECT_TRUE(os.sameFile(c.c_str(), c.c_str()));
  EXPECT_FALSE(os.sameFile(a.c_str(), c.c_str()));
  EXPECT_FALSE(os.sameFile(c.c_str(), place->path("d").c_str()));
}

// --- The process ---------------------------------------------------------

TEST_P(PlatformContract, TheEnvironmentSaysSetEmptyLongAndUnset) {
  Platform& os = place->os();
  constexpr const char* NAME = "BJT_PLATFORM_CONTRACT_VARIABLE";
  std::string value = "stale";
  for (const std::string& set : {std::string("  -maceol"), std::string(), std::string(30000, 'v')}) {
    place->setVariable(NAME, set.c_str());
    EXPECT_TRUE(os.environmentVariable(NAME, value)) << set.size();
    EXPECT_EQ(value, set);
  }
  place->setVariable(NAME, nullptr);
  EXPECT_FALSE(os.environmentVariable(NAME, value));
}

// Threads that take the lock by turns, many times, each adding to a count
// that only the holder touches: no addition is lost and nobody is left
// waiting.
TEST_P(PlatformContract, TheStatementLockExcludesTheOtherThreadsAndWakesThem) {
  if (!place->threads) GTEST_SKIP() << "one thread here";
  Platform& os = place->os();
  constexpr int THREADS = 4;
  constexpr int TURNS = 20000;
  long count = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < TURNS; ++i) {
        os.lockStatements();
        const long seen = count;
        if (i % 1000 == 0) std::this_thread::yield();  // held a while: the others wait
        count = seen + 1;
        os.unlockStatements();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(count, static_cast<long>(THREADS) * TURNS);
}

// Inside a statement: round to nearest, every exception masked, subnormals
// kept (no flush-to-zero, no denormals-are-zero), whatever the caller set (a
// host built for speed flushes them); after it, the caller's whole MXCSR.
TEST_P(PlatformContract, TheStatementModeRoundsToNearestKeepsSubnormalsAndIsGivenBack) {
  if (!place->sseMode) GTEST_SKIP() << "no SSE control word here";
#if defined(__x86_64__) || defined(__i386__)
  Platform& os = place->os();
  const unsigned original = _mm_getcsr();
  // Round up, flush to zero, denormals are zero, divide-by-zero unmasked.
  const unsigned callers = (original & ~0x1F80u & ~0x6000u) | 0x4000u | 0x8000u | 0x0040u | 0x0200u;
  _mm_setcsr(callers);
  volatile double one = 1.0;
  volatile double tiny = 0x1p-1060;  // subnormal
  const double flushed = tiny * 0.5;
  const FpMode caller = os.enterStatementFpMode();
  const double third = one / 3.0;
  const double half = tiny * 0.5;
  const unsigned inside = _mm_getcsr();
  os.restoreFpMode(caller);
  const unsigned after = _mm_getcsr();
  _mm_setcsr(original);
  EXPECT_EQ(flushed, 0.0);
  EXPECT_EQ(third, 1.0 / 3.0);
  EXPECT_EQ(half, 0x1p-1061);
  EXPECT_EQ(inside & 0x7FC0u, 0x1F80u) << std::hex << inside;
  EXPECT_EQ(after, callers) << std::hex << after;
#endif
}

}  // namespace platform::contract
