// The browser platform on Emscripten's in-memory folder: what the layer relies on.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class BrowserPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    dir = "/tmp/platform-" + std::to_string(++serial);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string path(const char* name) const { return dir + "/" + name; }
  void put(const char* name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string content(const char* name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  Platform& os = current();
  std::string dir;
};

TEST_F(BrowserPlatformTest, OpensAsTheModesSay) {
  put("old.txt", "old content");
  const Handle existing = os.openFile(path("old.txt").c_str(), OpenMode::existing);
  ASSERT_NE(existing, INVALID_HANDLE);
  EXPECT_EQ(os.fileSize(existing), 11);
  EXPECT_EQ(os.fileKind(existing), FileKind::disk);
  EXPECT_TRUE(os.closeFile(existing));
  EXPECT_EQ(content("old.txt"), "old content");

  const Handle created = os.openFile(path("old.txt").c_str(), OpenMode::create);
  ASSERT_NE(created, INVALID_HANDLE);
  EXPECT_EQ(os.fileSize(created), 0);
  EXPECT_TRUE(os.closeFile(created));

  EXPECT_EQ(os.openFile(path("missing.txt").c_str(), OpenMode::probe), INVALID_HANDLE);
  EXPECT_EQ(os.lastError(), FILE_NOT_FOUND);
  EXPECT_EQ(os.openFile((dir + "/no/such.txt").c_str(), OpenMode::existing), INVALID_HANDLE);
  EXPECT_EQ(os.lastError(), FILE_NOT_FOUND);
}

TEST_F(BrowserPlatformTest, WritesReadsSeeksAndCuts) {
  const Handle file = os.openFile(path("data").c_str(), OpenMode::create);
  ASSERT_NE(file, INVALID_HANDLE);
  EXPECT_EQ(os.writeFile(file, "0123456789", 10), 10);
  ASSERT_TRUE(os.seekFile(file, 4));
  EXPECT_TRUE(os.truncateFile(file));
  ASSERT_TRUE(os.seekFile(file, 1));
  char got[8] = {};
  EXPECT_EQ(os.readFile(file, got, sizeof got), 3);
  EXPECT_EQ(std::string(got, 3), "123");
  EXPECT_EQ(os.readFile(file, got, sizeof got), 0);
  EXPECT_TRUE(os.closeFile(file));
  EXPECT_EQ(content("data"), "0123");
}

// The target stays whole until the commit, which leaves the new file under
// its name and nothing beside it; a discard leaves the target as it was.
TEST_F(BrowserPlatformTest, AReplacementTakesTheNameOnlyWhenCommitted) {
  put("table.csv", "old table");
  Replacement replacement;
  ASSERT_TRUE(os.createReplacement(path("table.csv").c_str(), replacement));
  ASSERT_FALSE(replacement.temporaryName.empty());
  EXPECT_EQ(os.writeFile(replacement.handle, "new table", 9), 9);
  EXPECT_EQ(content("table.csv"), "old table");
  EXPECT_EQ(entries().size(), 2u);
  ASSERT_TRUE(os.commitReplacement(replacement));
  EXPECT_EQ(content("table.csv"), "new table");
  EXPECT_EQ(entries(), std::vector<std::string>{"table.csv"});

  ASSERT_TRUE(os.createReplacement(path("table.csv").c_str(), replacement));
  EXPECT_EQ(os.writeFile(replacement.handle, "half", 4), 4);
  ASSERT_TRUE(os.discardReplacement(replacement));
  EXPECT_EQ(content("table.csv"), "new table");
  EXPECT_EQ(entries(), std::vector<std::string>{"table.csv"});

  // A second replacement of one name while the first is open gets a name of its own.
  Replacement first, second;
  ASSERT_TRUE(os.createReplacement(path("new.csv").c_str(), first));
  ASSERT_TRUE(os.createReplacement(path("new.csv").c_str(), second));
  EXPECT_NE(first.temporaryName, second.temporaryName);
  EXPECT_TRUE(os.discardReplacement(first));
  EXPECT_TRUE(os.discardReplacement(second));
  EXPECT_EQ(entries(), std::vector<std::string>{"table.csv"});

  EXPECT_FALSE(os.createReplacement(dir.c_str(), replacement));
  EXPECT_EQ(os.lastError(), ACCESS_DENIED);
}

// Files of a group take their names all or none: a commit that keeps what
// it replaces can be undone, or the kept file let go.
TEST_F(BrowserPlatformTest, AKeptReplacementIsUndoneOrLetGo) {
  put("notes.txt", "old notes");
  for (const bool undo : {true, false}) {
    Replacement replacement;
    ASSERT_TRUE(os.createReplacement(path("notes.txt").c_str(), replacement));
    ASSERT_EQ(os.writeFile(replacement.handle, "new notes", 9), 9);
    replacement.keepReplaced = true;
    ASSERT_TRUE(os.commitReplacement(replacement));
    EXPECT_EQ(content("notes.txt"), "new notes");
    ASSERT_FALSE(replacement.keptName.empty());
    EXPECT_TRUE(os.endKeptReplacement(replacement, undo));
    EXPECT_EQ(content("notes.txt"), undo ? "old notes" : "new notes") << undo;
    EXPECT_EQ(entries(), std::vector<std::string>{"notes.txt"}) << undo;
  }
  // Where nothing stood, the undo removes the new file.
  Replacement replacement;
  ASSERT_TRUE(os.createReplacement(path("table.csv").c_str(), replacement));
  replacement.keepReplaced = true;
  ASSERT_TRUE(os.commitReplacement(replacement));
  EXPECT_TRUE(replacement.keptName.empty());
  EXPECT_TRUE(os.endKeptReplacement(replacement, true));
  EXPECT_EQ(entries(), std::vector<std::string>{"notes.txt"});
}

// The folder lives in the tab's memory: its room is said before a file is
// written and held when one is, as a full disk would.
TEST_F(BrowserPlatformTest, NoFileGrowsBeyondTheFoldersRoom) {
  const std::int64_t room = os.spaceForFile(path("big").c_str());
  ASSERT_GT(room, std::int64_t{64} << 20);
  const Handle file = os.openFile(path("big").c_str(), OpenMode::create);
  ASSERT_NE(file, INVALID_HANDLE);
  ASSERT_TRUE(os.seekFile(file, room - 4));
  EXPECT_EQ(os.writeFile(file, "full", 4), 4);
  EXPECT_EQ(os.writeFile(file, "!", 1), -1);
  EXPECT_EQ(os.lastError(), DISK_FULL);
  EXPECT_EQ(os.fileSize(file), room);
  EXPECT_TRUE(os.closeFile(file));
  EXPECT_EQ(os.spaceForFile("/dev/null"), -1);
}

TEST_F(BrowserPlatformTest, SameFileIsOneNodeOrOneNameNotThereYet) {
  put("a", "a");
  put("b", "b");
  EXPECT_TRUE(os.sameFile(path("a").c_str(), path("a").c_str()));
  EXPECT_FALSE(os.sameFile(path("a").c_str(), path("b").c_str()));
  EXPECT_TRUE(os.sameFile(path("c").c_str(), path("c").c_str()));
  EXPECT_FALSE(os.sameFile(path("a").c_str(), path("c").c_str()));
  EXPECT_FALSE(os.sameFile(path("c").c_str(), path("d").c_str()));
}

// WebAssembly computes binary64 with subnormals whatever a statement asks:
// the mode calls change nothing.
TEST_F(BrowserPlatformTest, ArithmeticIsBinary64WithSubnormals) {
  os.setDoublePrecision();
  const FpMode caller = os.enterStatementFpMode();
  volatile double smallest = std::numeric_limits<double>::min();
  EXPECT_EQ(std::fpclassify(smallest / 2), FP_SUBNORMAL);
  volatile double third = 1.0 / 3.0;
  EXPECT_EQ(third * 3.0, 1.0);
  volatile double a = 0.1, b = 0.2;
  EXPECT_EQ(a + b, 0.30000000000000004);
  os.restoreFpMode(caller);
}

}  // namespace
}  // namespace platform
