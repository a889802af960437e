// The Win32 platform on real files: what the layer relies on, in Windows terms.
#include "platform/windows_platform.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "recio/errors/catalogue.h"
#include "tests/support/platform_contract.h"
#include "tests/windows/failing_memory.h"
#include "tests/windows/windows_process.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// This test program run again as a child, to end in a way the test looks at.
wintest::Process& childDoing(wintest::Process& child, const char* what) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  child.program = self;
  child.arguments = {std::string("--child=") + what};
  child.directory = fs::current_path().string();
  return child;
}

class WindowsPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = wintest::makeTemporaryDirectory("bjt_platform_"); }
  void TearDown() override { wintest::removeTree(dir); }
  std::string path(const char* name) const { return dir + "\\" + name; }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : wintest::filesIn(dir)) names.push_back(name);
    return names;
  }
  std::string content(const char* name) const { return wintest::fileBytes(path(name)); }
  void put(const char* name, const std::string& bytes) const { wintest::putFileBytes(path(name), bytes); }

  Platform& os = windowsPlatform();
  std::string dir;
};

// --- Files held by another program ---

// Beyond a file's hold, which is the contract's (platform_contract_test.cpp):
// readers are let in, as a viewer of the table is; a spreadsheet that holds
// the file and lets readers in only holds it too; a device is shared.
TEST_F(WindowsPlatformTest, AHeldFileLetsReadersInAndASpreadsheetHoldsItToo) {
  EXPECT_EQ(recio::detail::systemErrorText(SHARING_VIOLATION),
            "The process cannot access the file because it is being used by another process.");
  put("held.txt", "another run's data");
  Handle holder = os.openFile(path("held.txt").c_str(), OpenMode::existing);
  ASSERT_NE(holder, INVALID_HANDLE);
  HANDLE reader = CreateFileA(path("held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  EXPECT_TRUE(os.closeFile(holder));

  HANDLE spreadsheet = CreateFileA(path("held.txt").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(spreadsheet, INVALID_HANDLE_VALUE);
  EXPECT_EQ(os.openFile(path("held.txt").c_str(), OpenMode::existing), INVALID_HANDLE);
  EXPECT_EQ(os.lastError(), SHARING_VIOLATION);
  CloseHandle(spreadsheet);

  Handle one = os.openFile("NUL", OpenMode::existing);
  Handle two = os.openFile("NUL", OpenMode::existing);
  EXPECT_NE(one, INVALID_HANDLE);
  EXPECT_NE(two, INVALID_HANDLE);
  EXPECT_EQ(os.fileKind(one), FileKind::character);
  os.closeFile(one);
  os.closeFile(two);
}

// --- Files that appear only complete ---

// Beyond the contract (platform_contract_test.cpp): the process in the
// temporary's name, the folder's failures.
TEST_F(WindowsPlatformTest, ANewFileIsMadeBesideItsNameAsAPlainCreate) {
  Replacement made;
  ASSERT_TRUE(os.createReplacement(path("new.txt").c_str(), made));
  EXPECT_EQ(made.temporaryName, path(".new.txt.incomplete-") + std::to_string(GetCurrentProcessId()));
  EXPECT_EQ(made.target, path("new.txt"));
  ASSERT_TRUE(os.discardReplacement(made));

  // A missing directory fails as a plain create does; a directory is no file.
  EXPECT_FALSE(os.createReplacement(path("missing\\x").c_str(), made));
  EXPECT_EQ(os.lastError(), PATH_NOT_FOUND);
  for (const std::string& directory : {dir + "\\", dir}) {
    EXPECT_FALSE(os.createReplacement(directory.c_str(), made)) << directory;
    EXPECT_EQ(os.lastError(), ACCESS_DENIED) << directory;
  }
  EXPECT_FALSE(made.active());
}

// The old file stays whole until the commit, and the new one keeps what it
// says of itself (hidden here). Windows moves nothing over a file a handle
// holds open, whatever its sharing: the commit over a file another program
// holds fails and leaves both whole and no temporary; the program lets go
// of its own hold first.
TEST_F(WindowsPlatformTest, AReplacementTakesThePlaceOfAFileNobodyHolds) {
  put("picture.svg", "old");
  SetFileAttributesA(path("picture.svg").c_str(), FILE_ATTRIBUTE_HIDDEN);
  Replacement made;
  ASSERT_TRUE(os.createReplacement(path("picture.svg").c_str(), made));
  EXPECT_EQ(os.writeFile(made.handle, "half", 4), 4);
  EXPECT_EQ(content("picture.svg"), "old");
  ASSERT_TRUE(os.discardReplacement(made));
  EXPECT_EQ(content("picture.svg"), "old");

  Handle held = os.openFile(path("picture.svg").c_str(), OpenMode::existing);  // as a unit holds it
  ASSERT_NE(held, INVALID_HANDLE);
  ASSERT_TRUE(os.createReplacement(path("picture.svg").c_str(), made));
  EXPECT_EQ(os.writeFile(made.handle, "new", 3), 3);
  os.closeFile(held);
  ASSERT_TRUE(os.commitReplacement(made));
  EXPECT_EQ(content("picture.svg"), "new");
  EXPECT_NE(GetFileAttributesA(path("picture.svg").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);

  HANDLE viewer =
      CreateFileA(path("picture.svg").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(os.createReplacement(path("picture.svg").c_str(), made));
  EXPECT_EQ(os.writeFile(made.handle, "newer", 5), 5);
  EXPECT_FALSE(os.commitReplacement(made));
  EXPECT_EQ(os.lastError(), ACCESS_DENIED);
  CloseHandle(viewer);
  EXPECT_EQ(entries(), std::vector<std::string>{"picture.svg"});
  EXPECT_EQ(content("picture.svg"), "new");
}

// A kept commit (platform_contract_test.cpp) over a file another program
// holds without letting it be moved is refused before a second name of it
// is made.
TEST_F(WindowsPlatformTest, AKeptCommitOverAFileHeldAgainstMovesIsRefused) {
  put("old.csv", "old");
  HANDLE viewer = CreateFileA(path("old.csv").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
  Replacement held;
  ASSERT_TRUE(os.createReplacement(path("old.csv").c_str(), held));
  held.keepReplaced = true;
  EXPECT_FALSE(os.commitReplacement(held));
  EXPECT_EQ(os.lastError(), SHARING_VIOLATION);
  CloseHandle(viewer);
  EXPECT_EQ(entries(), std::vector<std::string>{"old.csv"});
  EXPECT_EQ(content("old.csv"), "old");
}

// What the program's writes would meet, asked without write access and
// with every sharing, so that another program's open is never refused for
// it: a directory, a read-only file, a missing folder, a file held with no
// sharing; a file held as the program holds its own is no refusal.
TEST_F(WindowsPlatformTest, WriteRefusalSaysWhatAWriteWouldMeet) {
  CreateDirectoryA(path("dir").c_str(), nullptr);
  put("fine", "x");
  put("locked", "x");
  SetFileAttributesA(path("locked").c_str(), FILE_ATTRIBUTE_READONLY);
  put("alone", "x");
  HANDLE alone = CreateFileA(path("alone").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(alone, INVALID_HANDLE_VALUE);
  const Handle unit = os.openFile(path("fine").c_str(), OpenMode::existing);
  ASSERT_NE(unit, INVALID_HANDLE);
  const struct {
    const char* name;
    bool replacing;
    std::int32_t code;
  } cases[] = {
      {"fine", true, 0},       {"missing", true, 0},       {"missing", false, FILE_NOT_FOUND},
      {"dir", true, ACCESS_DENIED}, {"locked", false, ACCESS_DENIED}, {"nofolder\\new", true, PATH_NOT_FOUND},
      {"alone", false, SHARING_VIOLATION},
  };
  for (const auto& c : cases) EXPECT_EQ(os.writeRefusal(path(c.name).c_str(), c.replacing), c.code) << c.name;
  EXPECT_EQ(os.writeRefusal("NUL", true), 0);
  // The unit's hold stands: nobody else writes the file.
  EXPECT_EQ(os.openFile(path("fine").c_str(), OpenMode::existing), INVALID_HANDLE);
  os.closeFile(unit);
  CloseHandle(alone);
  SetFileAttributesA(path("locked").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Memory that runs out inside a replacement's calls: a create that fails at
// any of its allocations leaves no file behind, and the commit and the
// discard, which end a run's files, need none.
TEST_F(WindowsPlatformTest, AReplacementLeavesNothingWhenMemoryRunsOut) {
  put("old.txt", "old");
  const std::string name = path("old.txt");
  Replacement made;
  std::uint64_t failing = 1;
  const auto create = [&] { return os.createReplacement(name.c_str(), made); };
  for (; !wintest::withMemoryFailingFrom(failing, create); ++failing) {
    ASSERT_LT(failing, 100u) << "createReplacement never succeeds";
    EXPECT_EQ(os.lastError(), ERROR_NOT_ENOUGH_MEMORY) << failing;
    EXPECT_EQ(entries(), std::vector<std::string>{"old.txt"}) << failing;
  }
  EXPECT_GT(failing, 1u) << "no allocation was failed";
  EXPECT_EQ(os.writeFile(made.handle, "new", 3), 3);
  EXPECT_TRUE(wintest::withMemoryFailingFrom(1, [&] { return os.commitReplacement(made); }));
  EXPECT_EQ(content("old.txt"), "new");

  ASSERT_TRUE(os.createReplacement(name.c_str(), made));
  EXPECT_TRUE(wintest::withMemoryFailingFrom(1, [&] { return os.discardReplacement(made); }));
  EXPECT_EQ(entries(), std::vector<std::string>{"old.txt"});
  EXPECT_EQ(content("old.txt"), "new");
}

// A device keeps no file: it is written as it is.
TEST_F(WindowsPlatformTest, ADeviceIsWrittenAsItIs) {
  for (const char* device : {"NUL", "nul", "\\\\.\\NUL"}) {
    Replacement made;
    ASSERT_TRUE(os.createReplacement(device, made)) << device;
    EXPECT_EQ(made.temporaryName, "") << device;
    EXPECT_EQ(os.fileKind(made.handle), FileKind::character) << device;
    EXPECT_EQ(os.writeFile(made.handle, "gone", 4), 4) << device;
    EXPECT_TRUE(os.commitReplacement(made)) << device;
  }
  EXPECT_TRUE(entries().empty());
}

// A symbolic link stays a link: the file it leads to is replaced.
TEST_F(WindowsPlatformTest, ALinkIsFollowedAndItsTargetReplaced) {
  CreateDirectoryA(path("sub").c_str(), nullptr);
  put("sub\\target.svg", "reached");
  if (!CreateSymbolicLinkA(path("link.svg").c_str(), path("sub\\target.svg").c_str(), 0) ||
      GetFileAttributesA(path("link.svg").c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "no symbolic link can be made here: Windows lets only administrators and developer mode "
                    "make one, and Wine 8's CreateSymbolicLinkA answers TRUE and makes none";
  }
  Replacement made;
  ASSERT_TRUE(os.createReplacement(path("link.svg").c_str(), made));
  EXPECT_EQ(fs::path(made.temporaryName).parent_path(), fs::path(path("sub")));
  EXPECT_EQ(os.writeFile(made.handle, "new", 3), 3);
  ASSERT_TRUE(os.commitReplacement(made));
  EXPECT_NE(GetFileAttributesA(path("link.svg").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_EQ(content("sub\\target.svg"), "new");
}

// Temporaries of processes that no longer run are removed by the next
// replacement of the same name (which Windows tells without case); those of
// running processes, and what only looks like one, are left alone. The
// folder is searched once while the process writes there: a second name
// written meanwhile still finds its own.
TEST_F(WindowsPlatformTest, StaleTemporariesOfEndedProcessesAreRemoved) {
  wintest::Process ended;
  childDoing(ended, "exit-zero").start();
  ended.wait();
  const std::string dead = std::to_string(ended.id());
  const std::string alive = std::to_string(GetCurrentProcessId()) + "-7";
  for (const std::string& name : {".t.csv.incomplete-" + dead, ".t.csv.incomplete-" + dead + "-3",
                                  ".t.csv.incomplete-" + alive, std::string(".t.csv.incomplete-held"),
                                  ".other.incomplete-" + dead, ".t.csv.incomplete-" + dead + "x",
                                  ".T.CSV.incomplete-" + dead + "-5", ".u.csv.incomplete-" + dead}) {
    put(name.c_str(), "left");
  }
  Replacement made;
  Replacement second;
  ASSERT_TRUE(os.createReplacement(path("t.csv").c_str(), made));
  ASSERT_TRUE(os.createReplacement(path("u.csv").c_str(), second));
  ASSERT_TRUE(os.commitReplacement(made));
  ASSERT_TRUE(os.commitReplacement(second));
  std::vector<std::string> left = {".other.incomplete-" + dead, ".t.csv.incomplete-" + alive,
                                   ".t.csv.incomplete-" + dead + "x", ".t.csv.incomplete-held", "t.csv", "u.csv"};
  std::sort(left.begin(), left.end());
  EXPECT_EQ(entries(), left);
}

// Ctrl-Break (as Ctrl-C and a closed console) removes the temporaries of
// the process, which ends as Windows ends a console program on Ctrl-C.
TEST_F(WindowsPlatformTest, AConsoleInterruptRemovesTheTemporaries) {
  wintest::Process child;
  childDoing(child, "interrupted").creationFlags = CREATE_NEW_PROCESS_GROUP;
  child.directory = dir;
  child.start();
  const std::uint32_t code = child.wait();
  if (code == 77) {
    GTEST_SKIP() << "no console control event can be sent here (" << child.out
                 << "); under Wine the test windows.interrupt sends SIGINT, which Wine turns into Ctrl-C";
  }
  EXPECT_EQ(code, static_cast<std::uint32_t>(CONTROL_C_EXIT));
  EXPECT_EQ(entries(), std::vector<std::string>{});
}

// --- Calls and codes ---

// The codes are GetLastError's, and the layer names them in its words.
TEST_F(WindowsPlatformTest, FailuresCarryTheSystemsCodes) {
  struct {
    std::string name;
    OpenMode mode;
    std::int32_t code;
  } const cases[] = {
      {path("missing"), OpenMode::existing, FILE_NOT_FOUND},
      {path("missing\\x"), OpenMode::create, PATH_NOT_FOUND},
      {dir, OpenMode::existing, ACCESS_DENIED},  // a directory
      {path("a<b"), OpenMode::create, INVALID_NAME},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(os.openFile(c.name.c_str(), c.mode), INVALID_HANDLE) << c.name;
    EXPECT_EQ(os.lastError(), c.code) << c.name;
  }
  // The probe finds a directory there: it is not taken for missing.
  Handle probe = os.openFile(dir.c_str(), OpenMode::probe);
  EXPECT_NE(probe, INVALID_HANDLE);
  os.closeFile(probe);
  EXPECT_FALSE(os.deleteFile(path("missing").c_str()));
  EXPECT_EQ(os.lastError(), FILE_NOT_FOUND);
  // Codes the layer does not name are told in the system's words (Wine's
  // differ from Windows's: "Invalid parameter.", "The parameter is
  // incorrect."), as a sentence.
  const std::string words = platformErrorText(ERROR_INVALID_PARAMETER);
  EXPECT_NE(words.find("arameter"), std::string::npos) << words;
  EXPECT_EQ(words.back(), '.') << words;
  EXPECT_EQ(platformErrorText(99999), "Unknown system error 99999.");
}

TEST_F(WindowsPlatformTest, AReadOnlyFileIsRefusedForWriting) {
  put("read-only.txt", "kept");
  SetFileAttributesA(path("read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  HANDLE writer = CreateFileA(path("read-only.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (writer != INVALID_HANDLE_VALUE) {
    CloseHandle(writer);
    GTEST_SKIP() << "this system lets a write through FILE_ATTRIBUTE_READONLY (Wine run as root maps it to "
                    "permission bits, which root passes)";
  }
  EXPECT_EQ(os.openFile(path("read-only.txt").c_str(), OpenMode::existing), INVALID_HANDLE);
  EXPECT_EQ(os.lastError(), ACCESS_DENIED);
  Handle probe = os.openFile(path("read-only.txt").c_str(), OpenMode::probe);
  EXPECT_NE(probe, INVALID_HANDLE);
  os.closeFile(probe);
}

// A pipe: its end is the writer's close; a write without a reader fails,
// in the system's words.
TEST_F(WindowsPlatformTest, PipesEndAndBreakAsWritesAndReadsExpect) {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  EXPECT_EQ(os.fileKind(reinterpret_cast<Handle>(readEnd)), FileKind::other);
  EXPECT_EQ(os.writeFile(reinterpret_cast<Handle>(writeEnd), "rows\r\n", 6), 6);
  CloseHandle(writeEnd);
  char bytes[16];
  EXPECT_EQ(os.readFile(reinterpret_cast<Handle>(readEnd), bytes, sizeof bytes), 6);
  EXPECT_EQ(os.readFile(reinterpret_cast<Handle>(readEnd), bytes, sizeof bytes), 0);
  CloseHandle(readEnd);

  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  CloseHandle(readEnd);
  EXPECT_EQ(os.writeFile(reinterpret_cast<Handle>(writeEnd), "x", 1), -1);
  const std::int32_t code = os.lastError();
  EXPECT_TRUE(code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE) << code;
  EXPECT_NE(recio::detail::systemErrorText(code).find("ipe"), std::string::npos) << code << " " << recio::detail::systemErrorText(code);
  CloseHandle(writeEnd);
}

// Two names are one file however they reach it; a directory is its own
// "dir\." and a file is not.
TEST_F(WindowsPlatformTest, SameFileKnowsAFileByItsIdentity) {
  put("one", "x");
  put("other", "x");
  ASSERT_TRUE(CreateHardLinkA(path("hard").c_str(), path("one").c_str(), nullptr));
  EXPECT_TRUE(os.sameFile(path("one").c_str(), path("one").c_str()));
  EXPECT_TRUE(os.sameFile(path("one").c_str(), path("hard").c_str()));
  EXPECT_TRUE(os.sameFile(path("ONE").c_str(), (dir + "/one").c_str()));  // case and separators aside
  EXPECT_FALSE(os.sameFile(path("one").c_str(), path("other").c_str()));
  EXPECT_TRUE(os.sameFile((dir + "/.").c_str(), dir.c_str()));
  EXPECT_FALSE(os.sameFile((path("one") + "/.").c_str(), path("one").c_str()));
  // Names of a file still to be made: one file when made in one directory
  // under one name, which Windows compares without case.
  EXPECT_TRUE(os.sameFile(path("missing").c_str(), path("missing").c_str()));
  EXPECT_TRUE(os.sameFile(path("missing").c_str(), (dir + "/./MISSING").c_str()));
  EXPECT_FALSE(os.sameFile(path("missing").c_str(), path("elsewhere").c_str()));
  EXPECT_FALSE(os.sameFile(path("missing").c_str(), path("one").c_str()));
  EXPECT_FALSE(os.sameFile(path("no\\such\\a").c_str(), path("no\\such\\a").c_str()));
  EXPECT_FALSE(os.sameFile((path("missing") + "/.").c_str(), path("missing").c_str()));

  // Files that stand there are known without memory, as the question
  // promises to be answered.
  const std::string one = path("one");
  const std::string hard = path("hard");
  const std::string other = path("other");
  EXPECT_TRUE(wintest::withMemoryFailingFrom(1, [&] { return os.sameFile(one.c_str(), hard.c_str()); }));
  EXPECT_FALSE(wintest::withMemoryFailingFrom(1, [&] { return os.sameFile(one.c_str(), other.c_str()); }));
}

// Room for a file: the free space of its volume, whether or not a file
// stands there (its replacement is written beside it); a name that leads
// to no disk file answers unknown. Measured on a small volume of the
// test's own (BJT_SMALL_DISK, mounted by the set-up), whose free space
// no other writer moves between the questions.
TEST_F(WindowsPlatformTest, SpaceForFileIsTheFreeSpaceWhereItLands) {
  EXPECT_EQ(os.spaceForFile("NUL"), -1);
  EXPECT_EQ(os.spaceForFile(dir.c_str()), -1);
  EXPECT_EQ(os.spaceForFile(path("no\\such\\directory\\file").c_str()), -1);

  const char* disk = std::getenv("BJT_SMALL_DISK");
  ULARGE_INTEGER free{}, total{};
  if (disk == nullptr || !GetDiskFreeSpaceExA(disk, &free, &total, nullptr) || total.QuadPart > (1u << 20)) {
    GTEST_SKIP() << "no small volume of this test's own at BJT_SMALL_DISK (the set-up mounts one under Wine as "
                    "root): the free space of a shared one moves under it";
  }
  const std::string place = std::string(disk) + "\\space";
  wintest::removeTree(place);
  ASSERT_TRUE(CreateDirectoryA(place.c_str(), nullptr));
  const std::string fresh = place + "\\new";
  const std::string held = place + "\\held";
  const std::int64_t before = os.spaceForFile(fresh.c_str());
  const std::string bytes(16384, 'h');
  wintest::putFileBytes(held, bytes);
  const std::int64_t room = os.spaceForFile(fresh.c_str());
  EXPECT_EQ(os.spaceForFile(held.c_str()), room);
  // The volume the file lands on, not the test's folder's: its bytes are
  // gone from the room.
  EXPECT_EQ(before - room, static_cast<std::int64_t>(bytes.size()));
  ASSERT_TRUE(GetDiskFreeSpaceExA(place.c_str(), &free, &total, nullptr));
  EXPECT_EQ(room, static_cast<std::int64_t>(free.QuadPart));
  wintest::removeTree(place);
}

// The process's exit code is the status: -1 is 0xFFFFFFFF. No atexit
// handler runs; what the C library still buffers is written out.
TEST(Process, ExitCodeIsTheStatusAndBufferedOutputIsWrittenOut) {
  for (const auto& [what, code] : {std::pair{"exit-minus-one", 0xFFFFFFFFu}, std::pair{"exit-three", 3u}}) {
    wintest::Process child;
    childDoing(child, what).start();
    EXPECT_EQ(child.wait(), code) << what;
    EXPECT_EQ(child.out, "printed by the host, no newline") << what;
    EXPECT_EQ(child.err, "") << what;
  }
}

TEST(Console, ARedirectedStreamIsNoTerminal) {
  Platform& os = windowsPlatform();
  HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
  HANDLE file = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  SetStdHandle(STD_ERROR_HANDLE, file);
  EXPECT_FALSE(os.isTerminal(StandardStream::error));
  HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode)) {
    SetStdHandle(STD_ERROR_HANDLE, console);
    EXPECT_TRUE(os.isTerminal(StandardStream::error));
  }
  SetStdHandle(STD_ERROR_HANDLE, saved);
  if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
  CloseHandle(file);
}

using contract::PlatformContract;
INSTANTIATE_TEST_SUITE_P(Win32, PlatformContract,
                         ::testing::Values(contract::Target{"Win32",
                                                            [] {
                                                              return contract::realFolder(
                                                                  windowsPlatform(), [](const char* name,
                                                                                        const char* value) {
                                                                    SetEnvironmentVariableA(name, value);
                                                                  });
                                                            }}),
                         contract::targetName);

}  // namespace
}  // namespace platform

// The children some tests start: this program with --child=WHAT.
int main(int argc, char** argv) {
  if (argc == 2 && std::strncmp(argv[1], "--child=", 8) == 0) {
    const std::string what = argv[1] + 8;
    if (what == "exit-zero") return 0;
    if (what == "interrupted") {
      platform::Replacement one;
      platform::Replacement two;
      platform::Platform& os = platform::windowsPlatform();
      if (!os.createReplacement("one", one) || !os.createReplacement("two", two)) return 3;
      (void)os.writeFile(one.handle, "half", 4);
      if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, GetCurrentProcessId())) {
        std::printf("GenerateConsoleCtrlEvent fails with %lu", GetLastError());
        std::fflush(stdout);
        // Nothing removed the temporaries: this run takes them away itself.
        (void)os.discardReplacement(one);
        (void)os.discardReplacement(two);
        return 77;
      }
      Sleep(10000);
      return 4;
    }
    std::atexit([] { std::fputs(" and an atexit handler", stdout); });
    std::fputs("printed by the host, no newline", stdout);
    platform::windowsPlatform().exitProcess(what == "exit-minus-one" ? -1 : 3);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
