// The browser platform on Emscripten's in-memory folder: the platform contract, and what only it has.
#include <stdlib.h>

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
#include "tests/support/platform_contract.h"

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

// Beyond the contract (tests/platform/platform_contract_test.cpp): one
// process, so that the temporaries of one name are told apart by a count,
// and a folder that no file replaces.
TEST_F(BrowserPlatformTest, ReplacementsOfOneNameHaveNamesOfTheirOwn) {
  Replacement replacement;
  // A second replacement of one name while the first is open gets a name of its own.
  Replacement first, second;
  ASSERT_TRUE(os.createReplacement(path("new.csv").c_str(), first));
  ASSERT_TRUE(os.createReplacement(path("new.csv").c_str(), second));
  EXPECT_NE(first.temporaryName, second.temporaryName);
  EXPECT_TRUE(os.discardReplacement(first));
  EXPECT_TRUE(os.discardReplacement(second));
  EXPECT_EQ(entries(), std::vector<std::string>{});

  EXPECT_FALSE(os.createReplacement(dir.c_str(), replacement));
  EXPECT_EQ(os.lastError(), ACCESS_DENIED);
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

void setVariable(const char* name, const char* value) {
  if (value == nullptr) {
    ::unsetenv(name);
  } else {
    ::setenv(name, value, 1);
  }
}

std::unique_ptr<contract::Place> browserFolder() {
  std::unique_ptr<contract::Place> place = contract::realFolder(current(), setVariable);
  place->threads = false;
  place->sseMode = false;
  place->holds = false;
  return place;
}

using contract::PlatformContract;
INSTANTIATE_TEST_SUITE_P(Browser, PlatformContract, ::testing::Values(contract::Target{"Browser", browserFolder}),
                         contract::targetName);

}  // namespace
}  // namespace platform
