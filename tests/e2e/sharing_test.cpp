// A file another run holds is refused to a run, which ends in one report;
// never two successes with one table between them (two_runs_test.cpp).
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

#include "tests/support/expected_files.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

const std::string SHARING_VIOLATION =
    "? System Error:\r\n? The process cannot access the file because it is being used by another process.\r\n";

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

}  // namespace
}  // namespace e2e
