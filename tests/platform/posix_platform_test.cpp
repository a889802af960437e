// The real platform on real files: what the layer relies on.
#include "platform/posix_platform.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

class PosixPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "bjt_platform_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const char* name) const { return (fs::path(dir) / name).string(); }

  Platform& os = posixPlatform();
  std::string dir;
};

TEST_F(PosixPlatformTest, CreateWriteSeekCutAndReadBack) {
  Handle h = os.openFile(path("f").c_str(), OpenMode::create);
  ASSERT_NE(h, INVALID_HANDLE);
  EXPECT_EQ(os.fileKind(h), FileKind::disk);
  EXPECT_EQ(os.writeFile(h, "hello world", 11), 11);
  EXPECT_EQ(os.fileSize(h), 11);
  ASSERT_TRUE(os.seekFile(h, 5));
  ASSERT_TRUE(os.truncateFile(h));
  EXPECT_EQ(os.fileSize(h), 5);
  ASSERT_TRUE(os.seekFile(h, 0));
  char text[16] = {};
  EXPECT_EQ(os.readFile(h, text, sizeof text), 5);
  EXPECT_EQ(std::string(text), "hello");
  EXPECT_EQ(os.readFile(h, text, sizeof text), 0);  // end of file
  EXPECT_TRUE(os.closeFile(h));

  // Opening an existing file keeps its content; creating empties it.
  h = os.openFile(path("f").c_str(), OpenMode::existing);
  ASSERT_NE(h, INVALID_HANDLE);
  EXPECT_EQ(os.fileSize(h), 5);
  EXPECT_TRUE(os.closeFile(h));
  h = os.openFile(path("f").c_str(), OpenMode::create);
  EXPECT_EQ(os.fileSize(h), 0);
  EXPECT_TRUE(os.closeFile(h));
  EXPECT_TRUE(os.deleteFile(path("f").c_str()));
  EXPECT_FALSE(fs::exists(path("f")));
}

TEST_F(PosixPlatformTest, FailuresCarryTheLayersCodes) {
  EXPECT_EQ(os.openFile(path("missing").c_str(), OpenMode::existing), INVALID_HANDLE);
  EXPECT_EQ(os.lastError(), FILE_NOT_FOUND);
  EXPECT_EQ(os.openFile(path("missing/x").c_str(), OpenMode::create), INVALID_HANDLE);
  EXPECT_EQ(os.lastError(), FILE_NOT_FOUND);
  Handle h = os.openFile(path("plain").c_str(), OpenMode::create);
  os.closeFile(h);
  EXPECT_EQ(os.openFile(path("plain/x").c_str(), OpenMode::create), INVALID_HANDLE);
  EXPECT_EQ(os.lastError(), PATH_NOT_FOUND);
  EXPECT_EQ(os.openFile(dir.c_str(), OpenMode::existing), INVALID_HANDLE);  // a directory
  EXPECT_EQ(os.lastError(), ACCESS_DENIED);
  EXPECT_FALSE(os.deleteFile(path("missing").c_str()));
  EXPECT_EQ(os.lastError(), FILE_NOT_FOUND);
}

TEST_F(PosixPlatformTest, FullDeviceIsACharacterDeviceThatRefusesWrites) {
  Handle h = os.openFile("/dev/full", OpenMode::existing);
  ASSERT_NE(h, INVALID_HANDLE);
  EXPECT_EQ(os.fileKind(h), FileKind::character);
  EXPECT_EQ(os.writeFile(h, "x", 1), -1);
  EXPECT_EQ(os.lastError(), DISK_FULL);
  os.closeFile(h);
}

// Two names are one file however they reach it.
TEST_F(PosixPlatformTest, SameFileFollowsLinksOfEitherKind) {
  { std::FILE* f = std::fopen(path("one").c_str(), "w"); std::fputs("x", f); std::fclose(f); }
  { std::FILE* f = std::fopen(path("other").c_str(), "w"); std::fputs("x", f); std::fclose(f); }
  fs::create_symlink("one", path("symbolic"));
  fs::create_hard_link(path("one"), path("hard"));
  fs::create_symlink("missing", path("dangling"));
  EXPECT_TRUE(os.sameFile(path("one").c_str(), path("one").c_str()));
  EXPECT_TRUE(os.sameFile(path("symbolic").c_str(), path("one").c_str()));
  EXPECT_TRUE(os.sameFile(path("one").c_str(), path("hard").c_str()));
  EXPECT_TRUE(os.sameFile(path("symbolic").c_str(), path("hard").c_str()));
  EXPECT_FALSE(os.sameFile(path("one").c_str(), path("other").c_str()));
  EXPECT_FALSE(os.sameFile(path("missing").c_str(), path("missing").c_str()));
  EXPECT_FALSE(os.sameFile(path("dangling").c_str(), path("missing").c_str()));
}

