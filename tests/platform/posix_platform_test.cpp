// The real platform on real files: what the layer relies on.
#include "platform/posix_platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string content(const char* name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  Platform& os = posixPlatform();
  std::string dir;
};

// --- Files that appear only complete ---

TEST_F(PosixPlatformTest, ATemporaryTakesItsNameOnlyAtCommit) {
  std::string temporary;
  Handle h = os.createTemporary(path("new.txt").c_str(), temporary);
  ASSERT_NE(h, INVALID_HANDLE);
  // Beside the name, hidden, saying what it is.
  EXPECT_EQ(temporary, path(".new.txt.incomplete-") + std::to_string(::getpid()));
  EXPECT_EQ(entries(), std::vector<std::string>{fs::path(temporary).filename().string()});
  EXPECT_EQ(os.writeFile(h, "whole", 5), 5);
  ASSERT_TRUE(os.commitTemporary(h, temporary.c_str(), path("new.txt").c_str()));
  EXPECT_EQ(entries(), std::vector<std::string>{"new.txt"});
  EXPECT_EQ(content("new.txt"), "whole");
  // Made with the mode a plain create gives, not a private one.
  struct stat info {};
  ASSERT_EQ(::stat(path("new.txt").c_str(), &info), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);

  // Discarded, nothing is left.
  h = os.createTemporary(path("gone.txt").c_str(), temporary);
  ASSERT_NE(h, INVALID_HANDLE);
  EXPECT_EQ(os.writeFile(h, "half", 4), 4);
  ASSERT_TRUE(os.discardTemporary(h, temporary.c_str()));
  EXPECT_EQ(entries(), std::vector<std::string>{"new.txt"});
}

TEST_F(PosixPlatformTest, ACommitThatCannotNameTheFileLeavesNothing) {
  std::string temporary;
  Handle h = os.createTemporary(path("new.txt").c_str(), temporary);
  ASSERT_NE(h, INVALID_HANDLE);
  fs::create_directory(path("new.txt"));  // something the file cannot replace appeared meanwhile
  fs::create_directory(path("new.txt/inside"));
  EXPECT_FALSE(os.commitTemporary(h, temporary.c_str(), path("new.txt").c_str()));
  EXPECT_NE(os.lastError(), 0);
  EXPECT_EQ(entries(), std::vector<std::string>{"new.txt"});
}

TEST_F(PosixPlatformTest, SomethingUnderTheNameIsCreatedInPlace) {
  // A link to nowhere keeps leading where it led: the file is made there.
  fs::create_symlink(path("target.txt"), path("link.txt"));
  std::string temporary = "stale";
  Handle h = os.createTemporary(path("link.txt").c_str(), temporary);
  ASSERT_NE(h, INVALID_HANDLE);
  EXPECT_EQ(temporary, "");
  EXPECT_EQ(os.writeFile(h, "data", 4), 4);
  EXPECT_TRUE(os.closeFile(h));
  EXPECT_TRUE(fs::is_symlink(path("link.txt")));
  EXPECT_EQ(content("target.txt"), "data");
  // A missing directory fails as a plain create does.
  EXPECT_EQ(os.createTemporary(path("missing/x").c_str(), temporary), INVALID_HANDLE);
  EXPECT_EQ(os.lastError(), FILE_NOT_FOUND);
}

TEST_F(PosixPlatformTest, AReplacementLeavesTheOldFileWholeUntilItsCommit) {
  std::ofstream(path("picture.svg")) << "old";
  fs::create_symlink(path("target.svg"), path("link.svg"));
  std::ofstream(path("target.svg")) << "reached";
  std::string temporary;
  Handle h = os.createReplacement(path("picture.svg").c_str(), temporary);
  ASSERT_NE(h, INVALID_HANDLE);
  EXPECT_EQ(temporary, path(".picture.svg.incomplete-") + std::to_string(::getpid()));
  EXPECT_EQ(os.writeFile(h, "half", 4), 4);
  EXPECT_EQ(content("picture.svg"), "old");
  ASSERT_TRUE(os.discardTemporary(h, temporary.c_str()));
  EXPECT_EQ(content("picture.svg"), "old");

  h = os.createReplacement(path("picture.svg").c_str(), temporary);
  ASSERT_NE(h, INVALID_HANDLE);
  EXPECT_EQ(os.writeFile(h, "new", 3), 3);
  ASSERT_TRUE(os.commitTemporary(h, temporary.c_str(), path("picture.svg").c_str()));
  EXPECT_EQ(content("picture.svg"), "new");

  // A link is replaced by the new file; what it led to stays.
  h = os.createReplacement(path("link.svg").c_str(), temporary);
  ASSERT_NE(h, INVALID_HANDLE);
  EXPECT_EQ(os.writeFile(h, "own", 3), 3);
  ASSERT_TRUE(os.commitTemporary(h, temporary.c_str(), path("link.svg").c_str()));
  EXPECT_FALSE(fs::is_symlink(path("link.svg")));
  EXPECT_EQ(content("link.svg"), "own");
  EXPECT_EQ(content("target.svg"), "reached");
  EXPECT_EQ(entries(), (std::vector<std::string>{"link.svg", "picture.svg", "target.svg"}));

  // A name that ends in "/" is a directory's, which no file replaces.
  EXPECT_EQ(os.createReplacement((dir + "/").c_str(), temporary), INVALID_HANDLE);
  EXPECT_EQ(os.lastError(), ACCESS_DENIED);
  EXPECT_EQ(temporary, "");
}

// --- Files held by another program ---

