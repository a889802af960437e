// The real platform on real files: what the layer relies on.
#include "platform/posix_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/platform_contract.h"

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

  // Runs `checks` as "nobody" when the tests run as root (root writes any
  // file and any directory), else as the user itself: the number of the
  // first check that failed, 0 for none.
  static int asOrdinaryUser(const std::function<int()>& checks) {
    if (::geteuid() != 0) return checks();
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
      ::_exit(checks());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
  }

  Platform& os = posixPlatform();
  std::string dir;
};

// --- Files that appear only complete ---

// Beyond the contract (platform_contract_test.cpp): the process in the
// temporary's name, the mode of a plain create, the folder's failures.
TEST_F(PosixPlatformTest, ANewFileIsMadeAsAPlainCreateMakesIt) {
  Replacement made;
  ASSERT_TRUE(os.createReplacement(path("new.txt").c_str(), made));
  EXPECT_EQ(made.temporaryName, path(".new.txt.incomplete-") + std::to_string(::getpid()));
  EXPECT_EQ(made.target, path("new.txt"));
  ASSERT_TRUE(os.commitReplacement(made));
  // Made with the mode a plain create gives, not a private one.
  struct stat info {};
  ASSERT_EQ(::stat(path("new.txt").c_str(), &info), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);

  // A missing directory fails as a plain create does.
  EXPECT_FALSE(os.createReplacement(path("missing/x").c_str(), made));
  EXPECT_EQ(os.lastError(), FILE_NOT_FOUND);
  // A name that ends in "/" is a directory's, which no file replaces.
  EXPECT_FALSE(os.createReplacement((dir + "/").c_str(), made));
  EXPECT_EQ(os.lastError(), ACCESS_DENIED);
  EXPECT_FALSE(made.active());
}

TEST_F(PosixPlatformTest, ACommitThatCannotNameTheFileLeavesNothing) {
  Replacement made;
  ASSERT_TRUE(os.createReplacement(path("new.txt").c_str(), made));
  fs::create_directory(path("new.txt"));  // something the file cannot replace appeared meanwhile
  fs::create_directory(path("new.txt/inside"));
  EXPECT_FALSE(os.commitReplacement(made));
  EXPECT_NE(os.lastError(), 0);
  EXPECT_EQ(entries(), std::vector<std::string>{"new.txt"});
}

