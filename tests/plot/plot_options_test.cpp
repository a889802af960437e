// The command line: every option with good and bad values, the names and their defaults.
#include "plot/plot_options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot/path_name.h"

namespace plot {
namespace {

// Runs argument lists through readPlotCommandLine and checks what comes back: the action, the
// parsed options or the problem text. Two of the tests loop over tables that hold arguments beside
// expected results; the third reads single lines that mix the options. The calls go through this
// helper, whose views borrow the strings in args. With a braced list at the call those strings
// live only until the end of that full expression.
PlotCommandLine read(const std::vector<std::string>& args) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  return readPlotCommandLine(views);
}

TEST(PlotOptions, NamesAndTheirDefaults) {
  // A missing picture name is made from the table's: the extension of the last path component is
  // swapped for .svg. So runs/a.b/table keeps the dot of its directory, and .hidden and t. have no
  // extension to swap, which gives .hidden.svg and t..svg. A table named - makes the picture - as
  // well. After -- an argument is a name even with a dash in front, as -x.csv shows.
  struct {
    std::vector<std::string> args;
    std::string table, picture;
  } const cases[] = {
      {{}, "BJT_Transistor_vi.csv", "BJT_Transistor_vi.svg"},
      {{"t2.csv"}, "t2.csv", "t2.svg"},
      {{"runs/a.b/t2.CSV"}, "runs/a.b/t2.CSV", "runs/a.b/t2.svg"},
      {{"runs/a.b/table"}, "runs/a.b/table", "runs/a.b/table.svg"},
      {{".hidden"}, ".hidden", ".hidden.svg"},
      {{"t.svg"}, "t.svg", "t.svg.svg"},  // never the table's own name
      {{"t."}, "t.", "t..svg"},
      {{"BJT_Transistor_vi.csv"}, "BJT_Transistor_vi.csv", "BJT_Transistor_vi.svg"},
      {{"-"}, "-", "-"},
      {{"-", "p.svg"}, "-", "p.svg"},
      {{"t.csv", "-"}, "t.csv", "-"},
      {{"--", "-x.csv"}, "-x.csv", "-x.svg"},
      {{"--knee", "t.csv", "--vce-max", "2", "p.svg"}, "t.csv", "p.svg"},
      // The extension of the last component: on Windows that follows a '\' too.
      {{"run.1\\table"}, "run.1\\table", BACKSLASH_SEPARATES ? "run.1\\table.svg" : "run.svg"},
  };
  for (const auto& c : cases) {
    const PlotCommandLine line = read(c.args);
    ASSERT_EQ(line.action, PlotCommandLine::Action::draw) << line.problem;
    EXPECT_EQ(line.options.table, c.table);
    EXPECT_EQ(line.options.picture, c.picture);
  }
}

TEST(PlotOptions, ValuesAsTheNextArgumentOrAfterAnEqualsSign) {
  // Both spellings are mixed with a flag in between, so a value taken from the wrong argument
  // would show in the checks below.
  const PlotCommandLine line = read({"--vce-max=2.5", "--ic-max", "1e1", "--knee", "--load-line", "12,1e3"});
  ASSERT_EQ(line.action, PlotCommandLine::Action::draw) << line.problem;
  EXPECT_EQ(line.options.vceMax, 2.5);
  EXPECT_EQ(line.options.icMax, 10.0);
  EXPECT_TRUE(line.options.knee);
  EXPECT_FALSE(line.options.narrow);
  EXPECT_TRUE(read({"t.csv", "--narrow"}).options.narrow);
  ASSERT_TRUE(line.options.loadLine);
  EXPECT_EQ(line.options.loadLine->supplyVolts, 12.0);
  EXPECT_EQ(line.options.loadLine->collectorOhms, 1000.0);
  EXPECT_EQ(read({"--vce-max", "3", "--vce-max=+4"}).options.vceMax, 4.0);  // the last one counts
  // 1e297 V across 1 ohm is 1e297 A, which is 1e300 mA: exactly at the bound, and so still
  // accepted.
  EXPECT_EQ(read({"--load-line", "1e297,1"}).options.loadLine->milliamperesAt(0.0), 1e300);  // the largest drawn
  // Help wins over the bad option after it, so the action is not usageError.
  EXPECT_EQ(read({"--help", "--bad"}).action, PlotCommandLine::Action::help);
  EXPECT_EQ(read({"-h"}).action, PlotCommandLine::Action::help);
  EXPECT_EQ(read({"x.csv", "--version"}).action, PlotCommandLine::Action::version);
}

TEST(PlotOptions, WrongArgumentsAreOneLineEach) {
  const std::string usage = " (bjt_plot --help shows the usage)";
  // The common ending is left out here and added in the loop. A value option takes the next
  // argument whatever it looks like, so --knee or an empty string is refused as a value. The
  // 202-byte option is cut after 160 bytes, two dashes and 158 letters, and its full length is
  // told. A load line is also judged by its current at 0 V: 1e300 V over 1 ohm is 1e303 mA, past
  // the bound. A lone - names the table and by default the picture too, so it clashes with the
  // printed points.
  struct {
    std::vector<std::string> args;
    std::string problem;
  } const cases[] = {
      {{"-o", "x.svg"}, "unknown option \"-o\""},
      {{"--vce"}, "unknown option \"--vce\""},
      {{"--knee=2"}, "--knee takes no value"},
      {{"--narrow=1"}, "--narrow takes no value"},
      {{"--version=1"}, "--version takes no value"},
      {{"--\x1b[31m"}, "unknown option \"--\\x1b[31m\""},
      {{"--" + std::string(200, 'x')}, "unknown option \"--" + std::string(158, 'x') + "\"... (202 bytes)"},
      {{"a.csv", "b.svg", "c"}, "too many arguments"},
      {{""}, "an empty name"},
      {{"--vce-max"}, "--vce-max needs a value"},
      {{"--vce-max", "0"}, "--vce-max wants a voltage in V above 0, not \"0\""},
      {{"--vce-max", "-2"}, "--vce-max wants a voltage in V above 0, not \"-2\""},
      {{"--vce-max=2V"}, "--vce-max wants a voltage in V above 0, not \"2V\""},
      {{"--vce-max", "inf"}, "--vce-max wants a voltage in V above 0, not \"inf\""},
      {{"--vce-max", "nan"}, "--vce-max wants a voltage in V above 0, not \"nan\""},
      {{"--vce-max", "1e999"}, "--vce-max wants a voltage in V above 0, not \"1e999\""},
      {{"--vce-max", "", "t.csv"}, "--vce-max wants a voltage in V above 0, not \"\""},
      {{"--vce-max", "--knee"}, "--vce-max wants a voltage in V above 0, not \"--knee\""},
      {{"--ic-max"}, "--ic-max needs a value"},
      {{"--ic-max", "0x10"}, "--ic-max wants a current in mA above 0, not \"0x10\""},
      {{"--ic-max= 5"}, "--ic-max wants a current in mA above 0, not \" 5\""},
      {{"--load-line"}, "--load-line needs a value"},
      {{"--load-line", "12"}, "--load-line wants VCC,RC (the supply in V and the collector resistor in ohms, both "
                               "above 0, e.g. 12,1000), not \"12\""},
      {{"--load-line", "12,0"}, "--load-line wants VCC,RC (the supply in V and the collector resistor in ohms, both "
                                 "above 0, e.g. 12,1000), not \"12,0\""},
      {{"--load-line=12,1k"}, "--load-line wants VCC,RC (the supply in V and the collector resistor in ohms, both "
                               "above 0, e.g. 12,1000), not \"12,1k\""},
      {{"--load-line", "12,1000,5"}, "--load-line wants VCC,RC (the supply in V and the collector resistor in "
                                      "ohms, both above 0, e.g. 12,1000), not \"12,1000,5\""},
      {{"--load-line", "-12,1000"}, "--load-line wants VCC,RC (the supply in V and the collector resistor in "
                                     "ohms, both above 0, e.g. 12,1000), not \"-12,1000\""},
      // A supply through a resistor that gives no finite current at 0 V (the
      // line's other end), or one beyond all that is drawn.
      {{"--load-line", "1e300,1e-300"},
       "--load-line \"1e300,1e-300\" meets V_CE = 0 at more than 1e300 mA, beyond what the picture draws"},
      {{"--load-line", "12,1e-320"},
       "--load-line \"12,1e-320\" meets V_CE = 0 at more than 1e300 mA, beyond what the picture draws"},
      {{"--load-line", "1e300,1"},
       "--load-line \"1e300,1\" meets V_CE = 0 at more than 1e300 mA, beyond what the picture draws"},
      {{"--load-line", "12,1000", "t.csv", "-"},
       "--load-line prints its operating points on standard output, so the picture needs a file name"},
      {{"--load-line", "12,1000", "-"},
       "--load-line prints its operating points on standard output, so the picture needs a file name"},
  };
  for (const auto& c : cases) {
    const PlotCommandLine line = read(c.args);
    EXPECT_EQ(line.action, PlotCommandLine::Action::usageError) << c.problem;
    EXPECT_EQ(line.problem, c.problem + usage);
    // Arguments are quoted in the message, so a control byte in one must not split the line; the
    // escape character above is expected spelled out for that.
    EXPECT_EQ(line.problem.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace plot
