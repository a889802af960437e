// The fake used by the layer's tests: memory files, counts and chosen faults.
#include "tests/support/fake_platform.h"

#include <gtest/gtest.h>

namespace fake {
namespace {

using platform::OpenMode;

// Constructing a FakePlatform makes it the one platform::current() returns, so calls go through
// the Platform interface while the test looks into the fake itself. Return values and lastError
// show what a caller sees; files, counters and captured streams show what the fake kept.
TEST(FakePlatform, FailsTheChosenCallAndCountsEveryCall) {
  FakePlatform os;
  // The 2 counts calls from one and the fault strikes once: "abc" succeeds, "def" fails, "ghi"
  // succeeds again.
  os.failCall(Op::writeFile, 2, platform::DISK_FULL);
  platform::Platform& p = platform::current();
  ASSERT_EQ(&p, &os);
  platform::Handle h = p.openFile("a.txt", OpenMode::create);
  EXPECT_EQ(p.writeFile(h, "abc", 3), 3);
  EXPECT_EQ(p.writeFile(h, "def", 3), -1);
  EXPECT_EQ(p.lastError(), platform::DISK_FULL);
  EXPECT_EQ(p.writeFile(h, "ghi", 3), 3);
  EXPECT_EQ(os.calls(Op::writeFile), 3);
  // The refused write counts as a call but not as a write to the file, hence 2 against 3.
  EXPECT_EQ(os.writesTo("a.txt"), 2);
  EXPECT_EQ(os.files["a.txt"].data, "abcghi");
  EXPECT_TRUE(p.closeFile(h));
  EXPECT_EQ(os.openHandles(), 0);
}

TEST(FakePlatform, ModesAndRefusals) {
  FakePlatform os;
  // The true makes an existing open fail with ACCESS_DENIED, while a probe still reads the file.
  os.files["ro"] = FakeFile{"old", true};
  platform::Platform& p = platform::current();
  EXPECT_EQ(p.openFile("none", OpenMode::existing), platform::INVALID_HANDLE);
  EXPECT_EQ(p.lastError(), platform::FILE_NOT_FOUND);
  EXPECT_EQ(p.openFile("ro", OpenMode::existing), platform::INVALID_HANDLE);
  EXPECT_EQ(p.lastError(), platform::ACCESS_DENIED);
  platform::Handle h = p.openFile("ro", OpenMode::probe);
  ASSERT_NE(h, platform::INVALID_HANDLE);
  char text[8] = {};
  EXPECT_EQ(p.readFile(h, text, 8), 3);
  p.closeFile(h);
  EXPECT_EQ(os.files["ro"].data, "old");
  // The exit arrives as an exception, so the test process lives on.
  EXPECT_THROW(p.exitProcess(-1), ProgramExit);
}

TEST(FakePlatform, StandardStreamsAreCaptured) {
  FakePlatform os;
  platform::Platform& p = platform::current();
  p.writeFile(p.standardHandle(platform::StandardStream::output), "out\r\n", 5);
  p.writeFile(p.standardHandle(platform::StandardStream::error), "err", 3);
  EXPECT_EQ(os.standardOutput, "out\r\n");
  EXPECT_EQ(os.standardError, "err");
  EXPECT_EQ(p.fileKind(p.standardHandle(platform::StandardStream::output)), platform::FileKind::character);
}

}  // namespace
}  // namespace fake
