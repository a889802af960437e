// The program as a user runs it, in an empty directory.
#include <gtest/gtest.h>

#include "tests/support/program_run.h"

namespace e2e {
namespace {

TEST(FirstRun, EndsWithStatusZero) {
  ProgramRun run;
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.err(), "");
}

}  // namespace
}  // namespace e2e
