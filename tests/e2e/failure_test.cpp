// Platform failures as a user meets them: each ends in one report and status 255.
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/expected_files.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string DISK_FULL = "? System Error:\r\n? There is not enough space on the disk.\r\n";
const std::string ACCESS_DENIED = "? System Error:\r\n? Access Denied.\r\n";

// Runs as an ordinary user, so that file permissions hold also when the tests
// run as root: root is switched to "nobody" and the directory opened to it.
void asOrdinaryUser(ProgramRun& run) {
  if (::geteuid() != 0) return;
  ::chmod(run.directory().c_str(), 0777);
  run.runAs(65534, 65534);
}

TEST(Failure, TableOnAFullDeviceFailsAtItsFirstWrite) {
  ProgramRun run;
  const std::string parameters = joined(defaultParameterRecords());
  run.putFile("BJT_input_data.txt", parameters);
  fs::create_symlink("/dev/full", run.path("BJT_Transistor_vi.csv"));
  EXPECT_EQ(run.run(), 255);
  EXPECT_EQ(run.err(), DISK_FULL + "? WRITE(UNIT=11,...\n");
  EXPECT_EQ(run.out(), "");
  EXPECT_EQ(run.file("BJT_input_data.txt"), parameters);
}

TEST(Failure, StandardOutputThatCannotBeWrittenNamesUnitStar) {
  ProgramRun run;
  run.stdoutTo("/dev/full");
  EXPECT_EQ(run.run(), 255);
  EXPECT_EQ(run.err(), DISK_FULL + "? WRITE(UNIT=*,...\n");
  // Every file was complete before the console line was tried.
  EXPECT_EQ(run.file("BJT_input_data.txt"), joined(defaultParameterRecords()));
  EXPECT_EQ(run.file("ReadMe2Use.txt"), joined(usageNoteRecords()));
  EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), golden("table_default.csv"));
}

// Past the file size limit (ulimit -f) the write fails and is reported; it
// does not end the run by a signal. The parameter file never takes its name
// half-written, so the next run starts afresh instead of failing to read it.
TEST(Failure, AFirstRunPastTheFileSizeLimitLeavesNoParameterFile) {
  ProgramRun run;
  run.limitFileSize(100);
  EXPECT_EQ(run.run(), 255);
  EXPECT_EQ(run.err(), "? System Error:\r\n? File too large.\r\n? CLOSE(UNIT=13,...\n");
  EXPECT_EQ(run.out(), "");
  EXPECT_TRUE(run.files().empty());  // no temporary left either

  ProgramRun next(run.directory());
  EXPECT_EQ(next.run(), 0);
  EXPECT_EQ(next.err(), "");
  EXPECT_EQ(next.file("BJT_input_data.txt"), joined(defaultParameterRecords()));
}

// A reader that has gone is a failed write, reported, not SIGPIPE; every
// file was complete before the console line was tried.
TEST(Failure, StandardOutputWithoutAReaderIsAWriteError) {
  ProgramRun run;
  run.stdoutToBrokenPipe();
  EXPECT_EQ(run.run(), 255);
  EXPECT_EQ(run.err(), "? System Error:\r\n? Broken pipe.\r\n? WRITE(UNIT=*,...\n");
  EXPECT_EQ(run.file("BJT_input_data.txt"), joined(defaultParameterRecords()));
  EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), golden("table_default.csv"));
}

TEST(Failure, ReadOnlyParameterFileCannotBeOpened) {
  ProgramRun run;
  const std::string parameters = joined(defaultParameterRecords());
  run.putFile("BJT_input_data.txt", parameters);
  ::chmod(run.path("BJT_input_data.txt").c_str(), 0444);
  asOrdinaryUser(run);
  EXPECT_EQ(run.run(), 255);
  EXPECT_EQ(run.err(), ACCESS_DENIED + "? OPEN(UNIT=13,...\n");
  EXPECT_EQ(run.out(), "");
  EXPECT_EQ(run.file("BJT_input_data.txt"), parameters);
  EXPECT_FALSE(run.hasFile("BJT_Transistor_vi.csv"));
}

TEST(Failure, ReadOnlyDirectoryRefusesTheNewParameterFile) {
  ProgramRun run;
  asOrdinaryUser(run);
  ::chmod(run.directory().c_str(), 0555);
  EXPECT_EQ(run.run(), 255);
  EXPECT_EQ(run.err(), ACCESS_DENIED + "? OPEN(UNIT=13,...\n");
  EXPECT_EQ(run.out(), "");
  EXPECT_TRUE(run.files().empty());
}