TEST_F(PosixPlatformTest, AReplacementKeepsTheModeOfTheFileItReplaces) {
  std::ofstream(path("picture.svg")) << "old";
  ::chmod(path("picture.svg").c_str(), 0640);
  Replacement made;
  ASSERT_TRUE(os.createReplacement(path("picture.svg").c_str(), made));
  EXPECT_EQ(made.temporaryName, path(".picture.svg.incomplete-") + std::to_string(::getpid()));
  EXPECT_EQ(os.writeFile(made.handle, "new", 3), 3);
  ASSERT_TRUE(os.commitReplacement(made));
  EXPECT_EQ(content("picture.svg"), "new");
  struct stat info {};
  ASSERT_EQ(::stat(path("picture.svg").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(), std::vector<std::string>{"picture.svg"});
}

// A link stays a link: the file it leads to is replaced, in its own
// directory, and a link to nowhere makes the file it names.
TEST_F(PosixPlatformTest, ALinkIsFollowedAndItsTargetReplaced) {
  fs::create_directory(path("sub"));
  std::ofstream(path("sub/target.svg")) << "reached";
  fs::create_symlink("sub/target.svg", path("link.svg"));
  fs::create_symlink("link.svg", path("chain.svg"));
  fs::create_symlink("sub/later.svg", path("dangling.svg"));
  struct Case {
    const char* name;
    const char* target;
  } const cases[] = {{"link.svg", "sub/target.svg"}, {"chain.svg", "sub/target.svg"}, {"dangling.svg", "sub/later.svg"}};
  for (const Case& c : cases) {
    Replacement made;
    ASSERT_TRUE(os.createReplacement(path(c.name).c_str(), made)) << c.name;
    EXPECT_EQ(fs::path(made.temporaryName).parent_path(), fs::path(path("sub"))) << c.name;
    EXPECT_EQ(os.writeFile(made.handle, c.name, std::strlen(c.name)), static_cast<std::int64_t>(std::strlen(c.name)));
    ASSERT_TRUE(os.commitReplacement(made)) << c.name;
    EXPECT_TRUE(fs::is_symlink(path(c.name))) << c.name;
    EXPECT_EQ(content(c.target), c.name);
    EXPECT_EQ(content(c.name), c.name);
  }
  fs::create_symlink("loop.svg", path("loop.svg"));
  Replacement made;
  EXPECT_FALSE(os.createReplacement(path("loop.svg").c_str(), made));
}

// What keeps no file, a device or a FIFO, is written as it is, as any
// program writes one.
TEST_F(PosixPlatformTest, ADeviceOrAFifoIsWrittenAsItIs) {
  Replacement made;
  ASSERT_TRUE(os.createReplacement("/dev/null", made));
  EXPECT_EQ(made.temporaryName, "");
  EXPECT_EQ(os.writeFile(made.handle, "gone", 4), 4);
  ASSERT_TRUE(os.commitReplacement(made));
  struct stat info {};
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));

  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    std::ifstream in(path("pipe"), std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), {});
  });
  ASSERT_TRUE(os.createReplacement(path("pipe").c_str(), made));
  EXPECT_EQ(made.temporaryName, "");
  EXPECT_EQ(os.writeFile(made.handle, "streamed", 8), 8);
  ASSERT_TRUE(os.commitReplacement(made));
  reader.join();
  EXPECT_EQ(received, "streamed");
  EXPECT_EQ(entries(), std::vector<std::string>{"pipe"});
}

// The refusals of a write in place stay: a file this user may not write is
// not replaced; a directory that takes no new file has its writable file
// written in place, cut behind the new bytes at the commit. Root writes any
// file and any directory, so as root the checks run in a child as "nobody";
// the result is the number of the first check that failed, 0 for none.
TEST_F(PosixPlatformTest, PermissionsRefuseOrKeepTheFileInPlace) {
  std::ofstream(path("locked")) << "kept";
  ::chmod(path("locked").c_str(), 0444);
  fs::create_directory(path("closed"));
  std::ofstream(path("closed/table")) << "a longer old content";
  ::chmod(path("closed/table").c_str(), 0666);
  ::chmod(path("closed").c_str(), 0555);
  ::chmod(dir.c_str(), 0755);
  const auto checks = [this]() -> int {
    Replacement made;
    if (os.createReplacement(path("locked").c_str(), made)) return 1;
    if (os.lastError() != ACCESS_DENIED) return 2;
    if (!os.createReplacement(path("closed/table").c_str(), made)) return 3;
    if (!made.temporaryName.empty()) return 4;
    if (os.writeFile(made.handle, "new", 3) != 3 || !os.commitReplacement(made)) return 5;
    if (os.createReplacement(path("closed/other").c_str(), made) || os.lastError() != ACCESS_DENIED) return 6;
    return 0;
  };
  const int failed = asOrdinaryUser(checks);
  ::chmod(path("closed").c_str(), 0755);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(content("locked"), "kept");
  EXPECT_EQ(content("closed/table"), "new");
}

