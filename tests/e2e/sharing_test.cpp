// Two runs in one directory: a file one run holds is refused to the other,
// which ends in one report; never two successes with one table between them.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/e2e/expected_files.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

const std::string SHARING_VIOLATION =
    "? System Error:\r\n? The process cannot access the file because it is being used by another process.\r\n";

// Whether process `pid` holds a lock on the file at `path`, as /proc/locks
// tells: looking there takes no lock that could disturb the run.
bool holdsLock(int pid, const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  std::ifstream locks("/proc/locks");
  std::string line;
  std::string inode = ":";
  inode += std::to_string(info.st_ino);
  inode += ' ';
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, holder, device;
    fields >> number >> kind >> mode >> access >> holder >> device;
    if (holder == std::to_string(pid) && (device + " ").find(inode) != std::string::npos) return true;
  }
  return false;
}

// A parameter file that is held (here by the test, as a run that reads it
// holds it) exists for the probe: the run neither takes it for missing and
// writes the defaults over it, nor reads it, but is refused at its OPEN.
TEST(Sharing, AParameterFileHeldByAnotherRunIsRefusedNotReplaced) {
  ProgramRun run;
  std::vector<std::string> fields = defaultFields();
  fields[0] = "123.0";
  const std::string parameters = parameterFile(fields);
  run.putFile("BJT_input_data.txt", parameters);
  const int held = ::open(run.path("BJT_input_data.txt").c_str(), O_RDWR);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  EXPECT_EQ(run.run(), 255);
  ::close(held);
  EXPECT_EQ(run.err(), SHARING_VIOLATION + "? OPEN(UNIT=13,...\n");
  EXPECT_EQ(run.out(), "");
  EXPECT_EQ(run.file("BJT_input_data.txt"), parameters);
  EXPECT_EQ(run.files().size(), 1u);
}

// The first run is stopped while it writes the table; the second, started
// then, is refused the table and ends in its report. The first goes on and
// writes the table whole, as a run alone writes it.
// Repeated on purpose: the same two runs on Windows in
// tests/windows/windows_e2e_test.cpp.
TEST(Sharing, TwoRunsAtOnceNeverWriteOneTableTogether) {
  std::vector<std::string> fields = defaultFields();
  fields[6] = "0.00005";  // 400000 rows: the table stays open a while, also in a Release build
  const std::string parameters = parameterFile(fields);
  ProgramRun alone;
  alone.putFile("BJT_input_data.txt", parameters);
  ASSERT_EQ(alone.run(), 0);
  const std::string table = alone.file("BJT_Transistor_vi.csv");

  ProgramRun first;
  first.putFile("BJT_input_data.txt", parameters);
  first.putFile("BJT_Transistor_vi.csv", "an older table\r\n");  // rewritten in place, under the hold
  const std::string tablePath = first.path("BJT_Transistor_vi.csv");
  first.start();
  bool caught = false;
  while (!caught && !first.ended()) {
    if (holdsLock(first.pid(), tablePath)) {
      ::kill(first.pid(), SIGSTOP);
      // Still held once stopped: the run is inside its table.
      caught = holdsLock(first.pid(), tablePath);
      if (!caught) ::kill(first.pid(), SIGCONT);
    }
    if (!caught) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_TRUE(caught) << "the first run ended before it was seen holding its table";

  ProgramRun second(first.directory());
  EXPECT_EQ(second.run(), 255);
  EXPECT_EQ(second.err(), SHARING_VIOLATION + "? OPEN(UNIT=11,...\n");
  EXPECT_EQ(second.out(), "");

  ::kill(first.pid(), SIGCONT);
  EXPECT_EQ(first.wait(), 0);
  EXPECT_EQ(first.err(), "");
  EXPECT_TRUE(first.file("BJT_Transistor_vi.csv") == table) << "the table is not the one a run alone writes";
  EXPECT_EQ(first.file("BJT_input_data.txt"), parameters);
}

}  // namespace
}  // namespace e2e