// A file that is there but does not open for reading is never taken for a
// missing one: the run's OPEN fails with the reason, and nothing is written
// over the user's file (a first run's defaults, notes and table least of
// all). Write-only as its owner, no rights at all, a link that leads to
// itself: the parameter file, the notes of a first run and the table.
TEST(Failure, AFileThatIsThereButWillNotOpenIsNeverTakenForAMissingOne) {
  const std::string parameters = joined(defaultParameterRecords());
  const std::string LOOP = "? System Error:\r\n? Too many levels of symbolic links.\r\n";
  const struct {
    const char* name;
    mode_t mode;
    bool link;     // a link to itself instead of a file of that mode
    bool reading;  // a parameter file is put there (a link to itself is one too)
    std::string err;
  } cases[] = {
      {"BJT_input_data.txt", 0200, false, true, ACCESS_DENIED + "? OPEN(UNIT=13,...\n"},
      {"BJT_input_data.txt", 0000, false, true, ACCESS_DENIED + "? OPEN(UNIT=13,...\n"},
      {"BJT_input_data.txt", 0, true, false, LOOP + "? OPEN(UNIT=13,...\n"},
      {"ReadMe2Use.txt", 0200, false, false, ACCESS_DENIED + "? OPEN(UNIT=12,...\n"},
      {"BJT_Transistor_vi.csv", 0200, false, true, ACCESS_DENIED + "? OPEN(UNIT=11,...\n"},
      {"BJT_Transistor_vi.csv", 0, true, true, LOOP + "? OPEN(UNIT=11,...\n"},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    if (c.reading) run.putFile("BJT_input_data.txt", parameters);
    if (c.link) {
      fs::create_symlink(c.name, run.path(c.name));
    } else {
      run.putFile(c.name, "the user's own\r\n");
      ::chmod(run.path(c.name).c_str(), c.mode);
      asOrdinaryUser(run);
      // Each file the user's own, as after `chown -R nobody .`.
      for (const auto& [name, bytes] : run.files()) {
        if (::geteuid() == 0) {
          ASSERT_EQ(::chown(run.path(name).c_str(), 65534, 65534), 0);
        }
      }
    }
    EXPECT_EQ(run.run(), 255) << c.name << " " << c.mode;
    EXPECT_EQ(run.err(), c.err) << c.name << " " << c.mode;
    EXPECT_EQ(run.out(), "");
    std::map<std::string, std::string> expected;
    if (c.reading) expected["BJT_input_data.txt"] = parameters;
    if (!c.link) {
      ::chmod(run.path(c.name).c_str(), 0600);
      expected[c.name] = "the user's own\r\n";
    }
    EXPECT_EQ(run.files(), expected) << c.name << " " << c.mode;
  }
}

// Memory that runs out, anywhere, ends in the report of "Buffer allocation
// failed": the address space is cut from below what the program needs to
// start up to where a table of 32767 curves gets its arrays. The table is
// kept small by a file size limit (a write past it fails; the signal it
// would send is ignored). Below the first limit the program starts at, its
// start fails outside it: the dynamic loader exits 127, or, for a static
// program, the kernel ends the exec with SIGSEGV. Once one run has started,
// each must.
TEST(Failure, MemoryThatRunsOutEndsInTheAllocationReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve far more address space than the limit leaves";
#else
  std::vector<std::string> fields = defaultFields();
  fields[5] = "32766";
  const std::string parameters = parameterFile(fields);
  const std::string ALLOCATION_FAILED = "? MERIDEX Runtime Error:\r\n? Buffer allocation failed\r\n";
  const std::string FILE_TOO_LARGE = "? System Error:\r\n? File too large.\r\n? WRITE(UNIT=11,...\n";
  int reports = 0;
  bool started = false;
  for (unsigned long long kilobytes = 512; kilobytes <= 12288; kilobytes += 64) {
    ProgramRun run;
    run.putFile("BJT_input_data.txt", parameters);
    run.limit(RLIMIT_AS, kilobytes << 10);
    run.limit(RLIMIT_FSIZE, 1 << 20);
    run.ignoreSignal(SIGXFSZ);
    const int status = run.run();
    if (!started && (status == 127 || (status == 128 + SIGSEGV && run.err().empty()))) continue;
    started = true;
    ASSERT_EQ(status, 255) << kilobytes << " KB: " << run.err();
    if (run.err().rfind(ALLOCATION_FAILED, 0) == 0) {
      ++reports;
      const std::string rest = run.err().substr(ALLOCATION_FAILED.size());
      // The statement it met, if any: "? INQUIRE(UNIT=,..." at the very start.
      const bool unitLine = rest.rfind("? ", 0) == 0 && rest.find("(UNIT=") != std::string::npos &&
                            rest.find(",...\n") == rest.size() - 5;
      EXPECT_TRUE(rest.empty() || unitLine) << kilobytes << " KB: " << rest;
    } else {
      EXPECT_EQ(run.err(), FILE_TOO_LARGE) << kilobytes << " KB";
    }
    EXPECT_EQ(run.file("BJT_input_data.txt"), parameters);
  }
  EXPECT_GT(reports, 0) << "no limit met the allocations";
#endif
}

