// FIFOs, devices and wide tab stops in place of ordinary files: the program
// behaves as the standard tools do with them, and ends, with a table or a
// report, never with a hang or a status 0 that lost data.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/expected_files.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr double SECONDS = 20;  // far beyond any run here; a hang ends as TIMED_OUT

// Opens the FIFO at `path` for writing once the program reads it, writes
// `bytes` and closes it. Never waits longer than SECONDS for the reader.
void feedFifo(const std::string& path, const std::string& bytes) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(SECONDS);
  int fd;
  while ((fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (fd < 0) return;
  ::fcntl(fd, F_SETFL, 0);
  (void)!::write(fd, bytes.data(), bytes.size());
  ::close(fd);
}

// Reads the FIFO at `path` to its end; `leaveAtOnce` closes it unread.
std::string drainFifo(const std::string& path, bool leaveAtOnce = false) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  std::string got;
  char bytes[4096];
  if (!leaveAtOnce) {
    for (ssize_t n; (n = ::read(fd, bytes, sizeof bytes)) > 0;) got.append(bytes, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return got;
}

TEST(Fifo, AParameterFifoIsReadUntilItsWriterCloses) {
  const std::string parameters = joined(defaultParameterRecords());
  const struct {
    std::string sent;
    int status;
    std::string err;
  } cases[] = {
      {parameters, 0, ""},
      // Fewer records than the READ needs: the end of the file, reported.
      {parameters.substr(0, parameters.find("\r\n", 200) + 2), 255,
       "? MERIDEX Runtime Error:\r\n? Attempt to read past end of file\r\n? READ(UNIT=13,...\n"},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    ASSERT_EQ(::mkfifo(run.path("BJT_input_data.txt").c_str(), 0644), 0);
    run.start();
    feedFifo(run.path("BJT_input_data.txt"), c.sent);
    EXPECT_EQ(run.wait(SECONDS), c.status);
    EXPECT_EQ(run.err(), c.err);
    if (c.status == 0) {
      EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), golden("table_default.csv"));
    }
    EXPECT_EQ(fs::status(run.path("BJT_input_data.txt")).type(), fs::file_type::fifo);  // left as it was
  }
}

TEST(Fifo, ATableFifoWaitsForItsReaderAndStreamsToIt) {
  ProgramRun run;
  run.putFile("BJT_input_data.txt", joined(defaultParameterRecords()));
  ASSERT_EQ(::mkfifo(run.path("BJT_Transistor_vi.csv").c_str(), 0644), 0);
  run.start();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_FALSE(run.ended()) << "the run did not wait for a reader of its table";
  EXPECT_EQ(drainFifo(run.path("BJT_Transistor_vi.csv")), golden("table_default.csv"));
  EXPECT_EQ(run.wait(SECONDS), 0);
  EXPECT_EQ(run.out(), joined(defaultConsoleRecords()));
}

TEST(Fifo, ATableFifoWhoseReaderLeavesIsABrokenPipe) {
  ProgramRun run;
  std::vector<std::string> fields = defaultFields();
  fields[6] = "0.01";  // about 2000 rows: more than a pipe holds
  run.putFile("BJT_input_data.txt", parameterFile(fields));
  ASSERT_EQ(::mkfifo(run.path("BJT_Transistor_vi.csv").c_str(), 0644), 0);
  run.start();
  drainFifo(run.path("BJT_Transistor_vi.csv"), true);
  EXPECT_EQ(run.wait(SECONDS), 255);
  EXPECT_EQ(run.err(), "? System Error:\r\n? Broken pipe.\r\n? WRITE(UNIT=11,...\n");
  EXPECT_EQ(run.out(), "");
}

// A device that never ends a line: the record grows to its bound and the
// run ends in a report, within seconds and without taking all memory.
TEST(Devices, AnEndlessParameterFileEndsAtTheRecordLimit) {
  ProgramRun run;
  fs::create_symlink("/dev/zero", run.path("BJT_input_data.txt"));
  run.start();
  EXPECT_EQ(run.wait(SECONDS), 255);
  EXPECT_EQ(run.err(), "? MERIDEX Runtime Error:\r\n? Buffer allocation failed\r\n? READ(UNIT=13,...\n");
  EXPECT_EQ(run.out(), "");
  EXPECT_FALSE(run.hasFile("BJT_Transistor_vi.csv"));
}

// Tabs at the widest stop TABSIZE offers, in the title and behind the
// values: nothing of their blanks is held, and the values are read as ever.
TEST(Tabs, TheWidestTabStopCostsNothingAndChangesNoValue) {
  ProgramRun run;
  run.setEnv("TABSIZE", "2147483647");
  std::string parameters = joined(defaultParameterRecords());
  parameters.insert(parameters.find("\r\n"), "\t\t\t");
  const std::size_t beta = parameters.find(",beta");
  parameters.insert(beta + 5, "\t\t\t");
  run.putFile("BJT_input_data.txt", parameters);
  run.start();
  EXPECT_EQ(run.wait(SECONDS), 0);
  EXPECT_EQ(run.err(), "");
  EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), golden("table_default.csv"));
}

}  // namespace
}  // namespace e2e
