// The command line: --help, -h and --version answer and touch nothing; any
// other argument is refused with status 2, and touches nothing either.
// (Without arguments the program runs as the other end-to-end tests show.)
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "tests/support/expected_files.h"
#include "tests/support/child_process.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

// Starts the built program as a child process with chosen arguments and compares its status, both
// output streams and the files in its directory with exact expectations. The tests that start it
// do so in a ProgramRun directory made anew for each case, so files left by one case cannot hide
// what another does. Most go through runIn, while refusal builds the line expected on standard
// error from an argument already in its shown, escaped form. The usage text is also measured
// directly, with no child at all.
std::string refusal(const std::string& shown) {
  return "bjt_vi takes no arguments (got '" + shown + "'); see 'bjt_vi --help'.\n";
}

// The child works in the directory of `place`, so a file it creates there turns up in
// place.files(). It is returned after its run, with status, out and err ready to compare.
ChildRun runIn(const ProgramRun& place, std::vector<std::string> arguments) {
  ChildRun child{.program = BJT_VI_PATH, .arguments = std::move(arguments), .directory = place.directory()};
  child.run();
  return child;
}

TEST(CommandLine, AnswersOrRefusesWithoutCreatingAFile) {
  const std::string usage(bjt::usageText());
  // With two arguments the refusal names the first one not accepted where it stands: after --help
  // or --check that is the second, but a file name in front is named itself, and a --help behind
  // it does not help. Case counts, so --HELP is refused. Of 170 bytes the first 160 are shown,
  // then the full length.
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
      {{std::string(170, 'x')},
       2,
       "",
       "bjt_vi takes no arguments (got '" + std::string(160, 'x') + "'... (170 bytes)); see 'bjt_vi --help'.\n"},
  };
  for (const auto& c : cases) {
    // The label for a failed check handles one or two arguments. An empty list would index past
    // its end, and a third argument would be missing from the label.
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
    // The result is dropped on purpose: only the files matter here, and the accepted and the
    // refused arguments must leave the same map.
    runIn(place, {argument});
    EXPECT_EQ(place.files(), before) << argument;
  }
}

TEST(CommandLine, HelpThatCannotBeWrittenIsAFailure) {
  for (const char* argument : {"--help", "--check"}) {
    ProgramRun place;
    // The child is built here because runIn has no way to redirect standard output. Writes to
    // /dev/full fail for lack of space, so status 0 would mean that lost output went unnoticed.
    ChildRun child{.program = BJT_VI_PATH, .arguments = {argument}, .directory = place.directory(),
                   .stdoutPath = "/dev/full"};
    EXPECT_EQ(child.run(), 255) << argument;
    EXPECT_EQ(child.err, "bjt_vi: standard output cannot be written: There is not enough space on the disk.\n")
        << argument;
    EXPECT_TRUE(place.files().empty()) << argument;
  }
}

// --write-parameters lays the values out as the program reads them: each
// right-justified in columns 1-25 after its line's title, with its label, a
// real given a decimal point; a set it cannot write leaves every file as it was.
TEST(CommandLine, WriteParametersLaysTheValuesOutAsTheFileIsRead) {
  ProgramRun place;
  // The sixth value is the integer and gets no point. In the others a missing point goes in before
  // any exponent, so 1e2 becomes 1.e2, while 1.5D+1 stays as typed; the blanks around 45 are
  // dropped.
  const ChildRun written =
      runIn(place, {"--write-parameters", "100", " 45 ", "1e2", "+200", "10.", "-6", "0.05", "1.5D+1"});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(written.err, "");
  EXPECT_EQ(place.files(), (std::map<std::string, std::string>{
                               {"BJT_input_data.txt",
                                parameterFile({"                     100.", "                      45.",
                                               "                     1.e2", "                    +200.",
                                               "                      10.", "                       -6",
                                               "                     0.05", "                   1.5D+1"})}}));

  // Width is judged after the point is added: the 25 digits of the last value would just fit, but
  // with their point they take 26 columns. 3000000000 lies above 2147483647, the largest 32-bit
  // integer.
  struct {
    std::vector<std::string> values;
    std::string err;
  } const refused[] = {
      {{"350.", "45.", "100.", "200.", "10.", "6", "1."},
       "bjt_vi --write-parameters takes 8 values in file order (got 7); see 'bjt_vi --help'.\n"},
      {{"35x", "45.", "100.", "200.", "10.", "6", "1.", "20."}, "bjt_vi: '35x' is no number\n"},
      {{"350.", "45.", "100.", "200.", "10.", "6.0", "1.", "20."}, "bjt_vi: NIBase '6.0' is no whole number\n"},
      {{"350.", "45.", "1e", "200.", "10.", "6", "1.", "20."}, "bjt_vi: '1e' is no number\n"},
      {{"350.", "45.", "100.", "200.", "10.", "6", "1.", "1234567890123456789012345"},
       "bjt_vi: '1234567890123456789012345.' is wider than columns 1-25\n"},
      {{"350.", "4\x1b[2J5", "100.", "200.", "10.", "6", "1.", "20."}, "bjt_vi: '4\\x1b[2J5' is no number\n"},
      // Numbers in form that a run's READ could not take as typed.
      {{"350.", "45.", "100.", "200.", "10.", "3000000000", "1.", "20."},
       "bjt_vi: NIBase '3000000000' is not read by a run: Integer value out of range in numeric input\n"},
      {{"350.", "45.", "100.", "200.", "10.", "6", "1.", "1e999"},
       "bjt_vi: '1.e999' is too large for a binary64 number: a run reads it as infinity\n"},
  };
  for (const auto& c : refused) {
    std::vector<std::string> arguments = {"--write-parameters"};
    arguments.insert(arguments.end(), c.values.begin(), c.values.end());
    ProgramRun before;
    before.putFile("BJT_input_data.txt", "as it was\r\n");
    const ChildRun child = runIn(before, arguments);
    EXPECT_EQ(child.status, 2) << c.err;
    EXPECT_EQ(child.err, c.err);
    // Comparing the whole map also shows any extra file left beside the old one.
    EXPECT_EQ(before.files(), (std::map<std::string, std::string>{{"BJT_input_data.txt", "as it was\r\n"}}));
  }
}

TEST(CommandLine, UsageTextFitsAnEightyColumnTerminal) {
  const std::string_view usage = bjt::usageText();
  // The loop below measures only lines that end in a newline, so an unterminated last line would
  // go unchecked.
  ASSERT_TRUE(usage.ends_with('\n'));
  std::size_t start = 0;
  // `end` is set by the condition before its first use. For "ab\ncd\n" it is 2, then 5, with
  // `start` at 0, then 3, so both lines measure 2.
  for (std::size_t end; (end = usage.find('\n', start)) != std::string_view::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
  }
}

}  // namespace
}  // namespace e2e
