// The curve table under user parameters: many curves, a knee above the grid, and refusals.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/expected_files.h"
#include "tests/support/child_process.h"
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

// Parameters under which the grid would never end or take hours, or more
// curves than a record holds: refused before the table is opened, nothing
// else touched. A tiny step is shown as the value it is.
TEST(CurveTable, UnboundedGridsAreRefusedAndNoFileIsTouched) {
  const char* const ENDLESS = "the voltage grid would never end";
  const char* const HOURS = "needs more than 2^32 (4294967296) steps: the voltage grid would take hours to walk";
  struct {
    Field field;
    const char* text;
    const char* named;
    const char* why;
  } const cases[] = {
      {V_CEDELTA, "0.", "V_CEDelta = 0.000000000000000", ENDLESS},
      {V_CEDELTA, "-1.", "V_CEDelta = -1.00000000000000", ENDLESS},
      {V_CEDELTA, "NaN", "V_CEDelta = NaN", ENDLESS},
      {V_CEDELTA, "Inf", "V_CEDelta = INF", ENDLESS},
      {V_CEMAX, "NaN", "V_CEMax = NaN", ENDLESS},
      {V_CEMAX, "Inf", "V_CEMax = INF", ENDLESS},
      {V_CEMAX, "1.e17", "V_CEMax = 1.000000000000000E+017 with V_CEDelta = 1.00000000000000", HOURS},
      {V_CEDELTA, "1.e-14", "V_CEMax = 20.0000000000000 with V_CEDelta = 1.000000000000000E-014", HOURS},
      {V_CEDELTA, "1.e-9", "V_CEMax = 20.0000000000000 with V_CEDelta = 1.000000000000000E-009", HOURS},
      {V_CEDELTA, "1.e-320", "with V_CEDelta = 9.999888671826830E-321 (from", HOURS},
      {V_CEDELTA, "-4.95e-324", "V_CEDelta = -4.940656458412465E-324 (from", ENDLESS},
      {NIBASE, "32767", "NIBase = 32767", "the most curves a table row holds"},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    const std::string parameters = parameterFile(fieldsWith(c.field, c.text));
    run.putFile("BJT_input_data.txt", parameters);
    run.putFile("BJT_Transistor_vi.csv", "an older table\r\n");
    EXPECT_EQ(run.run(), 255) << c.text;
    EXPECT_EQ(run.out(), "") << c.text;
    EXPECT_EQ(run.err().rfind("? Parameter refused:\r\n? ", 0), 0u) << run.err();
    EXPECT_NE(run.err().find(c.named), std::string::npos) << run.err();
    EXPECT_NE(run.err().find(c.why), std::string::npos) << run.err();
    EXPECT_NE(run.err().find("BJT_input_data.txt"), std::string::npos) << run.err();
    EXPECT_NE(run.err().find("No curve table was written."), std::string::npos) << run.err();
    EXPECT_EQ(run.file("BJT_input_data.txt"), parameters);
    EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), "an older table\r\n");
    EXPECT_FALSE(run.hasFile("ReadMe2Use.txt"));
  }
}

// Only a grid that is walked is refused for its steps: with the last knee
// above V_CEMax no grid row follows the knee rows, however fine the step
// (the walked grid's own limit is tried on the fake, curve_table_test).
TEST(CurveTable, GridBeyondTheLastKneeIsNeverRefusedForItsSteps) {
  const std::vector<std::pair<Field, const char*>> cases[] = {
      {{IC0, "1.e9"}, {V_CEDELTA, "1.e-12"}, {V_CEMAX, "1."}},  // the knees from 45 V up, V_CEMax 1 V
      {{RSAT, "1.e12"}, {V_CEDELTA, "0.25"}, {V_CEMAX, "1073741825."}},  // 2^32 + 1 steps, all below the knee
  };
  for (const auto& overrides : cases) {
    std::vector<std::string> fields = defaultFields();
    for (const auto& [field, text] : overrides) fields[field] = text;
    ProgramRun run;
    run.putFile("BJT_input_data.txt", parameterFile(fields));
    ASSERT_EQ(run.run(), 0) << overrides[0].second << run.err();
    const std::string table = run.file("BJT_Transistor_vi.csv");
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 9) << overrides[0].second;  // header, 0 V, seven knees
  }
}

