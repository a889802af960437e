// Platform failures as a user meets them: each ends in one report and status 255.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/e2e/expected_files.h"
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

// A small file system of its own, full from the start but for `room` bytes.
class SmallFileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::mount("tmpfs", run.directory().c_str(), "tmpfs", 0, "size=16k") != 0) {
      GTEST_SKIP() << "cannot mount a small file system here; the platform fake covers this path";
    }
    mounted = true;
  }
  void TearDown() override {
    if (mounted) ::umount(run.directory().c_str());
  }
  // Fills the file system to its last byte with a file of its own.
  void fill() {
    std::string chunk(4096, 'f');
    FILE* filler = std::fopen(run.path(".filler").c_str(), "wb");
    while (std::fwrite(chunk.data(), 1, chunk.size(), filler) == chunk.size()) {
    }
    std::fclose(filler);
  }
  ProgramRun run;
  bool mounted = false;
};

TEST_F(SmallFileSystem, TableThatNoLongerFitsFailsAtItsClose) {
  const std::string parameters = joined(defaultParameterRecords());
  run.putFile("BJT_input_data.txt", parameters);
  fill();
  EXPECT_EQ(run.run(), 255);
  EXPECT_EQ(run.err(), DISK_FULL + "? CLOSE(UNIT=11,...\n");  // the whole table sat in one buffer
  EXPECT_EQ(run.out(), "");
  EXPECT_EQ(run.file("BJT_input_data.txt"), parameters);
}

TEST_F(SmallFileSystem, LongTableFailsAtAFullBufferDuringItsWrite) {
  std::vector<std::string> fields = defaultFields();
  fields[6] = "0.01";  // about 2000 rows, several buffers
  const std::string parameters = parameterFile(fields);
  run.putFile("BJT_input_data.txt", parameters);
  fill();
  EXPECT_EQ(run.run(), 255);
  EXPECT_EQ(run.err(), DISK_FULL + "? WRITE(UNIT=11,...\n");
  EXPECT_EQ(run.file("BJT_input_data.txt"), parameters);
}

}  // namespace
}  // namespace e2e