// A small file system of its own, full from the start but for `room` bytes.
class SmallFileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::mount("tmpfs", run.directory().c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "cannot mount a small file system here; the platform fake covers this path";
    }
    mounted = true;
  }
  void TearDown() override {
    if (mounted) ::umount(run.directory().c_str());
  }
  // Fills the file system with a file of its own to all but `room` bytes
  // (whole pages of the file system).
  void fill(std::size_t room = 0) {
    const std::string kept = run.path(".room");
    if (room > 0) {
      FILE* keeper = std::fopen(kept.c_str(), "wb");
      const std::string bytes(room, 'r');
      std::fwrite(bytes.data(), 1, bytes.size(), keeper);
      std::fclose(keeper);
    }
    std::string chunk(4096, 'f');
    FILE* filler = std::fopen(run.path(".filler").c_str(), "wb");
    while (std::fwrite(chunk.data(), 1, chunk.size(), filler) == chunk.size()) {
    }
    std::fclose(filler);
    std::remove(kept.c_str());
  }
  ProgramRun run;
  bool mounted = false;
};

// The table's smallest size fits the room left, the table itself does not.
TEST_F(SmallFileSystem, TableThatNoLongerFitsFailsAtItsClose) {
  std::vector<std::string> fields = defaultFields();
  fields[5] = "20";  // 4288 bytes, at least 2521
  const std::string parameters = parameterFile(fields);
  run.putFile("BJT_input_data.txt", parameters);
  fill(4096);
  EXPECT_EQ(run.run(), 255);
  EXPECT_EQ(run.err(), DISK_FULL + "? CLOSE(UNIT=11,...\n");  // the whole table sat in one buffer
  EXPECT_EQ(run.out(), "");
  EXPECT_EQ(run.file("BJT_input_data.txt"), parameters);
}

TEST_F(SmallFileSystem, LongTableFailsAtAFullBufferDuringItsWrite) {
  std::vector<std::string> fields = defaultFields();
  fields[6] = "0.02";  // about 960 rows: some 36000 bytes, at least 24000
  const std::string parameters = parameterFile(fields);
  run.putFile("BJT_input_data.txt", parameters);
  fill(7 * 4096);  // the fourth buffer load no longer fits
  EXPECT_EQ(run.run(), 255);
  EXPECT_EQ(run.err(), DISK_FULL + "? WRITE(UNIT=11,...\n");
  EXPECT_EQ(run.file("BJT_input_data.txt"), parameters);
}

// A first run whose table is refused for lack of room leaves no new file:
// the parameter file and the notes it wrote first never take their names.
TEST_F(SmallFileSystem, AFirstRunRefusedForRoomLeavesNoNewFile) {
  fill(8192);  // the parameter file and the notes take it, and none is left for the table
  EXPECT_EQ(run.run(), 255);
  EXPECT_EQ(run.err().rfind("? Parameter refused:\r\n", 0), 0u) << run.err();
  EXPECT_EQ(run.out(), "");
  std::map<std::string, std::string> left = run.files();
  left.erase(".filler");
  EXPECT_EQ(left, (std::map<std::string, std::string>{}));
}

// A table that cannot fit even at its smallest is refused before it is
// opened; the older table's own bytes are no room, since the new one is
// written beside it.
TEST_F(SmallFileSystem, TableLargerAtItsSmallestThanTheRoomIsRefused) {
  std::vector<std::string> fields = defaultFields();
  fields[6] = "0.01";  // about 1900 rows, at least 47000 bytes
  const std::string parameters = parameterFile(fields);
  run.putFile("BJT_input_data.txt", parameters);
  run.putFile("BJT_Transistor_vi.csv", "an older table\r\n");
  fill(8192);
  EXPECT_EQ(run.run(), 255);
  // The room is the file system's free pages.
  const std::string refusal =
      "? Parameter refused:\r\n"
      "? V_CEMax = 20.0000000000000 with V_CEDelta = 1.000000000000000E-002 and NIBase = 6 "
      "(from BJT_input_data.txt) make a table of at least 47814 bytes, more than the 8192 bytes its "
      "file system has room for.\r\n"
      "? No curve table was written.\r\n";
  EXPECT_EQ(run.err(), refusal);
  EXPECT_EQ(run.out(), "");
  EXPECT_EQ(run.file("BJT_input_data.txt"), parameters);
  EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), "an older table\r\n");

  // The same table with a coarser grid fits, and is written.
  fields[6] = "0.1";
  run.putFile("BJT_input_data.txt", parameterFile(fields));
  EXPECT_EQ(run.run(), 0) << run.err();
}

}  // namespace
}  // namespace e2e