// Room for a file: the free space of its file system and its own bytes; a
// name that leads to no disk file answers unknown.
TEST_F(PosixPlatformTest, SpaceForFileCountsTheFilesOwnBytes) {
  const std::int64_t free = os.spaceForFile(path("new").c_str());
  ASSERT_GT(free, 0);
  {
    std::FILE* f = std::fopen(path("held").c_str(), "w");
    const std::string bytes(1 << 20, 'h');
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // Others share the file system: asked again until it held still between the two questions.
  std::int64_t extra = 0;
  for (int tries = 0; tries < 20; ++tries) {
    const std::int64_t before = os.spaceForFile(path("new").c_str());
    const std::int64_t room = os.spaceForFile(path("held").c_str());
    const std::int64_t after = os.spaceForFile(path("new").c_str());
    extra = room - after;
    if (before == after) break;
  }
  EXPECT_GE(extra, 1 << 20);
  EXPECT_LE(extra, (1 << 20) + (64 << 10));  // its last block at most
  EXPECT_EQ(os.spaceForFile("/dev/null"), -1);
  fs::create_symlink("nowhere/missing", path("dangling"));
  EXPECT_EQ(os.spaceForFile(path("dangling").c_str()), -1);
  EXPECT_EQ(os.spaceForFile(path("no/such/directory/file").c_str()), -1);
}

TEST(ErrnoCodes, MapOntoThePlatformCodes) {
  struct {
    int error;
    bool forName;
    std::int32_t code;
  } const cases[] = {
      {ENOENT, false, FILE_NOT_FOUND},     {ENOTDIR, false, PATH_NOT_FOUND},  {EACCES, false, ACCESS_DENIED},
      {EPERM, false, ACCESS_DENIED},       {EROFS, false, ACCESS_DENIED},     {EISDIR, false, ACCESS_DENIED},
      {EBUSY, false, SHARING_VIOLATION},   {ETXTBSY, false, SHARING_VIOLATION}, {ENOSPC, false, DISK_FULL},
      {EDQUOT, false, DISK_FULL},          {EINVAL, true, INVALID_NAME},      {EINVAL, false, ERRNO_CODE_BASE + EINVAL},
      {EIO, false, ERRNO_CODE_BASE + EIO},
  };
  for (const auto& c : cases) EXPECT_EQ(codeForErrno(c.error, c.forName), c.code) << c.error;
  EXPECT_EQ(platformErrorText(ERRNO_CODE_BASE + EIO), "Input/output error.");
}

TEST(Environment, ReadsSetAndUnsetVariables) {
  ::setenv("BJT_PLATFORM_TEST_VAR", "  -maceol", 1);
  std::string value = "stale";
  EXPECT_TRUE(posixPlatform().environmentVariable("BJT_PLATFORM_TEST_VAR", value));
  EXPECT_EQ(value, "  -maceol");
  ::unsetenv("BJT_PLATFORM_TEST_VAR");
  EXPECT_FALSE(posixPlatform().environmentVariable("BJT_PLATFORM_TEST_VAR", value));
}

TEST(Process, ExitMinusOneIsSeenAs255) {
  pid_t child = ::fork();
  if (child == 0) posixPlatform().exitProcess(-1);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
}

TEST(FloatingPoint, StatementModeRoundsToNearestAndIsRestored) {
  Platform& os = posixPlatform();
  volatile double one = 1.0;
  std::fesetround(FE_UPWARD);  // the caller's mode
  const double upward = one / 3.0;
  const FpMode caller = os.enterStatementFpMode();
  const double inside = one / 3.0;
  os.restoreFpMode(caller);
  const double after = one / 3.0;
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(inside, 1.0 / 3.0);  // to nearest inside a statement
  EXPECT_NE(upward, inside);
  EXPECT_EQ(after, upward);      // the caller's mode is back
}

}  // namespace
}  // namespace platform