// A hidden file whose process no longer runs, and that nobody holds, is
// removed when the same name is written again; the others stay. The folder
// is listed once while the process writes there: a second name written
// meanwhile still finds its own.
TEST_F(PosixPlatformTest, StaleHiddenFilesOfTheNameAreRemoved) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone);
  const std::string alive = std::to_string(::getppid());
  for (const std::string& name : {".t.csv.incomplete-" + dead, ".t.csv.incomplete-" + dead + "-3",
                                  ".t.csv.incomplete-" + alive, std::string(".t.csv.incomplete-held"), ".other.incomplete-" + dead,
                                  ".t.csv.incomplete-" + dead + "x", ".u.csv.incomplete-" + dead}) {
    std::ofstream(path(name.c_str())) << "left";
  }
  // Held by a process elsewhere (here this one): it is being written.
  const std::string held = ".t.csv.incomplete-" + dead + "-7";
  std::ofstream(path(held.c_str())) << "held";
  const int holder = ::open(path(held.c_str()).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  Replacement made;
  Replacement second;
  ASSERT_TRUE(os.createReplacement(path("t.csv").c_str(), made));
  ASSERT_TRUE(os.createReplacement(path("u.csv").c_str(), second));
  ASSERT_TRUE(os.commitReplacement(made));
  ASSERT_TRUE(os.commitReplacement(second));
  ::close(holder);
  std::vector<std::string> left = {".other.incomplete-" + dead, ".t.csv.incomplete-" + alive,
                                   ".t.csv.incomplete-" + dead + "x", ".t.csv.incomplete-held", held, "t.csv", "u.csv"};
  std::sort(left.begin(), left.end());
  EXPECT_EQ(entries(), left);
}

// SIGINT, SIGTERM and SIGHUP remove the hidden files of the process, which
// then ends by the signal as it would have.
TEST_F(PosixPlatformTest, AnInterruptRemovesTheHiddenFilesAndEndsByItsSignal) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const pid_t child = ::fork();
    if (child == 0) {
      Replacement one;
      Replacement two;
      if (!os.createReplacement(path("one").c_str(), one) || !os.createReplacement(path("two").c_str(), two)) {
        ::_exit(3);
      }
      (void)os.writeFile(one.handle, "half", 4);
      ::raise(signal);
      ::_exit(4);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << signal;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(entries(), std::vector<std::string>{}) << signal;
  }
}

