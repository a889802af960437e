// The progress line for real: a long table with standard error on a
// pseudo-terminal shows it and erases it; the same table with standard error
// on a file gets not one byte there, and both tables are the same.
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/expected_files.h"
#include "tests/support/child_process.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

ChildRun runTable(const std::string& V_CEDelta, bool onTerminal, std::string& table) {
  ProgramRun place;
  std::vector<std::string> fields = defaultFields();
  fields[6] = V_CEDelta;
  place.putFile("BJT_input_data.txt", parameterFile(fields));
  ChildRun child{.program = BJT_VI_PATH, .directory = place.directory(), .errorOnTerminal = onTerminal};
  child.run();
  table = place.file("BJT_Transistor_vi.csv");
  return child;
}

TEST(Terminal, ALongTableShowsItsProgressThereAndNowhereElse) {
  if (!pseudoTerminalAvailable()) GTEST_SKIP() << "no pseudo-terminal here";
  // 200 000 rows take a few seconds in a sanitized build; a faster build
  // gets a finer grid until the table takes long enough to show.
  ChildRun watched;
  std::string table;
  std::string step;
  for (const char* V_CEDelta : {"1.e-4", "2.5e-5", "6.25e-6", "1.5625e-6"}) {
    step = V_CEDelta;
    watched = runTable(step, true, table);
    ASSERT_EQ(watched.status, 0) << watched.err;
    if (watched.seconds > 1.5) break;
  }
  ASSERT_GT(watched.seconds, 1.5) << "no table took long enough";
  EXPECT_EQ(watched.out, joined(defaultConsoleRecords()));

  // Every piece between carriage returns is a progress text or the blanks
  // that erase it, and the last one erases.
  ASSERT_TRUE(watched.err.starts_with('\r')) << watched.err;
  const std::regex piece(R"((\d+ rows written, V_CE [0-9.e+-]+ V of 20 V)? *)");
  std::size_t texts = 0, start = 1;
  for (std::size_t end; (end = watched.err.find('\r', start)) != std::string::npos; start = end + 1) {
    const std::string text = watched.err.substr(start, end - start);
    EXPECT_TRUE(std::regex_match(text, piece)) << text;
    texts += text.find_first_not_of(' ') != std::string::npos ? 1 : 0;
  }
  EXPECT_GE(texts, 1u);
  EXPECT_EQ(start, watched.err.size()) << "the line is not erased";

  std::string plainTable;
  const ChildRun plain = runTable(step, false, plainTable);
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.err, "");
  EXPECT_EQ(plain.out, watched.out);
  EXPECT_TRUE(plainTable == table) << "the tables differ";
}

}  // namespace
}  // namespace e2e
