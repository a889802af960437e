// A first run in an empty directory: the three files and the console lines, byte for byte.
#include <gtest/gtest.h>

#include "tests/support/expected_files.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

// Runs the program where no parameter file exists and compares the files and console lines it
// writes with the expected records and golden tables. The other tests change one condition each:
// runtime options passed in ZEPHRA_RT_FLAGS before the run, or older files already in place.
// Options that change line ends are checked on files and console separately, since they need not
// affect both.
TEST(FirstRun, WritesParameterFileNotesTableAndTwoConsoleLines) {
  ProgramRun run;
  ASSERT_EQ(run.run(), 0);
  EXPECT_EQ(run.file("BJT_input_data.txt"), joined(defaultParameterRecords()));
  EXPECT_EQ(run.file("ReadMe2Use.txt"), joined(usageNoteRecords()));
  EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), golden("table_default.csv"));
  EXPECT_EQ(run.out(), joined(defaultConsoleRecords()));
  EXPECT_EQ(run.err(), "");
  EXPECT_EQ(run.files().size(), 3u);
}

TEST(FirstRun, IsTheSameOnEveryRun) {
  ProgramRun first, second;
  first.run();
  second.run();
  // Both maps hold names and bytes, so anything that varied from run to run, such as a time or a
  // directory name, would show.
  EXPECT_EQ(first.files(), second.files());
  EXPECT_EQ(first.out(), second.out());
}

TEST(FirstRun, NoLeadZeroDropsTheZeroBeforeThePoint) {
  ProgramRun run;
  run.setEnv("ZEPHRA_RT_FLAGS", "-noleadzero");
  ASSERT_EQ(run.run(), 0);
  EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), golden("table_noleadzero.csv"));
  EXPECT_EQ(run.file("BJT_input_data.txt"), joined(defaultParameterRecords()));  // no value below 1
  EXPECT_EQ(run.out(), joined(defaultConsoleRecords()));
}

TEST(FirstRun, MacEolEndsEveryRecordLfCr) {
  ProgramRun run;
  run.setEnv("ZEPHRA_RT_FLAGS", "-maceol");
  ASSERT_EQ(run.run(), 0);
  EXPECT_EQ(run.file("BJT_input_data.txt"), joined(defaultParameterRecords(), "\n\r"));
  EXPECT_EQ(run.file("ReadMe2Use.txt"), joined(usageNoteRecords(), "\n\r"));
  std::string table = golden("table_default.csv");
  // Both line ends are two bytes long, so the table keeps its length and the search goes on just
  // behind the replaced pair.
  for (std::size_t at = 0; (at = table.find("\r\n", at)) != std::string::npos; at += 2) table.replace(at, 2, "\n\r");
  EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), table);
  EXPECT_EQ(run.out(), joined(defaultConsoleRecords(), "\n\r"));
}

TEST(FirstRun, DefaultCarriageWritesConsoleLinesLfTextCr) {
  ProgramRun run;
  run.setEnv("ZEPHRA_RT_FLAGS", "-defaultcarriage");
  ASSERT_EQ(run.run(), 0);
  // Each line is LF, text, CR. The CR LF in the middle is therefore the end of the first line and
  // the start of the second, and no LF follows the last CR.
  EXPECT_EQ(run.out(), "\n" + defaultConsoleRecords()[0] + "\r\n" + defaultConsoleRecords()[1] + "\r");
  EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), golden("table_default.csv"));  // files keep CR LF
}

TEST(FirstRun, UnknownOptionIsWarnedAboutAndTheRunGoesOn) {
  ProgramRun run;
  // The unknown option stands first, so the LF CR line ends below prove that the options after it
  // still count.
  run.setEnv("ZEPHRA_RT_FLAGS", "-foo -maceol");
  ASSERT_EQ(run.run(), 0);
  EXPECT_EQ(run.err(), "Warning: unknown runtime option -foo\n");
  EXPECT_EQ(run.out(), joined(defaultConsoleRecords(), "\n\r"));
}

TEST(FirstRun, ReplacesOlderLongerFilesExactly) {
  ProgramRun run;
  // Overwriting without truncating would leave a tail of these filler bytes behind the new text.
  run.putFile("ReadMe2Use.txt", std::string(10000, 'x'));
  run.putFile("BJT_Transistor_vi.csv", std::string(20000, 'y'));
  ASSERT_EQ(run.run(), 0);
  EXPECT_EQ(run.file("ReadMe2Use.txt"), joined(usageNoteRecords()));
  EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), golden("table_default.csv"));
}

}  // namespace
}  // namespace e2e
