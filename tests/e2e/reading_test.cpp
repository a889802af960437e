// Later runs: the parameter file read back, and what a hand edit of it does.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/support/expected_files.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

// Puts a parameter file in place, runs the program and checks whether it reads the file or stops
// with a report. Both reports kept here end in the failed READ on unit 13, the parameter file.
// Successful runs are judged by their whole table where the defaults are expected, and by the
// number of table records where only the effect of an edit matters. Environment settings must be
// made before the run they are meant for.
const std::string END_OF_FILE_REPORT =
    "? MERIDEX Runtime Error:\r\n? Attempt to read past end of file\r\n? READ(UNIT=13,...\n";
const std::string ILLEGAL_CHARACTER_REPORT =
    "? MERIDEX Runtime Error:\r\n? Illegal character in numeric input\r\n? READ(UNIT=13,...\n";

// Counts LF bytes, so CR LF and LF CR records count alike; a last line without LF is not counted.
std::size_t recordCount(const std::string& bytes) { return std::count(bytes.begin(), bytes.end(), '\n'); }

TEST(SecondRun, ReadsTheFirstRunsFileBackToTheSameTable) {
  ProgramRun first;
  ASSERT_EQ(first.run(), 0);
  ProgramRun second;
  // The second run has a directory of its own, so the first run's file is carried over byte for
  // byte.
  second.putFile("BJT_input_data.txt", first.file("BJT_input_data.txt"));
  second.putFile("ReadMe2Use.txt", "notes of the user\r\n");
  ASSERT_EQ(second.run(), 0) << second.err();
  EXPECT_EQ(second.file("BJT_Transistor_vi.csv"), first.file("BJT_Transistor_vi.csv"));
  EXPECT_EQ(second.out(), first.out());
  EXPECT_EQ(second.err(), "");
  EXPECT_EQ(second.file("BJT_input_data.txt"), first.file("BJT_input_data.txt"));
  EXPECT_EQ(second.file("ReadMe2Use.txt"), "notes of the user\r\n");  // left alone
}

TEST(SecondRun, NoNotesAreWrittenWhenTheParameterFileIsThere) {
  ProgramRun run;
  run.putFile("BJT_input_data.txt", joined(defaultParameterRecords()));
  ASSERT_EQ(run.run(), 0);
  EXPECT_FALSE(run.hasFile("ReadMe2Use.txt"));
}

// Each hand-edited file either reads (and the run ends normally) or fails
// with one report, no table, no console line and the file untouched.
TEST(HandEditedFile, FailsWithOneReportOrReads) {
  const std::vector<std::string> records = defaultParameterRecords();
  std::string utf16;
  // Each character is followed by a zero byte, as in little-endian UTF-16 without a byte order
  // mark. The title is not read as a number, but the record after it then begins with the zero
  // byte left over from the LF.
  for (char c : joined(records)) utf16 += std::string{c, '\0'};
  // The iterator ranges cut records from the ten: end() - 1 drops the tenth, end() - 2 leaves
  // eight, to which records[8] is added as a ninth without its line end. With the title deleted,
  // the first value's record is taken for the title and each value is read from the record after
  // its own.
  struct {
    const char* what;
    std::string bytes;
    std::string report;  // empty: the run succeeds with the default table
  } const cases[] = {
      {"LF alone ends records", joined(records, "\n"), ""},
      {"the tenth record may hold anything", joined({records.begin(), records.end() - 1}) + "anything\r\n", ""},
      {"lines after the tenth are never read", joined(records) + "more\r\nand more\r\n", ""},
      {"tenth record removed", joined({records.begin(), records.end() - 1}), END_OF_FILE_REPORT},
      {"ninth line without a terminator",
       joined({records.begin(), records.end() - 2}) + records[8], END_OF_FILE_REPORT},
      {"CR alone: no record at all", joined(records, "\r"), END_OF_FILE_REPORT},
      {"empty file", "", END_OF_FILE_REPORT},
      {"a line inserted after the title",
       joined({records[0], "inserted"}) + joined({records.begin() + 1, records.end()}), ILLEGAL_CHARACTER_REPORT},
      {"the title deleted", joined({records.begin() + 1, records.end()}), ILLEGAL_CHARACTER_REPORT},
      {"UTF-16", utf16, ILLEGAL_CHARACTER_REPORT},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    run.putFile("BJT_input_data.txt", c.bytes);
    if (c.report.empty()) {
      EXPECT_EQ(run.run(), 0) << c.what << "\n" << run.err();
      EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), golden("table_default.csv")) << c.what;
      EXPECT_EQ(run.out(), joined(defaultConsoleRecords())) << c.what;
    } else {
      EXPECT_EQ(run.run(), 255) << c.what;
      EXPECT_EQ(run.err(), c.report) << c.what;
      EXPECT_EQ(run.out(), "") << c.what;
      EXPECT_FALSE(run.hasFile("BJT_Transistor_vi.csv")) << c.what;
    }
    EXPECT_EQ(run.file("BJT_input_data.txt"), c.bytes) << c.what;
    // The parameter file is there in each case, even when it is empty, so none of these counts as
    // a first run and no notes are written.
    EXPECT_FALSE(run.hasFile("ReadMe2Use.txt")) << c.what;
  }
}

