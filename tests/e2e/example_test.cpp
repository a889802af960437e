// The example of recio from examples/: its file and its console lines, byte for byte.
#include <gtest/gtest.h>

#include "tests/support/expected_files.h"
#include "tests/support/child_process.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

// Runs the example program in an empty directory and checks its status, its console lines and the
// one file it leaves, whose rows it also reads back itself.
TEST(Example, TemperatureTableWritesReadsBackAndStops) {
  ProgramRun place;
  ChildRun example{.program = TEMPERATURE_TABLE_PATH, .directory = place.directory()};
  ASSERT_EQ(example.run(), 0) << example.err;
  EXPECT_EQ(example.out, joined({"Rows read back unchanged:  8", " Hottest, Fahrenheit:  212.000000000000"}));
  EXPECT_EQ(example.err, "");
  // Each row follows F = C * 9 / 5 + 32: -20 gives -36 + 32 = -4, and -40 gives -40 again.
  const std::string table = joined({
      "Celsius -40 to 100, Fahrenheit",
      "  -40.0,  -40.0",
      "  -20.0,   -4.0",
      "    0.0,   32.0",
      "   20.0,   68.0",
      "   40.0,  104.0",
      "   60.0,  140.0",
      "   80.0,  176.0",
      "  100.0,  212.0",
  });
  EXPECT_EQ(place.files(), (std::map<std::string, std::string>{{"temperatures.txt", table}}));
}

}  // namespace
}  // namespace e2e