// The kept file of a kept commit (platform_contract_test.cpp) is a second
// name in the folder, and an undo gives back the file with its mode.
TEST_F(PosixPlatformTest, AnUndoneKeptCommitGivesTheOldFileBackWithItsMode) {
  std::ofstream(path("old.csv")) << "old";
  ::chmod(path("old.csv").c_str(), 0640);
  Replacement over;
  ASSERT_TRUE(os.createReplacement(path("old.csv").c_str(), over));
  ASSERT_EQ(os.writeFile(over.handle, "new", 3), 3);
  over.keepReplaced = true;
  ASSERT_TRUE(os.commitReplacement(over));
  EXPECT_EQ(fs::path(over.keptName).parent_path(), fs::path(dir));
  EXPECT_TRUE(os.endKeptReplacement(over, true));
  EXPECT_EQ(content("old.csv"), "old");
  struct stat info {};
  ASSERT_EQ(::stat(path("old.csv").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A file system that makes no second name of the file (here: a file of
// another user this one may not read, which Linux links for nobody else)
// has it moved aside instead, and back on an undo.
TEST_F(PosixPlatformTest, WhereNoSecondNameIsMadeTheOldFileIsMovedAside) {
  std::ifstream protection("/proc/sys/fs/protected_hardlinks");
  int protectedLinks = 0;
  protection >> protectedLinks;
  if (::geteuid() != 0 || protectedLinks != 1) {
    GTEST_SKIP() << "needs root to make a file nobody may link (fs.protected_hardlinks = 1)";
  }
  std::ofstream(path("t.csv")) << "old";
  ::chmod(path("t.csv").c_str(), 0222);
  ::chmod(dir.c_str(), 0777);
  const int failed = asOrdinaryUser([this] {
    // Undone first, so that the file moved aside both times is root's.
    for (const bool undo : {true, false}) {
      Replacement made;
      if (!os.createReplacement(path("t.csv").c_str(), made)) return 1;
      if (os.writeFile(made.handle, undo ? "undone" : "new", undo ? 6 : 3) < 0) return 2;
      made.keepReplaced = true;
      if (!os.commitReplacement(made) || made.keptName.empty()) return 3;
      if (::access(made.keptName.c_str(), F_OK) != 0) return 4;
      if (!os.endKeptReplacement(made, undo)) return 5;
    }
    return 0;
  });
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(content("t.csv"), "new");
  EXPECT_EQ(entries(), std::vector<std::string>{"t.csv"});
}

// An interrupt that comes between two files of a group waits for the end of
// the kept commits, so that the group is whole; then it ends the process.
TEST_F(PosixPlatformTest, AnInterruptWaitsForTheGroupsLastName) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    Replacement first;
    Replacement last;
    if (!os.createReplacement(path("first").c_str(), first) || !os.createReplacement(path("last").c_str(), last)) {
      ::_exit(3);
    }
    first.keepReplaced = true;
    if (!os.commitReplacement(first)) ::_exit(4);
    ::raise(SIGTERM);
    (void)::write(pipeEnds[1], "w", 1);
    if (!os.commitReplacement(last)) ::_exit(5);
    (void)os.endKeptReplacement(first, false);
    ::_exit(6);
  }
  ::close(pipeEnds[1]);
  char seen = 0;
  EXPECT_EQ(::read(pipeEnds[0], &seen, 1), 1) << "the interrupt did not wait";
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(entries(), (std::vector<std::string>{"first", "last"}));
}

// What the program's writes would meet, asked without a hold and without
// opening anything for writing.
TEST_F(PosixPlatformTest, WriteRefusalSaysWhatAWriteWouldMeet) {
  fs::create_directory(path("dir"));
  fs::create_directory(path("closed"));
  std::ofstream(path("closed/table")) << "x";
  ::chmod(path("closed/table").c_str(), 0666);
  ::chmod(path("closed").c_str(), 0555);
  fs::create_directory(path("sticky"));
  std::ofstream(path("sticky/others")) << "x";
  ::chmod(path("sticky/others").c_str(), 0666);
  ::chmod(path("sticky").c_str(), 01777);
  for (const auto& [name, mode] : {std::pair{"fine", 0666}, {"locked", 0444}, {"writeOnly", 0222}}) {
    std::ofstream(path(name)) << "x";
    ::chmod(path(name).c_str(), static_cast<mode_t>(mode));
  }
  fs::create_symlink("loop", path("loop"));
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  ::chmod(dir.c_str(), 0777);
  // Held by another program: not seen, and not disturbed by the question.
  const Handle holder = os.openFile(path("fine").c_str(), OpenMode::existing);
  ASSERT_NE(holder, INVALID_HANDLE);
  const bool root = ::geteuid() == 0;
  const struct {
    const char* name;
    bool replacing;
    std::int32_t code;
  } cases[] = {
      {"fine", true, 0},
      {"missing", true, 0},
      {"missing", false, FILE_NOT_FOUND},
      {"nofolder/new", true, FILE_NOT_FOUND},
      {"dir", true, ACCESS_DENIED},
      {"locked", false, ACCESS_DENIED},
      {"writeOnly", true, ACCESS_DENIED},
      {"closed/new", true, ACCESS_DENIED},
      {"closed/table", true, 0},  // written in place there
      {"loop", true, ERRNO_CODE_BASE + ELOOP},
      {"fifo", true, 0},
      {"sticky/others", false, 0},
      {"sticky/others", true, root ? ACCESS_DENIED : 0},  // root's file, nobody asking
  };
  const int failed = asOrdinaryUser([&] {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      if (os.writeRefusal(path(cases[i].name).c_str(), cases[i].replacing) != cases[i].code) {
        return static_cast<int>(i) + 1;
      }
    }
    return 0;
  });
  EXPECT_EQ(failed, 0) << (failed > 0 && failed <= static_cast<int>(std::size(cases)) ? cases[failed - 1].name : "");
  EXPECT_EQ(os.openFile(path("fine").c_str(), OpenMode::existing), INVALID_HANDLE);
  EXPECT_EQ(os.lastError(), SHARING_VIOLATION) << "the hold was lost";
  os.closeFile(holder);
  ::chmod(path("closed").c_str(), 0755);
}

// Runs `makeFiles` in a child process, which then raises `signal`: the
// signal that ended the child, or 0 when none did.
int signalEndingChild(int signal, const std::function<bool()>& makeFiles) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (!makeFiles()) ::_exit(3);
    ::raise(signal);
    ::_exit(4);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Two hidden files of one name in two folders: the one committed is
// forgotten, and the other still goes at an interrupt.
TEST_F(PosixPlatformTest, AnInterruptAfterACommitRemovesTheSameNameElsewhere) {
  fs::create_directory(path("a"));
  fs::create_directory(path("b"));
  EXPECT_EQ(signalEndingChild(SIGTERM,
                              [&] {
                                Replacement first;
                                Replacement second;
                                return os.createReplacement(path("a/t.csv").c_str(), first) &&
                                       os.createReplacement(path("b/t.csv").c_str(), second) &&
                                       os.commitReplacement(second);
                              }),
            SIGTERM);
  EXPECT_TRUE(fs::is_empty(path("a")));
  EXPECT_TRUE(fs::exists(path("b/t.csv")));
}

// The number of this process's descriptors open on a folder.
std::size_t descriptorsOn(const std::string& folder) {
  const fs::path real = fs::canonical(folder);
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    if (fs::read_symlink(entry.path(), ignored) == real) ++count;
  }
  return count;
}

