// The command line: --help, -h and --version answer and touch nothing; any
// other argument is refused with status 2, and touches nothing either.
// (Without arguments the program runs as the other end-to-end tests show.)
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "tests/e2e/expected_files.h"
#include "tests/support/child_process.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

std::string refusal(const std::string& shown) {
  return "bjt_vi takes no arguments (got '" + shown + "'); see 'bjt_vi --help'.\n";
}

ChildRun runIn(const ProgramRun& place, std::vector<std::string> arguments) {
  ChildRun child{.program = BJT_VI_PATH, .arguments = std::move(arguments), .directory = place.directory()};
  child.run();
  return child;
}

TEST(CommandLine, AnswersOrRefusesWithoutCreatingAFile) {
  const std::string usage(bjt::usageText());
  struct {
    std::vector<std::string> arguments;
    int status;
    std::string out, err;
  } const cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--version"}, 0, "bjt_vi " BJT_VI_VERSION "\n", ""},
      {{"--bogus"}, 2, "", refusal("--bogus")},
      {{"--HELP"}, 2, "", refusal("--HELP")},
      {{"-"}, 2, "", refusal("-")},
      {{""}, 2, "", refusal("")},
      {{"--help", "--version"}, 2, "", refusal("--version")},
      {{"--check", "--help"}, 2, "", refusal("--help")},
      {{"--CHECK"}, 2, "", refusal("--CHECK")},
      {{"BJT_input_data.txt", "--help"}, 2, "", refusal("BJT_input_data.txt")},
      // A terminal would act on the escape; it is shown, not sent.
      {{"a\x1b[2Jb"}, 2, "", refusal("a\\x1b[2Jb")},
      {{std::string(70, 'x')}, 2, "", refusal(std::string(60, 'x') + "...")},
  };
  for (const auto& c : cases) {
    const std::string shown = c.arguments.size() == 1 ? c.arguments[0] : c.arguments[0] + " " + c.arguments[1];
    ProgramRun place;
    const ChildRun child = runIn(place, c.arguments);
    EXPECT_EQ(child.status, c.status) << shown;
    EXPECT_EQ(child.out, c.out) << shown;
    EXPECT_EQ(child.err, c.err) << shown;
    EXPECT_TRUE(place.files().empty()) << shown;
  }
}

TEST(CommandLine, FilesAlreadyThereAreLeftAsTheyAre) {
  const std::map<std::string, std::string> before = {
      {"BJT_input_data.txt", parameterFile(defaultFields())},
      {"BJT_Transistor_vi.csv", "an older table\r\n"},
  };
  for (const char* argument : {"--help", "--version", "--check", "--bogus"}) {
    ProgramRun place;
    for (const auto& [name, bytes] : before) place.putFile(name, bytes);
    runIn(place, {argument});
    EXPECT_EQ(place.files(), before) << argument;
  }
}

TEST(CommandLine, HelpThatCannotBeWrittenIsAFailure) {
  for (const char* argument : {"--help", "--check"}) {
    ProgramRun place;
    ChildRun child{.program = BJT_VI_PATH, .arguments = {argument}, .directory = place.directory(),
                   .stdoutPath = "/dev/full"};
    EXPECT_EQ(child.run(), 255) << argument;
    EXPECT_EQ(child.err, "bjt_vi: standard output cannot be written: There is not enough space on the disk.\n")
        << argument;
    EXPECT_TRUE(place.files().empty()) << argument;
  }
}

TEST(CommandLine, UsageTextFitsAnEightyColumnTerminal) {
  const std::string_view usage = bjt::usageText();
  ASSERT_TRUE(usage.ends_with('\n'));
  std::size_t start = 0;
  for (std::size_t end; (end = usage.find('\n', start)) != std::string_view::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
  }
}

}  // namespace
}  // namespace e2e
