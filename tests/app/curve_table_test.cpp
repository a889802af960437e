// The table's refusals on the platform fake: room on the file system and the
// name of the parameter file.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/curve_table.h"
#include "app/parameters.h"
#include "tests/support/in_process_run.h"
#include "tests/support/expected_files.h"

namespace bjt::testing {
namespace {

const std::string PARAMETER_FILE = "BJT_input_data.txt";
const std::string TABLE_FILE = "BJT_Transistor_vi.csv";

enum Field { BETA, RSAT, EARLY, IC0, IBDELTA, NIBASE, V_CEDELTA, V_CEMAX };

struct Case {
  const char* name;
  std::vector<std::pair<Field, const char*>> fields;
  const char* flags = "";
};

// The table's smallest size is a true lower bound: with exactly the room the
// table takes it is written, and with no room at all it is refused.
TEST(CurveTableRoom, TableThatFitsIsNeverRefused) {
  const Case cases[] = {
      {"defaults", {}},
      {"no lead zero", {}, "-noleadzero"},
      {"no curves", {{NIBASE, "-1"}}},
      {"one curve, no lead zero", {{NIBASE, "0"}, {IBDELTA, "0."}}, "-noleadzero"},
      {"many curves", {{NIBASE, "300"}}},
      {"knee above the grid", {{V_CEMAX, "0.5"}}},
      {"asterisks", {{BETA, "1.e9"}}},
      {"fine grid", {{V_CEDELTA, "0.001"}}},
      {"zero currents", {{BETA, "0."}, {IC0, "0."}, {V_CEDELTA, "0.01"}}, "-noleadzero"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> fields = e2e::defaultFields();
    for (const auto& [field, text] : c.fields) fields[field] = text;
    const std::string parameters = e2e::parameterFile(fields);

    std::size_t tableSize = 0;
    for (std::int64_t room : {std::int64_t{-1}, std::int64_t{-2}, std::int64_t{0}}) {
      InProcessRun run;
      run.os.files[PARAMETER_FILE].data = parameters;
      if (*c.flags != '\0') run.os.environment["ZEPHRA_RT_FLAGS"] = c.flags;
      // -1: unknown; -2: exactly the table's size, as the first run found it.
      run.os.freeSpace = room == -2 ? static_cast<std::int64_t>(tableSize) : room;
      const std::int32_t status = run.run();
      if (room == 0) {
        EXPECT_EQ(status, -1) << c.name;
        EXPECT_NE(run.os.standardError.find("bytes its file system has room for"), std::string::npos)
            << c.name << run.os.standardError;
        EXPECT_EQ(run.os.files.count(TABLE_FILE), 0u) << c.name;
      } else {
        ASSERT_EQ(status, 0) << c.name << ' ' << room << run.os.standardError;
        tableSize = run.os.files[TABLE_FILE].data.size();
      }
    }
  }
}

// An older table is no room for the new one: that is written beside it, and
// the old one stays whole.
TEST(CurveTableRoom, OlderTableIsNoRoomForItsReplacement) {
  InProcessRun run;
  run.os.files[PARAMETER_FILE].data = e2e::joined(e2e::defaultParameterRecords());
  run.os.files[TABLE_FILE].data = std::string(2000, 'x');
  run.os.freeSpace = 0;
  EXPECT_EQ(run.run(), -1);
  EXPECT_EQ(run.os.files[TABLE_FILE].data, std::string(2000, 'x'));
}

// A first run refused for its table leaves no new file: the parameter file
// and the notes, already written, never take their names, so the next run is
// a first run again; older notes stay as they were.
TEST(CurveTableRoom, AFirstRunRefusedForRoomLeavesNoNewFile) {
  for (const bool olderNotes : {false, true}) {
    InProcessRun run;
    if (olderNotes) run.os.files["ReadMe2Use.txt"].data = "older notes\r\n";
    run.os.freeSpace = 100;
    EXPECT_EQ(run.run(), -1) << olderNotes;
    EXPECT_EQ(run.os.standardError.rfind("? Parameter refused:\r\n", 0), 0u) << run.os.standardError;
    std::map<std::string, std::string> left;
    for (const auto& [name, file] : run.os.files) left[name] = file.data;
    EXPECT_EQ(left, olderNotes ? (std::map<std::string, std::string>{{"ReadMe2Use.txt", "older notes\r\n"}})
                               : (std::map<std::string, std::string>{}));
    EXPECT_EQ(run.os.openHandles(), 0);
  }
}

TEST(CurveTableName, LinkToTheParameterFileIsRefusedBeforeAnyWrite) {
  InProcessRun run;
  const std::string parameters = e2e::joined(e2e::defaultParameterRecords());
  run.os.files[PARAMETER_FILE].data = parameters;
  run.os.links[TABLE_FILE] = PARAMETER_FILE;
  EXPECT_EQ(run.run(), -1);
  EXPECT_NE(run.os.standardError.find("? Table refused:"), std::string::npos) << run.os.standardError;
  EXPECT_EQ(run.os.files[PARAMETER_FILE].data, parameters);
  EXPECT_EQ(run.os.writesTo(PARAMETER_FILE), 0);
  EXPECT_EQ(run.os.writes.size(), 3u) << "the report's lines alone";
}

// A first run writes all three files: a table that reaches the notes is
// refused before the parameter file is written.
TEST(CurveTableName, FirstRunWithATableReachingTheNotesWritesNothing) {
  InProcessRun run;
  run.os.files["ReadMe2Use.txt"].data = "older notes\r\n";
  run.os.links[TABLE_FILE] = "ReadMe2Use.txt";
  EXPECT_EQ(run.run(), -1);
  EXPECT_EQ(run.os.standardError.rfind("? Table refused:\r\n", 0), 0u) << run.os.standardError;
  EXPECT_EQ(run.os.files.count(PARAMETER_FILE), 0u);
  EXPECT_EQ(run.os.files["ReadMe2Use.txt"].data, "older notes\r\n");
  EXPECT_EQ(run.os.writes.size(), 3u) << "the report's lines alone";
}

// A grid is refused for its steps only as far as it is walked: from the
// last knee (or 0) up to V_CEMax, at most 2^32 steps, and with a step that
// the sums can carry up to the knee. Asked of the refusal alone, so the
// largest grids cost nothing.
TEST(CurveTableGrid, OnlyTheWalkedGridCountsItsSteps) {
  constexpr double KNEE = 0x1p20;  // beta 0 and IC0 2^20 A through 1 ohm: every knee there
  struct {
    const char* name;
    std::int32_t NIBase;
    double V_CEDelta, V_CEMax;
    const char* refusal;  // nullptr: a table is made
  } const cases[] = {
      {"no curves, 2^32 steps from 0", -1, 0.25, 0x1p30, nullptr},
      {"no curves, one step more", -1, 0.25, 0x1p30 + 0.25, "needs more than 2^32"},
      {"2^32 steps above the knee", 0, 0.25, KNEE + 0x1p30, nullptr},
      {"one step more above the knee", 0, 0.25, KNEE + 0x1p30 + 0.25, "needs more than 2^32"},
      {"knee above V_CEMax, any step", 0, 1e-300, KNEE / 2, nullptr},
      {"a step of 2^-52 of the knee", 0, KNEE * 0x1p-52, KNEE, nullptr},
      {"a step too fine to reach the knee", 0, KNEE * 0x1p-53, KNEE,
       "V_CEDelta = 1.164153218269348E-010 with the last knee at 1048576.00000000 V (from the built-in "
       "defaults) is less than 2^-52 of the knee: too fine a step for the voltage grid to be summed up to it."},
  };
  for (const auto& c : cases) {
    InProcessRun run;
    parameters() = {.beta = 0.0, .Saturation_Resistance = 1.0, .Early_Voltage = 100.0, .IC0 = KNEE,
                    .IBDelta = 1e-5, .NIBase = c.NIBase, .V_CEDelta = c.V_CEDelta, .V_CEMax = c.V_CEMax};
    const std::optional<Refusal> refusal = findTableRefusal(PARAMETER_FILE, FilesWritten::table);
    if (c.refusal == nullptr) {
      EXPECT_FALSE(refusal) << c.name << ": " << refusal->reason;
    } else {
      ASSERT_TRUE(refusal) << c.name;
      EXPECT_EQ(refusal->heading, "Parameter refused:") << c.name;
      EXPECT_NE(refusal->reason.find(c.refusal), std::string::npos) << c.name << ": " << refusal->reason;
    }
  }
}

}  // namespace
}  // namespace bjt::testing