TEST(HandEditedFile, IntegerFieldWithAPointIsRefused) {
  std::vector<std::string> fields = defaultFields();
  // Index 5 is the sixth value, the integer one, where the decimal point itself is the illegal
  // character.
  fields[5] = "6.0";
  ProgramRun run;
  run.putFile("BJT_input_data.txt", parameterFile(fields));
  EXPECT_EQ(run.run(), 255);
  EXPECT_EQ(run.err(), ILLEGAL_CHARACTER_REPORT);
}

TEST(HandEditedFile, IntegerBeyond32BitsIsRefusedNotWrapped) {
  std::vector<std::string> fields = defaultFields();
  // 4294967302 is 2^32 + 6, so keeping only the low 32 bits would give a valid 6 and a table
  // nobody asked for.
  fields[5] = "4294967302";  // would wrap to 6
  ProgramRun run;
  run.putFile("BJT_input_data.txt", parameterFile(fields));
  EXPECT_EQ(run.run(), 255);
  EXPECT_EQ(run.err(),
            "? MERIDEX Runtime Error:\r\n? Integer value out of range in numeric input\r\n? READ(UNIT=13,...\n");
  EXPECT_FALSE(run.hasFile("BJT_Transistor_vi.csv"));
}

// Three tabs before V_CEMax's digits: with tab stops of 8 they fill columns
// 1-24 and leave only "1" of "1.5" in the field (1e-15 V: knee rows only);
// with stops of 4, or tabs kept, the field reads 1.5 (one grid row at 1 V).
TEST(HandEditedFile, TabsExpandByTabSize) {
  std::vector<std::string> fields = defaultFields();
  // With stops of 4 the tabs end at column 12 and 1.5 stands in columns 13-15; with stops of 8
  // only the 1 reaches column 25.
  fields[7] = "\t\t\t1.5";
  struct {
    const char* tabSize;
    std::size_t records;
  } const cases[] = {{nullptr, 9}, {"8", 9}, {"4", 10}, {"0", 10}, {"-3", 9}, {"99999999999", 9}};
  for (const auto& c : cases) {
    ProgramRun run;
    run.putFile("BJT_input_data.txt", parameterFile(fields));
    if (c.tabSize != nullptr) run.setEnv("TABSIZE", c.tabSize);
    ASSERT_EQ(run.run(), 0) << run.err();
    EXPECT_EQ(recordCount(run.file("BJT_Transistor_vi.csv")), c.records) << (c.tabSize ? c.tabSize : "unset");
  }
}

TEST(HandEditedFile, MacEolReadsRecordsEndedByCr) {
  ProgramRun run;
  run.setEnv("ZEPHRA_RT_FLAGS", "-maceol");
  run.putFile("BJT_input_data.txt", joined(defaultParameterRecords(), "\n\r"));
  ASSERT_EQ(run.run(), 0) << run.err();
  // The table is written with LF CR here too, and each record still holds one LF to count.
  EXPECT_EQ(recordCount(run.file("BJT_Transistor_vi.csv")), 29u);
}

}  // namespace
}  // namespace e2e
