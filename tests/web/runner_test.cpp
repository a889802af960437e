// The runner the end-to-end tests use here: what a test gives a run reaches the page's program byte for byte.
#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

// Text beyond ASCII (UTF-8 here) in an argument and in the environment
// reaches the program as it is, which shows both as typed (a character of
// UTF-8 is no foreign byte).
TEST(WebRunner, ArgumentsAndEnvironmentKeepTheirBytes) {
  ProgramRun place;
  ChildRun child{.program = BJT_VI_PATH, .arguments = {"Kennlinie-\xc2\xb5" "A"}, .directory = place.directory()};
  EXPECT_EQ(child.run(), 2);
  EXPECT_EQ(child.err, "bjt_vi takes no arguments (got 'Kennlinie-\xc2\xb5" "A'); see 'bjt_vi --help'.\n");

  place.setEnv("ZEPHRA_RT_FLAGS", "-\xc2\xb5");
  EXPECT_EQ(place.run(), 0);
  EXPECT_EQ(place.err(), "Warning: unknown runtime option -\xc2\xb5\n");
}

}  // namespace
}  // namespace e2e
