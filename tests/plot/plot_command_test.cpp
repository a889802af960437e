// bjt_plot as a whole over files in memory: a file fault anywhere on its way
// gives one line and status 1, and leaves the older picture as it was.
#include "plot/plot_command.h"

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot/record_reader.h"
#include "tests/support/fake_platform.h"

namespace plot {
namespace {

using fake::Op;

const std::string TABLE(DEFAULT_TABLE);
const std::string PICTURE(DEFAULT_PICTURE);
const std::string OLD_PICTURE = "<svg>an older picture</svg>\n";
const std::string HEADER = "V_CE V, 0.0 uA,10.0 uA\r\n";
const std::string ROW = "0.500,1.000,2.000\r\n";

// Long enough to take three reads, so that one can fail in the middle.
const std::string& largeTable() {
  static const std::string table = [] {
    std::string text = HEADER;
    while (text.size() < 2 * RecordReader::CHUNK_SIZE + 1) text += ROW;
    return text;
  }();
  return table;
}

// The program's run over the table, beside an older picture.
struct PlotRun {
  explicit PlotRun(std::vector<std::string_view> args = {}) : args(std::move(args)) {
    os.files[TABLE].data = largeTable();
    os.files[PICTURE].data = OLD_PICTURE;
  }
  int operator()() { return runPlotCommand(args); }
  bool temporaryLeft() const {
    for (const auto& [name, file] : os.files) {
      if (fake::isTemporaryName(name)) return true;
    }
    return false;
  }

  fake::FakePlatform os;
  std::vector<std::string_view> args;
};

TEST(PlotCommand, DrawsThePictureAndLeavesNothingOpen) {
  PlotRun run;
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(run.os.standardError, "");
  EXPECT_EQ(run.os.standardOutput, "");
  EXPECT_TRUE(run.os.files[PICTURE].data.starts_with("<?xml"));
  EXPECT_EQ(run.os.files[TABLE].data, largeTable());
  EXPECT_FALSE(run.temporaryLeft());
  EXPECT_EQ(run.os.openHandles(), 0);
}

TEST(PlotCommand, EveryFileFaultGivesOneLineAndKeepsTheOlderPicture) {
  // The record the second read stops in: the first chunk holds the header
  // and the rows that end in it.
  const std::string middle =
      std::to_string(2 + (RecordReader::CHUNK_SIZE - HEADER.size()) / ROW.size());
  struct {
    Op op;
    int nth;
    std::int32_t code;
    std::string message;
  } const cases[] = {
      {Op::openFile, 1, platform::ACCESS_DENIED, TABLE + ": cannot open: Access denied"},
      {Op::readFile, 1, platform::ERRNO_CODE_BASE + EIO, TABLE + ":1: cannot read: Input/output error"},
      {Op::readFile, 2, platform::ERRNO_CODE_BASE + EIO, TABLE + ":" + middle + ": cannot read: Input/output error"},
      {Op::createReplacement, 1, platform::DISK_FULL,
       PICTURE + ": cannot create a file beside it: No space left on device"},
      {Op::writeFile, 1, platform::HANDLE_DISK_FULL, PICTURE + ": cannot write: No space left on device"},
      {Op::commitReplacement, 1, platform::ERRNO_CODE_BASE + EIO, PICTURE + ": cannot replace it: Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(fake::opName(c.op)) + " " + std::to_string(c.nth));
    PlotRun run;
    run.os.failCall(c.op, c.nth, c.code);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(run.os.standardError, "bjt_plot: " + c.message + "\n");
    EXPECT_EQ(run.os.standardOutput, "");
    EXPECT_EQ(run.os.files[PICTURE].data, OLD_PICTURE);
    EXPECT_EQ(run.os.files[TABLE].data, largeTable());
    EXPECT_FALSE(run.temporaryLeft());
    EXPECT_EQ(run.os.openHandles(), 0);
  }
}

TEST(PlotCommand, UsageGoesToStandardOutputOrItsFailureIsTold) {
  PlotRun shown({"--help"});
  EXPECT_EQ(shown(), 0);
  EXPECT_TRUE(shown.os.standardOutput.starts_with("Usage: bjt_plot [TABLE.csv [OUT.svg]]\n"));
  EXPECT_EQ(shown.os.standardError, "");

  PlotRun lost({"--help"});
  lost.os.failCall(Op::writeFile, 1, platform::ERRNO_CODE_BASE + EPIPE);
  EXPECT_EQ(lost(), 1);
  EXPECT_EQ(lost.os.standardError, "bjt_plot: standard output: cannot write: Broken pipe\n");
}

}  // namespace
}  // namespace plot