// No two of the program's files are one file: the table is never written
// over the parameter file, and a first run, which writes all three, writes
// none when any two reach one file (a symbolic link, a hard link, a link to
// a name not there yet). The refusal comes before anything is written.
TEST(ProgramFiles, NoTwoOfThemAreOneFile) {
  namespace fs = std::filesystem;
  const std::string PARAMETERS = "BJT_input_data.txt";
  const std::string NOTES = "ReadMe2Use.txt";
  const std::string TABLE = "BJT_Transistor_vi.csv";
  const std::string tableOverParameters =
      "? Table refused:\r\n"
      "? BJT_Transistor_vi.csv is the parameter file BJT_input_data.txt under another name: the table would "
      "replace it.\r\n";
  const std::string tableOverNotes =
      "? Table refused:\r\n"
      "? BJT_Transistor_vi.csv is the usage notes ReadMe2Use.txt under another name: the table would replace "
      "it.\r\n";
  const std::string notesOverParameters =
      "? Usage notes refused:\r\n"
      "? ReadMe2Use.txt is the parameter file BJT_input_data.txt under another name: the usage notes would "
      "replace it.\r\n";
  const std::string NO_TABLE = "? No curve table was written.\r\n";
  const std::string NO_FILE = "? No file was written.\r\n";
  enum Kind { FILE, SYMBOLIC, HARD };
  struct Entry {
    Kind kind;
    std::string name, what;  // the file's bytes, or the name a link reaches
  };
  const std::string parameters = joined(defaultParameterRecords());
  struct {
    const char* name;
    std::vector<Entry> directory;
    std::string err;
  } const cases[] = {
      {"later run, table a symbolic link to the parameter file",
       {{FILE, PARAMETERS, parameters}, {SYMBOLIC, TABLE, PARAMETERS}}, tableOverParameters + NO_TABLE},
      {"later run, table a hard link to the parameter file",
       {{FILE, PARAMETERS, parameters}, {HARD, TABLE, PARAMETERS}}, tableOverParameters + NO_TABLE},
      {"later run, table a link to a link to the parameter file",
       {{FILE, PARAMETERS, parameters}, {SYMBOLIC, "between", PARAMETERS}, {SYMBOLIC, TABLE, "between"}},
       tableOverParameters + NO_TABLE},
      {"later run, table a symbolic link to the notes",
       {{FILE, PARAMETERS, parameters}, {FILE, NOTES, "notes\r\n"}, {SYMBOLIC, TABLE, NOTES}},
       tableOverNotes + NO_TABLE},
      {"later run, table a hard link to the notes",
       {{FILE, PARAMETERS, parameters}, {FILE, NOTES, "notes\r\n"}, {HARD, TABLE, NOTES}}, tableOverNotes + NO_TABLE},
      {"first run, table a link to the parameter file not there yet", {{SYMBOLIC, TABLE, PARAMETERS}},
       tableOverParameters + NO_FILE},
      {"first run, notes a link to the parameter file not there yet", {{SYMBOLIC, NOTES, PARAMETERS}},
       notesOverParameters + NO_FILE},
      {"first run, notes a link through a directory to the parameter file",
       {{SYMBOLIC, NOTES, "./sub/../" + PARAMETERS}, {FILE, "sub/kept", "kept\r\n"}}, notesOverParameters + NO_FILE},
      {"first run, table a link to notes not there yet", {{SYMBOLIC, TABLE, NOTES}}, tableOverNotes + NO_FILE},
      {"first run, table a symbolic link to older notes",
       {{FILE, NOTES, "older notes\r\n"}, {SYMBOLIC, TABLE, NOTES}}, tableOverNotes + NO_FILE},
      {"first run, table a hard link to older notes", {{FILE, NOTES, "older notes\r\n"}, {HARD, TABLE, NOTES}},
       tableOverNotes + NO_FILE},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    for (const Entry& entry : c.directory) {
      const std::string path = run.path(entry.name);
      switch (entry.kind) {
        case FILE:
          fs::create_directories(fs::path(path).parent_path());
          run.putFile(entry.name, entry.what);
          break;
        case SYMBOLIC: fs::create_symlink(entry.what, path); break;
        case HARD: fs::create_hard_link(run.path(entry.what), path); break;
      }
    }
    const std::map<std::string, std::string> before = directoryEntries(run.directory());
    EXPECT_EQ(run.run(), 255) << c.name;
    EXPECT_EQ(run.err(), c.err) << c.name;
    EXPECT_EQ(run.out(), "") << c.name;
    EXPECT_EQ(directoryEntries(run.directory()), before) << c.name;
  }

  // Notes that a later run does not write may be anything, the parameter
  // file among them.
  ProgramRun later;
  later.putFile(PARAMETERS, parameters);
  fs::create_symlink(PARAMETERS, later.path(NOTES));
  EXPECT_EQ(later.run(), 0) << later.err();
  EXPECT_EQ(later.file(PARAMETERS), parameters);
}

}  // namespace
}  // namespace e2e
