// Two runs in one directory at once, on either system: the second is
// refused the table the first writes, and the first writes it whole.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/expected_files.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

// The first run is stopped while it writes the table; the second, started
// then, is refused the table and ends in its report. The first goes on and
// writes the table whole, as a run alone writes it.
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
  first.putFile("BJT_Transistor_vi.csv", "an older table\r\n");
  first.start();
  bool caught = false;
  while (!caught && !first.ended()) {
    if (first.writing("BJT_Transistor_vi.csv") && first.suspend()) {
      // Still writing once stopped: the run is inside its table.
      caught = first.writing("BJT_Transistor_vi.csv");
      if (!caught) first.resume();
    }
  }
  ASSERT_TRUE(caught) << "the first run ended before it was seen writing its table";

  ProgramRun second(first.directory());
  EXPECT_EQ(second.run(), 255);
  EXPECT_EQ(second.err(),
            "? System Error:\r\n? The process cannot access the file because it is being used by another "
            "process.\r\n? OPEN(UNIT=11,...\n");
  EXPECT_EQ(second.out(), "");

  first.resume();
  EXPECT_EQ(first.wait(), 0);
  EXPECT_EQ(first.err(), "");
  EXPECT_TRUE(first.file("BJT_Transistor_vi.csv") == table) << "the table is not the one a run alone writes";
  EXPECT_EQ(first.file("BJT_input_data.txt"), parameters);
}

}  // namespace
}  // namespace e2e