// While its hidden files are written the folder is held (an interrupt
// removes them through it); once they are complete or gone it is let go,
// so that a file system written to can be unmounted.
TEST_F(PosixPlatformTest, AFolderIsHeldOnlyWhileItsHiddenFilesAreWritten) {
  Replacement one;
  Replacement two;
  ASSERT_TRUE(os.createReplacement(path("one").c_str(), one));
  ASSERT_TRUE(os.createReplacement(path("two").c_str(), two));
  EXPECT_EQ(descriptorsOn(dir), 1u);
  ASSERT_TRUE(os.commitReplacement(one));
  EXPECT_EQ(descriptorsOn(dir), 1u);
  ASSERT_TRUE(os.discardReplacement(two));
  EXPECT_EQ(descriptorsOn(dir), 0u);
}

// A folder whose path is longer than a path may be, made and entered a
// component at a time; removed the same way, whatever it still holds.
class DeepFolder {
 public:
  DeepFolder(const std::string& under, std::size_t depth) {
    levels_.push_back(::open(under.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t length = 0; length <= depth; length += COMPONENT.size() + 1) {
      const int above = levels_.back();
      if (above < 0 || ::mkdirat(above, COMPONENT.c_str(), 0700) != 0) return;
      levels_.push_back(::openat(above, COMPONENT.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
  }
  ~DeepFolder() {
    while (levels_.size() > 1) {
      for (const std::string& name : entries()) (void)::unlinkat(levels_.back(), name.c_str(), 0);
      ::close(levels_.back());
      levels_.pop_back();
      (void)::unlinkat(levels_.back(), COMPONENT.c_str(), AT_REMOVEDIR);
    }
    if (levels_.back() >= 0) ::close(levels_.back());
  }
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;

  int descriptor() const { return levels_.back(); }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    DIR* listing = ::fdopendir(::dup(descriptor()));
    if (listing == nullptr) return names;
    while (const dirent* entry = ::readdir(listing)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
    }
    ::closedir(listing);
    return names;
  }

 private:
  inline static const std::string COMPONENT = std::string(250, 'd');
  std::vector<int> levels_;
};

// Deeper than PATH_MAX, the hidden files go at an interrupt all the same.
TEST_F(PosixPlatformTest, AnInterruptRemovesTheHiddenFilesOfAFolderDeeperThanAPathCanName) {
  const DeepFolder deep(dir, PATH_MAX + 100);
  ASSERT_GE(deep.descriptor(), 0);
  EXPECT_EQ(signalEndingChild(SIGTERM,
                              [&] {
                                Replacement one;
                                Replacement two;
                                return ::fchdir(deep.descriptor()) == 0 && os.createReplacement("one", one) &&
                                       os.createReplacement("two", two);
                              }),
            SIGTERM);
  EXPECT_EQ(deep.entries(), std::vector<std::string>{});
}

// --- Files held by another program ---

// A file's hold is the contract's (platform_contract_test.cpp); a
// character device is shared, never held.
TEST_F(PosixPlatformTest, ACharacterDeviceIsNeverHeld) {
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
  // Names of a file still to be made: one file once followed to their end.
  EXPECT_TRUE(os.sameFile(path("missing").c_str(), path("missing").c_str()));
  EXPECT_TRUE(os.sameFile(path("dangling").c_str(), path("missing").c_str()));
  EXPECT_TRUE(os.sameFile(path("missing").c_str(), (dir + "/./missing").c_str()));
  EXPECT_FALSE(os.sameFile(path("dangling").c_str(), path("elsewhere").c_str()));
  EXPECT_FALSE(os.sameFile(path("dangling").c_str(), path("one").c_str()));
  EXPECT_FALSE(os.sameFile(path("no/such/a").c_str(), path("no/such/a").c_str()));
}

// Room for a file: the free space of its file system, whether or not a file
// stands there (a replacement is written beside it), followed through a
// link to where the file lands; a name that leads to no disk file answers
// unknown. Measured on a small file system of the test's own, whose free
// space no other writer moves between the questions.
TEST_F(PosixPlatformTest, SpaceForFileIsTheFreeSpaceWhereItLands) {
  EXPECT_EQ(os.spaceForFile("/dev/null"), -1);
  fs::create_symlink("nowhere/missing", path("dangling"));
  EXPECT_EQ(os.spaceForFile(path("dangling").c_str()), -1);
  EXPECT_EQ(os.spaceForFile(path("no/such/directory/file").c_str()), -1);

  fs::create_directory(path("small"));
  if (::mount("tmpfs", path("small").c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a small file system here: the free space of a shared one moves under the test";
  }
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{path("small")};
  const std::string fresh = path("small/new");
  const std::string held = path("small/held");
  const std::int64_t before = os.spaceForFile(fresh.c_str());
  const std::string bytes(16384, 'h');
  std::ofstream(held, std::ios::binary) << bytes;
  const std::int64_t room = os.spaceForFile(fresh.c_str());
  EXPECT_EQ(os.spaceForFile(held.c_str()), room);
  EXPECT_EQ(before - room, static_cast<std::int64_t>(bytes.size()));
  struct statvfs volume {};
  ASSERT_EQ(::statvfs(path("small").c_str(), &volume), 0);
  EXPECT_EQ(room, static_cast<std::int64_t>(volume.f_bavail * volume.f_frsize));
  fs::create_symlink("small/held", path("link"));
  EXPECT_EQ(os.spaceForFile(path("link").c_str()), room);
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

TEST(Process, ExitMinusOneIsSeenAs255) {
  pid_t child = ::fork();
  if (child == 0) posixPlatform().exitProcess(-1);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
}

void setVariable(const char* name, const char* value) {
  if (value == nullptr) {
    ::unsetenv(name);
  } else {
    ::setenv(name, value, 1);
  }
}

using contract::PlatformContract;
INSTANTIATE_TEST_SUITE_P(Posix, PlatformContract,
                         ::testing::Values(contract::Target{
                             "Posix", [] { return contract::realFolder(posixPlatform(), setVariable); }}),
                         contract::targetName);

}  // namespace
}  // namespace platform
