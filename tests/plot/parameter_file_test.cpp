// The parameter file read as bjt_vi reads it, and only taken when it made the table.
#include "plot/parameter_file.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/parameter_file.h"
#include "app/parameters.h"
#include "plot/path_name.h"
#include "recio/format/statements/statement_in_progress.h"
#include "tests/support/expected_files.h"
#include "tests/support/fake_platform.h"

namespace plot {
namespace {

// The file bjt_vi writes with its defaults.
const std::vector<std::string> DEFAULT_FILE = e2e::defaultParameterRecords();

// Records end in CR LF unless a test asks for another ending.
std::string joined(const std::vector<std::string>& lines, const char* end = "\r\n") { return e2e::joined(lines, end); }

// The file with line `n` (from 1) replaced.
std::string withLine(std::size_t n, const std::string& text) {
  // The change is made on a copy, so DEFAULT_FILE stays intact for the next case. `n` has to be at
  // least 1 and no more than the number of records, because the index is not checked.
  std::vector<std::string> lines = DEFAULT_FILE;
  lines[n - 1] = text;
  return joined(lines);
}

// As a run of the plotter of its own: TABSIZE and the options read afresh.
ParameterFileRead readFrom(const std::string& bytes, std::map<std::string, std::string> environment = {}) {
  // The order counts: the reset, the environment and the file must be in place before the read.
  // Without the reset, a TABSIZE taken up by an earlier call could still decide the tab stops of
  // this one.
  recio::detail::resetRecordLayer();
  fake::FakePlatform os;
  os.environment = std::move(environment);
  os.files["dir/BJT_input_data.txt"].data = bytes;
  return readParameterFile("dir/BJT_input_data.txt");
}

// With "\n\r" the carriage return comes after the line feed, yet the values must come out the same
// as with the other two endings.
TEST(ParameterFile, TheDefaultFileReadsAsTheDefaults) {
  const bjt::TransistorParameters defaults = bjt::defaultParameters();
  for (const char* end : {"\r\n", "\n", "\n\r"}) {
    const ParameterFileRead read = readFrom(joined(DEFAULT_FILE, end));
    ASSERT_EQ(read.status, ParameterFileRead::Status::read) << read.why;
    const TransistorParameters& p = read.parameters;
    EXPECT_EQ(p.NIBase, defaults.NIBase);
    // `line.real` is a pointer to a member, so one loop compares the same field of both structs.
    // Integer lines are passed over; NIBase has its own check before the loop.
    for (const bjt::ParameterLine& line : bjt::PARAMETER_LINES) {
      if (!line.integer()) {
        EXPECT_EQ(p.*line.real, defaults.*line.real) << line.name;
      }
    }
  }
  // Only what follows the last separator is replaced: a bare table name gives a bare file name,
  // and a directory is kept as it was written.
  EXPECT_EQ(parameterFileBeside("BJT_Transistor_vi.csv"), "BJT_input_data.txt");
  EXPECT_EQ(parameterFileBeside("runs/7/t.csv"), "runs/7/BJT_input_data.txt");
  // On Windows a '\' separates and a drive begins a name; elsewhere both are characters of a name.
  EXPECT_EQ(parameterFileBeside("runs\\7\\t.csv"),
            BACKSLASH_SEPARATES ? "runs\\7\\BJT_input_data.txt" : "BJT_input_data.txt");
  EXPECT_EQ(parameterFileBeside("C:t.csv"), BACKSLASH_SEPARATES ? "C:BJT_input_data.txt" : "BJT_input_data.txt");
}

// A field without a point is scaled by 1e-15 before its exponent applies: "1e3" is 1 * 1e-15 *
// 1000 = 1e-12. A written point overrides that, so "3.5E2" is 3.5 * 100 = 350.
TEST(ParameterFile, ARealFieldReadsAsBjtViReadsIt) {
  const double inf = std::numeric_limits<double>::infinity();
  struct {
    std::string field;
    double beta;
  } const cases[] = {
      {"350.", 350.0},
      {"                     350.,beta", 350.0},
      {"350", 350e-15},                        // 15 implied decimals
      {"1e3", 1e-12},                          // the implied point before the exponent too
      {"3.5E2", 350.0},
      {"3.5d2", 350.0},
      {"3.5+2", 350.0},
      {"3 50.0", 350.0},                       // blanks are ignored
      {"", 0.0},
      {"          ", 0.0},
      {",beta", 0.0},
      {"350.,beta", 350.0},
      {"350,beta", 350e-15},
      {"1.5.3", 1.5},
      {"1.0-2-3", 0.01},
      {"2.5q7", 2.5},
      {"Inf", inf},
      {" -inf", -inf},
      {"1.0e400", inf},
      {"1.0e-400", 0.0},
      // 17 digits, the last truncated as the run's conversion does (not the
      // correctly rounded -12.345678901234567).
      {"-12345678901234567", -12.345678901234566},
      {"                        350.", 3e-15},  // only column 25 is read: "3"
      {"\t\t\t1.5", 1e-15},                    // tabs to column 25: "1" is the field's last column
  };
  for (const auto& c : cases) {
    const ParameterFileRead read = readFrom(withLine(2, c.field));
    ASSERT_EQ(read.status, ParameterFileRead::Status::read) << c.field << ": " << read.why;
    EXPECT_EQ(read.parameters.beta, c.beta) << c.field;
  }
  // These two stand outside the table because == cannot check them: NaN is not equal to itself,
  // and the minus zero that "-" gives is equal to 0.0, so only its sign bit tells.
  EXPECT_TRUE(std::isnan(readFrom(withLine(2, "NaN")).parameters.beta));
  EXPECT_TRUE(std::signbit(readFrom(withLine(2, "-")).parameters.beta));
  // TABSIZE as bjt_vi takes it.
  EXPECT_EQ(readFrom(withLine(2, "\t1.5"), {{"TABSIZE", "4"}}).parameters.beta, 1.5);
  EXPECT_EQ(readFrom(withLine(2, "\t1.5"), {{"TABSIZE", "0"}}).parameters.beta, 1.5);
  // Three tabs tell the tab stops apart. With stops of 8 the "1" lands in column 25, the field's
  // last, and reads as 1e-15, which is what "-3" gives. With "x" the tabs take less room and the
  // whole 1.5 stays inside the field.
  EXPECT_EQ(readFrom(withLine(2, "\t\t\t1.5"), {{"TABSIZE", "-3"}}).parameters.beta, 1e-15);
  EXPECT_EQ(readFrom(withLine(2, "\t\t\t1.5"), {{"TABSIZE", "x"}}).parameters.beta, 1.5);
  // Beyond 32 bits: the default stops of 8, as in the run.
  EXPECT_EQ(readFrom(withLine(2, "\t\t\t1.5"), {{"TABSIZE", "3000000000"}}).parameters.beta, 1e-15);
}

TEST(ParameterFile, WhatBjtViRefusesGivesNoParameters) {
  struct {
    std::size_t line;
    std::string text;
  } const cases[] = {
      {2, "12x"}, {2, "1/2"}, {2, "+ inf"}, {2, "2OO."}, {7, "6.0"}, {7, "six"}, {7, "6e0"},
      {7, "4294967302"},  // beyond 32 bits: out of range, not wrapped
  };
  for (const auto& c : cases) {
    const ParameterFileRead read = readFrom(withLine(c.line, c.text));
    EXPECT_EQ(read.status, ParameterFileRead::Status::unreadable) << c.text;
    EXPECT_EQ(read.why, "line " + std::to_string(c.line) + " cannot be read as bjt_vi reads it") << c.text;
  }
  // Nine records remain. The missing tenth is an error of its own kind, told by another message
  // than a line that is there but cannot be read.
  std::vector<std::string> short_ = DEFAULT_FILE;
  short_.pop_back();
  const ParameterFileRead read = readFrom(joined(short_));
  EXPECT_EQ(read.status, ParameterFileRead::Status::unreadable);
  EXPECT_EQ(read.why, "ends before its line 10, which bjt_vi reads");

  // readFrom has no way to make a call fail, so this part sets up its own platform.
  fake::FakePlatform os;
  os.files["failing.txt"].data = joined(DEFAULT_FILE);
  os.failCall(fake::Op::readFile, 1, platform::ERRNO_CODE_BASE + 5);  // EIO
  const ParameterFileRead failing = readParameterFile("failing.txt");
  EXPECT_EQ(failing.status, ParameterFileRead::Status::unreadable);
  EXPECT_EQ(failing.why, "cannot read line 1: Input/output error");
  // A failed read must still close the file it had opened.
  EXPECT_EQ(os.openHandles(), 0);
  // This has to come before the next statement: until then the fake holds no file of this name,
  // which gives `absent`. Naming it through operator[] creates it, and a file that exists but
  // cannot be opened is `unreadable`.
  EXPECT_EQ(readParameterFile("BJT_input_data.txt").status, ParameterFileRead::Status::absent);
  os.files["BJT_input_data.txt"].unreadable = true;
  const ParameterFileRead denied = readParameterFile("BJT_input_data.txt");
  EXPECT_EQ(denied.status, ParameterFileRead::Status::unreadable);
  EXPECT_EQ(denied.why, "cannot open: Access denied");
}

// Blanks drop out wherever they stand, so "1 2" joins to 12. A field without a digit, empty or a
// lone "-", reads as 0 and is not refused.
TEST(ParameterFile, NIBaseIsDigitsWithASign) {
  const struct {
    std::string field;
    std::int32_t NIBase;
  } cases[] = {{"6", 6}, {" +6 ", 6}, {"-6", -6}, {"", 0}, {"-", 0}, {"1 2", 12}};
  for (const auto& c : cases) {
    const ParameterFileRead read = readFrom(withLine(7, c.field));
    ASSERT_EQ(read.status, ParameterFileRead::Status::read) << c.field;
    EXPECT_EQ(read.parameters.NIBase, c.NIBase) << c.field;
  }
}

// A NaN in the list stands for a field of asterisks. A `notFinite` field therefore cannot be made
// here, and the test that needs one builds it by hand.
std::vector<HeaderCurrent> header(std::initializer_list<double> microamperes) {
  std::vector<HeaderCurrent> currents;
  for (double value : microamperes) {
    if (std::isnan(value)) {
      currents.push_back({HeaderCurrent::Kind::asterisks, 0, value});
    } else {
      currents.push_back({HeaderCurrent::Kind::number, 1, value});
    }
  }
  return currents;
}

TEST(ParameterFile, TakenOnlyWhenItGivesTheTablesHeader) {
  const double stars = std::numeric_limits<double>::quiet_NaN();
  // The default step of 10 uA with NIBase 6 gives seven currents, 0 to 60, since the curves run
  // from 0 up to and including NIBase.
  TransistorParameters p = readFrom(joined(DEFAULT_FILE)).parameters;
  EXPECT_TRUE(parametersMatchHeader(p, header({0.0, 10.0, 20.0, 30.0, 40.0, 50.0, 60.0})));
  EXPECT_FALSE(parametersMatchHeader(p, header({0.0, 10.0, 20.0, 30.0, 40.0, 50.0})));          // a curve less
  EXPECT_FALSE(parametersMatchHeader(p, header({0.0, 10.0, 20.0, 30.0, 40.0, 50.0, 60.0, 70.0})));
  EXPECT_FALSE(parametersMatchHeader(p, header({0.0, 12.0, 24.0, 36.0, 48.0, 60.0, 72.0})));    // edited since
  // Twelve curves reach 110 uA. "100.0" needs five characters and F4.1 has four, so 100 and 110
  // must be asterisks, while asterisks in the place of 20.0 do not match.
  p.NIBase = 11;
  EXPECT_TRUE(parametersMatchHeader(p, header({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, stars, stars})));
  EXPECT_FALSE(parametersMatchHeader(p, header({0, 10, stars, 30, 40, 50, 60, 70, 80, 90, stars, stars})));
  p.IBDelta = 0.33333e-6;  // F4.1 rounds each to a tenth
  p.NIBase = 3;
  // The products 0.33333, 0.66666 and 0.99999 round to 0.3, 0.7 and 1.0. A 0.6 in the header would
  // be truncation, which is no match.
  EXPECT_TRUE(parametersMatchHeader(p, header({0.0, 0.3, 0.7, 1.0})));
  EXPECT_FALSE(parametersMatchHeader(p, header({0.0, 0.3, 0.6, 1.0})));
  // NIBase + 1 is 0 here: no curves, so an empty header is the matching one.
  p.NIBase = -1;
  EXPECT_TRUE(parametersMatchHeader(p, header({})));
  // 0 times NaN is NaN, so even the curve of base current 0 has no finite header value.
  p.IBDelta = std::numeric_limits<double>::quiet_NaN();
  p.NIBase = 0;
  const std::vector<HeaderCurrent> notANumber = {
      {HeaderCurrent::Kind::notFinite, 0, std::numeric_limits<double>::quiet_NaN()}};
  EXPECT_TRUE(parametersMatchHeader(p, notANumber));
}

}  // namespace
}  // namespace plot
