// bjt_vi.exe and bjt_plot.exe as a Windows user meets them: the exit code,
// files held by other programs, and the failures Windows can show.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/expected_files.h"
#include "tests/support/program_run.h"
#include "tests/windows/windows_process.h"

namespace e2e {
namespace {

const std::string SHARING_VIOLATION =
    "? System Error:\r\n? The process cannot access the file because it is being used by another process.\r\n";
const std::string ACCESS_DENIED = "? System Error:\r\n? Access Denied.\r\n";
const std::string DISK_FULL = "? System Error:\r\n? There is not enough space on the disk.\r\n";

// A directory of a test's own, removed at its end.
struct Directory {
  std::string path = wintest::makeTemporaryDirectory("bjt_windows_");
  ~Directory() { wintest::removeTree(path); }
  std::string operator/(const std::string& name) const { return path + "\\" + name; }
};

// A program run in `directory` with its whole 32-bit exit code.
std::uint32_t runIn(wintest::Process& process, const std::string& directory, const std::string& program,
                    std::vector<std::string> arguments = {}) {
  process.program = program;
  process.arguments = std::move(arguments);
  process.directory = directory;
  if (!process.start()) return wintest::Process::TIMED_OUT;
  return process.wait();
}

// A file opened as a spreadsheet opens the table it shows: for reading and
// writing, readers let in, writers not.
HANDLE holdAsASpreadsheetDoes(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Whether FILE_ATTRIBUTE_READONLY stops a writer here: Wine run as root maps
// it to permission bits, which root passes.
bool readOnlyHolds(const std::string& directory) {
  const std::string probe = directory + "\\read-only-probe";
  wintest::putFileBytes(probe, "x");
  SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_READONLY);
  HANDLE writer = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  const bool holds = writer == INVALID_HANDLE_VALUE;
  if (!holds) CloseHandle(writer);
  SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(probe.c_str());
  return holds;
}

// The whole run as the Windows user sees it: the exit code, standard
// output byte for byte (no CR added before its LF, none dropped), and the
// three files.
TEST(WindowsRun, DefaultRunEndsWithExitCodeZeroAndTheLinuxBytes) {
  Directory directory;
  wintest::Process run;
  EXPECT_EQ(runIn(run, directory.path, wintest::programPath()), 0u);
  EXPECT_EQ(run.out, joined(defaultConsoleRecords()));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(wintest::fileBytes(directory / "BJT_input_data.txt"), joined(defaultParameterRecords()));
  EXPECT_EQ(wintest::fileBytes(directory / "ReadMe2Use.txt"), joined(usageNoteRecords()));
  EXPECT_EQ(wintest::fileBytes(directory / "BJT_Transistor_vi.csv"), golden("table_default.csv"));
  EXPECT_EQ(wintest::filesIn(directory.path).size(), 3u);

  // The picture of that table is the one the Linux build draws, and a
  // second one takes the place of the first (Windows reads "picture\." as
  // "picture": no file is taken for a directory).
  for (int run = 1; run <= 2; ++run) {
    wintest::Process plot;
    EXPECT_EQ(runIn(plot, directory.path, wintest::plotPath()), 0u) << run << ": " << plot.err;
    EXPECT_EQ(plot.out + plot.err, "") << run;
    EXPECT_TRUE(wintest::fileBytes(directory / "BJT_Transistor_vi.svg") == wintest::fileBytes(BJT_DOCS_SVG))
        << run << ": the picture differs from docs/BJT_Transistor_vi.svg";
  }
  EXPECT_EQ(wintest::filesIn(directory.path).size(), 4u);
}

// Status -1 is the exit code 0xFFFFFFFF (cmd shows %ERRORLEVEL% -1).
TEST(WindowsRun, AFailedRunEndsWithExitCodeMinusOne) {
  Directory directory;
  wintest::putFileBytes(directory / "BJT_input_data.txt", "a title only\r\n");
  wintest::Process run;
  EXPECT_EQ(runIn(run, directory.path, wintest::programPath()), 0xFFFFFFFFu);
  EXPECT_EQ(run.err, "? MERIDEX Runtime Error:\r\n? Attempt to read past end of file\r\n? READ(UNIT=13,...\n");
  EXPECT_EQ(run.out, "");
}

// A table a spreadsheet holds, or a parameter file another run holds, is
// refused with the system's words for SHARING_VIOLATION; nothing is written.
TEST(Sharing, AFileAnotherProgramHoldsIsRefusedWithCode32) {
  const std::string parameters = joined(defaultParameterRecords());
  struct {
    const char* held;
    const char* unitLine;
  } const cases[] = {
      {"BJT_Transistor_vi.csv", "? OPEN(UNIT=11,...\n"},
      {"BJT_input_data.txt", "? OPEN(UNIT=13,...\n"},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    run.putFile("BJT_input_data.txt", parameters);
    run.putFile("BJT_Transistor_vi.csv", "the table on the screen\r\n");
    HANDLE holder = holdAsASpreadsheetDoes(run.path(c.held));
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(run.run(), 255) << c.held;
    CloseHandle(holder);
    EXPECT_EQ(run.err(), SHARING_VIOLATION + c.unitLine) << c.held;
    EXPECT_EQ(run.out(), "") << c.held;
    EXPECT_EQ(run.file("BJT_input_data.txt"), parameters) << c.held;
    EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), "the table on the screen\r\n") << c.held;
    EXPECT_EQ(run.files().size(), 2u) << c.held;
  }
}

