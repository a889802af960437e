// The drawing over bytes in memory, as a page calls it, gives the picture
// and the words the command gives for the same files.
#include "plot/table_picture.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot/plot_command.h"
#include "tests/support/expected_files.h"
#include "tests/support/fake_platform.h"

namespace plot {
namespace {

// The command's picture, standard error and output for the files.
struct CommandRun {
  std::string svg, errors, output;
};
// Runs the command over a fresh fake platform and collects what it left there. A null
// parameterFile means the file does not exist, which is different from an empty one.
CommandRun commandOver(const std::string& table, const std::string* parameterFile,
                       std::vector<std::string_view> options) {
  fake::FakePlatform os;
  os.files["BJT_Transistor_vi.csv"].data = table;
  if (parameterFile) os.files["BJT_input_data.txt"].data = *parameterFile;
  // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_EQ(runPlotCommand(options), 0);
  return {os.files["BJT_Transistor_vi.svg"].data, os.standardError, os.standardOutput};
}

TEST(PlotCurveTable, InMemoryItDrawsWhatTheCommandDraws) {
  const std::string table = e2e::golden("table_default.csv");
  const std::string parameters = e2e::joined(e2e::defaultParameterRecords());
  std::string otherGain = parameters;
  // Both numbers are 21 characters wide, so the record keeps its length and only the gain changes.
  otherGain.replace(otherGain.find("     350.000000000000"), 21, "     100.000000000000");
  PlotView loadLine;
  loadLine.loadLine = LoadLine{12.0, 1000.0};
  const struct {
    const std::string* parameterFile;
    PlotView view;
    std::vector<std::string_view> options;
  } cases[] = {
      {&parameters, {}, {}},
      {&parameters, loadLine, {"--load-line", "12,1000"}},
      {&otherGain, {}, {}},  // a warning, and the table's own points
      {nullptr, loadLine, {"--load-line", "12,1000"}},
  };
  for (const auto& c : cases) {
    const CommandRun command = commandOver(table, c.parameterFile, c.options);
    PlotInput input{.table = table, .view = c.view};
    // Left unset when there is no file, to match the command's missing one.
    if (c.parameterFile) input.parameterFile = *c.parameterFile;
    const PlotOutput output = plotCurveTable(input);
    EXPECT_EQ(output.status, 0);
    // Compared as a bool, so a mismatch does not print two whole pictures.
    EXPECT_TRUE(output.svg == command.svg);
    std::string errors;
    // The messages carry neither program name nor newline; the command's standard error has both,
    // so they are added before comparing.
    for (const std::string& message : output.messages) errors += "bjt_plot: " + message + "\n";
    EXPECT_EQ(errors, command.errors);
    EXPECT_EQ(output.operatingPoints, command.output);
  }
  // The equality above would also hold if both sides ignored the parameters; this shows that they
  // reach the picture.
  EXPECT_NE(plotCurveTable({.table = table, .parameterFile = parameters}).svg.find("id=\"parameters\""),
            std::string::npos);
}

TEST(PlotCurveTable, ATableThatCannotBeDrawnIsOneMessage) {
  const PlotOutput empty = plotCurveTable({.table = ""});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.svg, "");
  EXPECT_EQ(empty.messages, std::vector<std::string>{"BJT_Transistor_vi.csv:1: an empty file: not a curve table"});
  const PlotOutput short_ = plotCurveTable({.table = "V_CE V, 0.0 uA\r\n0.0\r\n", .tableName = "t.csv"});
  EXPECT_EQ(short_.status, 1);
  EXPECT_EQ(short_.messages, std::vector<std::string>{"t.csv:2: 1 field where the header has 2"});
}

}  // namespace
}  // namespace plot
