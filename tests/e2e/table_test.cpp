// The curve table under user parameters: many curves, a knee above the grid, and refusals.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/e2e/expected_files.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

// The default fields with field `index` replaced.
std::vector<std::string> fieldsWith(std::size_t index, const std::string& text) {
  std::vector<std::string> fields = defaultFields();
  fields[index] = text;
  return fields;
}

enum Field { BETA, RSAT, EARLY, IC0, IBDELTA, NIBASE, V_CEDELTA, V_CEMAX };

TEST(CurveTable, EveryCurveStaysOnOneRecord) {
  struct {
    const char* count;
    const char* goldenName;
  } const cases[] = {{"20", "table_21_curves.csv"}, {"39", "table_40_curves.csv"}};
  for (const auto& c : cases) {
    ProgramRun run;
    run.putFile("BJT_input_data.txt", parameterFile(fieldsWith(NIBASE, c.count)));
    ASSERT_EQ(run.run(), 0) << run.err();
    EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), golden(c.goldenName)) << c.count;
  }
}

TEST(CurveTable, KneeAboveTheGridMaximumEndsAfterTheKneeRows) {
  ProgramRun run;
  run.putFile("BJT_input_data.txt", parameterFile(fieldsWith(V_CEMAX, "0.5")));
  ASSERT_EQ(run.run(), 0) << run.err();
  EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), golden("table_knee_above_max.csv"));
}

TEST(CurveTable, InfiniteKneeWritesTheKneeRowsAndEnds) {
  ProgramRun run;
  run.putFile("BJT_input_data.txt", parameterFile(fieldsWith(BETA, "1.e400")));  // 1e400 reads as infinity
  ASSERT_EQ(run.run(), 0) << run.err();
  std::string table = run.file("BJT_Transistor_vi.csv");
  // Header, the 0 V row and seven knee rows, the last six at an infinite voltage.
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 9);
  EXPECT_NE(table.find("\r\nINF,"), std::string::npos);
}

// Parameters under which the grid would never end, or more curves than a
// record holds: refused before the table is opened, nothing else touched.
TEST(CurveTable, EndlessGridsAreRefusedAndNoFileIsTouched) {
  struct {
    Field field;
    const char* text;
    const char* named;
  } const cases[] = {
      {V_CEDELTA, "0.", "V_CEDelta = 0.000000000000000"},
      {V_CEDELTA, "-1.", "V_CEDelta = -1.00000000000000"},
      {V_CEDELTA, "NaN", "V_CEDelta = NaN"},
      {V_CEDELTA, "Inf", "V_CEDelta = INF"},
      {V_CEMAX, "NaN", "V_CEMax = NaN"},
      {V_CEMAX, "Inf", "V_CEMax = INF"},
      {V_CEMAX, "1.e17", "V_CEMax = 1.000000000000000E+017 with V_CEDelta = 1.00000000000000"},
      {NIBASE, "32767", "NIBase = 32767"},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    const std::string parameters = parameterFile(fieldsWith(c.field, c.text));
    run.putFile("BJT_input_data.txt", parameters);
    run.putFile("BJT_Transistor_vi.csv", "an older table\r\n");
    EXPECT_EQ(run.run(), 255) << c.text;
    EXPECT_EQ(run.out(), "") << c.text;
    EXPECT_NE(run.err().find(c.named), std::string::npos) << run.err();
    EXPECT_NE(run.err().find("BJT_input_data.txt"), std::string::npos) << run.err();
    EXPECT_NE(run.err().find("No curve table was written."), std::string::npos) << run.err();
    EXPECT_EQ(run.file("BJT_input_data.txt"), parameters);
    EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), "an older table\r\n");
    EXPECT_FALSE(run.hasFile("ReadMe2Use.txt"));
  }
}

}  // namespace
}  // namespace e2e