// A file another program holds with no sharing at all cannot be opened
// even by the probe (SHARING_VIOLATION): it is there all the same. The run's
// OPEN meets the hold and nothing is written over the file; --check says so, as
// the run stops, with status 1.
TEST(Sharing, AFileHeldWithNoSharingIsThereAndRefusedAtItsOpen) {
  const std::string parameters = joined(defaultParameterRecords());
  const std::string held = "The process cannot access the file because it is being used by another process.";
  struct {
    const char* held;
    bool reading;  // the parameter file is there
    const char* unit;
    const char* checked;  // the check's line of the held file
    const char* unwritten;
  } const cases[] = {
      {"BJT_input_data.txt", true, "13", "is there but cannot be opened for reading.", "no table"},
      {"BJT_Transistor_vi.csv", true, "11", "cannot be opened for reading and writing, as a run opens it.",
       "no table"},
      {"ReadMe2Use.txt", false, "12", "cannot be opened for reading and writing, as a run opens it.", "no file"},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    if (c.reading) run.putFile("BJT_input_data.txt", parameters);
    run.putFile(c.held, "the user's own\r\n");
    const auto before = run.files();
    HANDLE holder = CreateFileA(run.path(c.held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    wintest::Process check;
    EXPECT_EQ(runIn(check, run.directory(), wintest::programPath(), {"--check"}), 1u) << c.held << check.out;
    EXPECT_EQ(run.run(), 255) << c.held;
    CloseHandle(holder);
    EXPECT_NE(check.out.find(std::string(c.held) + " " + c.checked + "\nA run would stop at its OPEN with \"" + held +
                             "\" (status 255) and write " + c.unwritten + ".\n"),
              std::string::npos)
        << c.held << "\n" << check.out;
    EXPECT_EQ(check.err, "") << c.held;
    EXPECT_EQ(run.err(), SHARING_VIOLATION + "? OPEN(UNIT=" + c.unit + ",...\n") << c.held;
    EXPECT_EQ(run.out(), "") << c.held;
    EXPECT_EQ(run.files(), before) << c.held;
  }
}

// A viewer that keeps the older notes open (letting readers and writers
// in, but no rename over them) stops a first run where the notes take their
// name: the table, which took its name first, is put back, nothing new is
// left, and the report names the notes' unit.
TEST(WholeFiles, AFirstRunStoppedAtTheNotesPutsTheTableBack) {
  ProgramRun run;
  const std::map<std::string, std::string> older = {{"ReadMe2Use.txt", "older notes\r\n"},
                                                    {"BJT_Transistor_vi.csv", "an older table\r\n"}};
  for (const auto& [name, bytes] : older) run.putFile(name, bytes);
  HANDLE viewer = CreateFileA(run.path("ReadMe2Use.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(run.run(), 255);
  CloseHandle(viewer);
  EXPECT_EQ(run.err(), SHARING_VIOLATION + "? CLOSE(UNIT=12,...\n");
  EXPECT_EQ(run.out(), "");
  EXPECT_EQ(run.files(), older);
}

// A run ended outright (TerminateProcess, as the Task Manager ends it)
// while it writes its table leaves the older table whole and its hidden
// file; the next run there removes that file, whose process no longer runs.
TEST(WholeFiles, AKilledRunLeavesTheOlderTableAndTheNextRemovesItsHiddenFile) {
  std::vector<std::string> fields = defaultFields();
  fields[6] = "0.00005";
  Directory directory;
  wintest::putFileBytes(directory / "BJT_input_data.txt", parameterFile(fields));
  wintest::putFileBytes(directory / "BJT_Transistor_vi.csv", "an older table\r\n");
  wintest::Process killed;
  killed.program = wintest::programPath();
  killed.directory = directory.path;
  ASSERT_TRUE(killed.start());
  while (wintest::filesIn(directory.path).size() < 3 && !killed.ended()) {
  }
  ASSERT_TRUE(killed.suspend()) << "the run ended before its hidden file was seen";
  ASSERT_FALSE(killed.ended()) << "the run ended before its hidden file was seen";
  killed.kill();
  const auto left = wintest::filesIn(directory.path);
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left.at("BJT_Transistor_vi.csv"), "an older table\r\n");

  wintest::putFileBytes(directory / "BJT_input_data.txt", joined(defaultParameterRecords()));
  wintest::Process next;
  EXPECT_EQ(runIn(next, directory.path, wintest::programPath()), 0u) << next.err;
  EXPECT_EQ(wintest::filesIn(directory.path),
            (std::map<std::string, std::string>{{"BJT_input_data.txt", joined(defaultParameterRecords())},
                                                {"BJT_Transistor_vi.csv", golden("table_default.csv")}}));
}

// --- What cannot be written ---

// A directory where a file should be: the parameter file is there for the
// probe, then refused at its OPEN, as on POSIX; the same for the table.
TEST(Failure, ADirectoryWhereAFileShouldBeIsAccessDenied) {
  {
    ProgramRun run;
    CreateDirectoryA(run.path("BJT_input_data.txt").c_str(), nullptr);
    EXPECT_EQ(run.run(), 255);
    EXPECT_EQ(run.err(), ACCESS_DENIED + "? OPEN(UNIT=13,...\n");
    EXPECT_EQ(run.out(), "");
    EXPECT_TRUE(run.files().empty());
  }
  {
    ProgramRun run;
    const std::string parameters = joined(defaultParameterRecords());
    run.putFile("BJT_input_data.txt", parameters);
    CreateDirectoryA(run.path("BJT_Transistor_vi.csv").c_str(), nullptr);
    EXPECT_EQ(run.run(), 255);
    EXPECT_EQ(run.err(), ACCESS_DENIED + "? OPEN(UNIT=11,...\n");
    EXPECT_EQ(run.file("BJT_input_data.txt"), parameters);
  }
}

TEST(Failure, AReadOnlyFileIsAccessDenied) {
  Directory scratch;
  if (!readOnlyHolds(scratch.path)) {
    GTEST_SKIP() << "FILE_ATTRIBUTE_READONLY does not stop a writer here (Wine run as root maps it to "
                    "permission bits, which root passes); on Windows it does";
  }
  const std::string parameters = joined(defaultParameterRecords());
  for (const char* readOnly : {"BJT_input_data.txt", "BJT_Transistor_vi.csv"}) {
    ProgramRun run;
    run.putFile("BJT_input_data.txt", parameters);
    run.putFile("BJT_Transistor_vi.csv", "kept\r\n");
    SetFileAttributesA(run.path(readOnly).c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(run.run(), 255) << readOnly;
    const std::string unit = std::string(readOnly) == "BJT_input_data.txt" ? "13" : "11";
    EXPECT_EQ(run.err(), ACCESS_DENIED + "? OPEN(UNIT=" + unit + ",...\n") << readOnly;
    EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), "kept\r\n") << readOnly;
    EXPECT_EQ(run.file("BJT_input_data.txt"), parameters) << readOnly;
  }
}

// The table is never written over the parameter file, whatever name reaches
// it: a hard link, which Windows has on every NTFS volume.
TEST(Failure, ATableHardLinkedToTheParameterFileIsRefused) {
  ProgramRun run;
  const std::string parameters = joined(defaultParameterRecords());
  run.putFile("BJT_input_data.txt", parameters);
  ASSERT_TRUE(CreateHardLinkA(run.path("BJT_Transistor_vi.csv").c_str(), run.path("BJT_input_data.txt").c_str(),
                              nullptr));
  EXPECT_EQ(run.run(), 255);
  EXPECT_EQ(run.err(),
            "? Table refused:\r\n"
            "? BJT_Transistor_vi.csv is the parameter file BJT_input_data.txt under another name: the table would "
            "replace it.\r\n"
            "? No curve table was written.\r\n");
  EXPECT_EQ(run.file("BJT_input_data.txt"), parameters);
}

// The plotter: a missing directory and a missing table, in its words for
// the system's codes.
TEST(Failure, ThePlotterNamesAMissingDirectoryAndAMissingTable) {
  Directory directory;
  wintest::Process make;
  ASSERT_EQ(runIn(make, directory.path, wintest::programPath()), 0u);
  wintest::Process missingDirectory;
  EXPECT_EQ(runIn(missingDirectory, directory.path, wintest::plotPath(),
                  {"BJT_Transistor_vi.csv", "missing\\picture.svg"}),
            1u);
  EXPECT_NE(missingDirectory.err.find("missing\\picture.svg"), std::string::npos) << missingDirectory.err;
  wintest::Process missingTable;
  EXPECT_EQ(runIn(missingTable, directory.path, wintest::plotPath(), {"no-table.csv"}), 1u);
  EXPECT_NE(missingTable.err.find("no-table.csv"), std::string::npos) << missingTable.err;
  EXPECT_EQ(wintest::filesIn(directory.path).size(), 3u);
}

// --- A full disk: a small file system that the test set-up mounted ---

class SmallDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* mounted = std::getenv("BJT_SMALL_DISK");
    ULARGE_INTEGER free{}, total{};
    if (mounted == nullptr || !GetDiskFreeSpaceExA(mounted, &free, &total, nullptr) || total.QuadPart > (1u << 20)) {
      GTEST_SKIP() << "no small file system at BJT_SMALL_DISK (the set-up mounts one under Wine as root); the "
                      "platform fake covers this path";
    }
    disk = mounted;
    directory = disk + "\\run";
    wintest::removeTree(directory);
    ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr));
  }
  void TearDown() override {
    if (directory.empty()) return;
    wintest::removeTree(directory);
    DeleteFileA((disk + "\\.filler").c_str());
  }
  // Fills the disk to all but `room` bytes (whole pages) with a file of its
  // own, beside the run's directory.
  void fill(std::size_t room) {
    const std::string kept = disk + "\\.room";
    if (room > 0) wintest::putFileBytes(kept, std::string(room, 'r'));
    HANDLE filler = CreateFileA((disk + "\\.filler").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const std::string chunk(4096, 'f');
    DWORD put = 0;
    while (WriteFile(filler, chunk.data(), static_cast<DWORD>(chunk.size()), &put, nullptr) && put == chunk.size()) {
    }
    CloseHandle(filler);
    DeleteFileA(kept.c_str());
  }
  std::string disk;
  std::string directory;
};