TEST_F(PosixPlatformTest, AFileHeldOpenIsASharingViolationForAnyOtherOpen) {
  {
    std::ofstream(path("held.txt")) << "another run's data";
  }
  Handle holder = os.openFile(path("held.txt").c_str(), OpenMode::existing);
  ASSERT_NE(holder, INVALID_HANDLE);
  for (OpenMode mode : {OpenMode::existing, OpenMode::create}) {
    EXPECT_EQ(os.openFile(path("held.txt").c_str(), mode), INVALID_HANDLE);
    EXPECT_EQ(os.lastError(), SHARING_VIOLATION);
  }
  EXPECT_EQ(content("held.txt"), "another run's data");  // the refused create emptied nothing
  // The probe takes no hold: the file is there.
  Handle probe = os.openFile(path("held.txt").c_str(), OpenMode::probe);
  EXPECT_NE(probe, INVALID_HANDLE);
  os.closeFile(probe);
  EXPECT_TRUE(os.closeFile(holder));
  Handle again = os.openFile(path("held.txt").c_str(), OpenMode::create);
  ASSERT_NE(again, INVALID_HANDLE);
  EXPECT_EQ(os.fileSize(again), 0);
  os.closeFile(again);
  // A character device is shared, never held.
  Handle one = os.openFile("/dev/null", OpenMode::existing);
  Handle two = os.openFile("/dev/null", OpenMode::existing);
  EXPECT_NE(one, INVALID_HANDLE);
  EXPECT_NE(two, INVALID_HANDLE);
  os.closeFile(one);
  os.closeFile(two);
}

// --- FIFOs, as a reader or a writer of a FIFO meets them ---

class Fifo : public PosixPlatformTest {
 protected:
  void SetUp() override {
    PosixPlatformTest::SetUp();
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  }
};

TEST_F(Fifo, TheProbeNeitherWaitsNorOpensIt) {
  Handle probe = os.openFile(path("fifo").c_str(), OpenMode::probe);
  ASSERT_NE(probe, INVALID_HANDLE);
  // No reader came into being: a writer that does not wait finds none.
  EXPECT_EQ(::open(path("fifo").c_str(), O_WRONLY | O_NONBLOCK), -1);
  EXPECT_EQ(errno, ENXIO);
  EXPECT_TRUE(os.closeFile(probe));
}

TEST_F(Fifo, ReadingEndsWhenTheWriterCloses) {
  Handle h = os.openFile(path("fifo").c_str(), OpenMode::existing);
  ASSERT_NE(h, INVALID_HANDLE);
  EXPECT_EQ(os.fileKind(h), FileKind::other);
  std::thread writer([&] {
    int fd = ::open(path("fifo").c_str(), O_WRONLY);
    (void)!::write(fd, "records\n", 8);
    ::close(fd);
  });
  std::string got;
  char bytes[64];
  for (std::int64_t n; (n = os.readFile(h, bytes, sizeof bytes)) > 0;) got.append(bytes, static_cast<std::size_t>(n));
  writer.join();
  EXPECT_EQ(got, "records\n");
  EXPECT_TRUE(os.closeFile(h));
}

TEST_F(Fifo, WritingWaitsForAReaderAndStreams) {
  Handle h = os.openFile(path("fifo").c_str(), OpenMode::existing);
  ASSERT_NE(h, INVALID_HANDLE);
  std::string got;
  std::thread reader([&] {
    int fd = ::open(path("fifo").c_str(), O_RDONLY);
    char bytes[64];
    for (ssize_t n; (n = ::read(fd, bytes, sizeof bytes)) > 0;) got.append(bytes, static_cast<std::size_t>(n));
    ::close(fd);
  });
  EXPECT_EQ(os.writeFile(h, "row 1\n", 6), 6);
  EXPECT_EQ(os.writeFile(h, "row 2\n", 6), 6);
  EXPECT_TRUE(os.closeFile(h));
  reader.join();
  EXPECT_EQ(got, "row 1\nrow 2\n");
}

// --- Writes that would end the process by a signal ---

// Runs `write` in a child process; what it returned, or the signal that
// ended the child.
std::string inChild(const std::function<std::string()>& write) {
  int report[2];
  if (::pipe(report) != 0) return "no pipe";
  pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    const std::string result = write();
    (void)!::write(report[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(report[1]);
  std::string result;
  char bytes[256];
  for (ssize_t n; (n = ::read(report[0], bytes, sizeof bytes)) > 0;) result.append(bytes, static_cast<std::size_t>(n));
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return result;
}

TEST_F(PosixPlatformTest, APipeWithoutReaderAndTheFileSizeLimitAreWriteErrors) {
  EXPECT_EQ(inChild([&] {
              int ends[2];
              if (::pipe(ends) != 0) return std::string("no pipe");
              ::close(ends[0]);
              const std::int64_t put = os.writeFile(ends[1], "x", 1);
              return std::to_string(put) + " " + platformErrorText(os.lastError());
            }),
            "-1 Broken pipe.");
  EXPECT_EQ(inChild([&] {
              const rlimit limit{10, 10};
              ::setrlimit(RLIMIT_FSIZE, &limit);
              Handle h = os.openFile(path("limited").c_str(), OpenMode::create);
              const std::int64_t put = os.writeFile(h, "more than ten bytes", 19);
              return std::to_string(put) + " " + platformErrorText(os.lastError());
            }),
            "-1 File too large.");
  EXPECT_EQ(content("limited"), "more than ");  // what fitted stays
}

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

// Threads that take the lock by turns, many times, each adding to a count
// that only the holder touches (the waiting side sleeps and is woken): no
// addition is lost and nobody is left waiting.
TEST(StatementLock, ExcludesTheOtherThreadsAndWakesThem) {
  Platform& os = posixPlatform();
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