// The parameter file, the notes and the table belong together: a first run
// whose notes no longer fit leaves none of them, and the next run, with
// room, writes all three.
TEST_F(SmallDisk, AFirstRunThatFailsLeavesNothingAndTheNextWritesAllThree) {
  ProgramRun run(directory);
  fill(4096);  // the parameter file fits, the notes do not
  EXPECT_EQ(run.run(), 255);
  EXPECT_EQ(run.err(), DISK_FULL + "? CLOSE(UNIT=12,...\n");
  EXPECT_EQ(run.out(), "");
  EXPECT_EQ(run.files(), (std::map<std::string, std::string>{}));
  DeleteFileA((disk + "\\.filler").c_str());
  EXPECT_EQ(run.run(), 0) << run.err();
  EXPECT_EQ(run.file("BJT_input_data.txt"), joined(defaultParameterRecords()));
  EXPECT_EQ(run.file("ReadMe2Use.txt"), joined(usageNoteRecords()));
  EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), golden("table_default.csv"));
}

// A table rewritten over an older, longer one stays the older one, whole,
// when the disk fills half-way: no new head on an old tail, nothing hidden left.
TEST_F(SmallDisk, ARewrittenTableStaysWholeWhenTheDiskFills) {
  std::vector<std::string> fields = defaultFields();
  fields[6] = "0.02";  // about 960 rows: some 36000 bytes, at least 24000
  const std::string parameters = parameterFile(fields);
  const std::string older(20000, 'x');
  ProgramRun run(directory);
  run.putFile("BJT_input_data.txt", parameters);
  run.putFile("BJT_Transistor_vi.csv", older);
  fill(7 * 4096);  // the fourth buffer load no longer fits
  EXPECT_EQ(run.run(), 255);
  EXPECT_EQ(run.err(), DISK_FULL + "? WRITE(UNIT=11,...\n");
  EXPECT_EQ(run.files(), (std::map<std::string, std::string>{{"BJT_input_data.txt", parameters},
                                                             {"BJT_Transistor_vi.csv", older}}));
}

// A table that cannot fit even at its smallest is refused before it is
// opened; the older table's bytes are no room, as the new one is written
// beside it.
TEST_F(SmallDisk, ATableLargerAtItsSmallestThanTheRoomIsRefused) {
  std::vector<std::string> fields = defaultFields();
  fields[6] = "0.01";  // about 1900 rows, at least 47000 bytes
  const std::string parameters = parameterFile(fields);
  ProgramRun run(directory);
  run.putFile("BJT_input_data.txt", parameters);
  run.putFile("BJT_Transistor_vi.csv", "an older table\r\n");
  fill(8192);
  EXPECT_EQ(run.run(), 255);
  EXPECT_EQ(run.err(),
            "? Parameter refused:\r\n"
            "? V_CEMax = 20.0000000000000 with V_CEDelta = 1.000000000000000E-002 and NIBase = 6 "
            "(from BJT_input_data.txt) make a table of at least 47814 bytes, more than the 8192 bytes its "
            "file system has room for.\r\n"
            "? No curve table was written.\r\n");
  EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), "an older table\r\n");
  EXPECT_EQ(run.file("BJT_input_data.txt"), parameters);
}

}  // namespace
}  // namespace e2e
