// Termination: endProgram's order, a failure while closing, STOP and its code.
#include "recio/errors/termination.h"

#include <gtest/gtest.h>

#include "tests/support/layer_fixture.h"

namespace recio::testing {
using namespace recio::detail;
namespace {

using fake::Op;

// What the exit hook saw when it ran.
struct HookView {
  int calls = 0;
  std::int32_t status = 0;
  std::string table;  // the table file's bytes
  int openHandles = 0;
  int lockDepth = 0;
};
HookView seen;
fake::FakePlatform* watched = nullptr;

void watchingHook(std::int32_t status) {
  ++seen.calls;
  seen.status = status;
  seen.table = watched->files["table.csv"].data;
  seen.openHandles = watched->openHandles();
  seen.lockDepth = watched->lockDepth();
}

class Termination : public FakeLayer {
 protected:
  void SetUp() override {
    FakeLayer::SetUp();
    seen = HookView{};
    watched = &os;
    exitHook = watchingHook;
  }
  void TearDown() override {
    exitHook = defaultExitHook;
    watched = nullptr;
    FakeLayer::TearDown();
  }
};

TEST_F(Termination, StopClosesEveryFileBeforeTheHookAndEndsWithZero) {
  openStatement(11, "table.csv", 9);
  writeStatement(11, {"row 1", "row 2"});
  writeStatement(DEFAULT_UNIT, {" Normal exit."});
  const int closesBefore = os.calls(Op::closeFile);
  EXPECT_EQ(exitStatusOf([] { stopProgram(); }), 0);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.status, 0);
  EXPECT_EQ(seen.table, "row 1\r\nrow 2\r\n");
  EXPECT_EQ(seen.openHandles, 0);
  EXPECT_EQ(seen.lockDepth, 1);  // STOP holds the lock to the end
  // The console units are passed over: only the file was closed, and took
  // its name, being one the run created.
  EXPECT_EQ(os.calls(Op::closeFile) - closesBefore, 0);
  EXPECT_EQ(os.calls(Op::commitReplacement), 1);
  EXPECT_TRUE(unitTable().units.empty());
  EXPECT_EQ(os.standardOutput, " Normal exit.\r\n");
  EXPECT_EQ(os.standardError, "");
}

TEST_F(Termination, EndProgramPassesItsStatusOn) {
  EXPECT_EQ(exitStatusOf([] { endProgram(3); }), 3);
  EXPECT_EQ(seen.status, 3);
}

// A program's own failure in the layer's manner: nothing it was writing
// takes a name, the held files included, and the lines are a report's.
TEST_F(Termination, AProgramsOwnFailureLeavesEveryNameAsItWas) {
  os.files["table.csv"].data = "old\r\n";
  holdFileNamesStatement();
  openStatement(12, "notes.txt", 9);
  writeStatement(12, {"notes"});
  closeStatement(12);
  openStatement(11, "table.csv", 9);
  writeStatement(11, {"new"});
  const std::string_view lines[] = {"Table refused:", "because."};
  EXPECT_EQ(exitStatusOf([&] { recio::reportFailure(lines); }), -1);
  EXPECT_EQ(os.standardError, "? Table refused:\r\n? because.\r\n");
  EXPECT_EQ(os.files["table.csv"].data, "old\r\n");
  EXPECT_EQ(os.files.count("notes.txt"), 0u);
  EXPECT_EQ(os.openHandles(), 0);
  EXPECT_EQ(seen.status, -1);
}

TEST_F(Termination, ABufferThatCannotBeWrittenAtTheEndIsReportedOnceWithMinusOne) {
  // Files that were there, so the report still writes out what it can.
  os.files["table.csv"] = fake::FakeFile{};
  os.files["notes.txt"] = fake::FakeFile{};
  openStatement(11, "table.csv", 9);
  writeStatement(11, {"lost"});
  openStatement(12, "notes.txt", 9);
  writeStatement(12, {"kept"});
  os.failCall(Op::writeFile, 1, platform::DISK_FULL);
  EXPECT_EQ(exitStatusOf([] { stopProgram(); }), -1);
  // No unit line: the failure came from closing all units, not a statement.
  EXPECT_EQ(os.standardError, "? System Error:\r\n? There is not enough space on the disk.\r\n");
  EXPECT_EQ(os.files["notes.txt"].data, "kept\r\n");
  EXPECT_EQ(os.calls(Op::writeFile), 4);  // table.csv once, notes.txt once, two report lines
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.status, -1);
  EXPECT_EQ(os.openHandles(), 0);
}

TEST_F(Termination, StopWritesItsCodeOnlyUnderPrintStop) {
  struct Case {
    const char* flags;
    std::string code;
    std::string written;
  };
  const Case cases[] = {
      {"-printstop", "", " STOP\r\n"},
      {"-printstop", " ", " STOP \r\n"},  // a single blank is no code
      {"-printstop", "42", " STOP 42\r\n"},
      {"-printstop", "  ", " STOP   \r\n"},
      {"", "42", ""},
  };
  for (const Case& c : cases) {
    resetRecordLayer();
    os.standardError.clear();
    os.environment["ZEPHRA_RT_FLAGS"] = c.flags;
    loadRuntimeOptions();
    EXPECT_EQ(exitStatusOf([&] { stopProgram(c.code.data(), c.code.size()); }), 0);
    EXPECT_EQ(os.standardError, c.written) << '[' << c.code << ']';
    EXPECT_EQ(os.standardOutput, "");
  }
  // STOP without a code prints nothing, whatever the options say.
  os.standardError.clear();
  EXPECT_EQ(exitStatusOf([] { stopProgram(); }), 0);
  EXPECT_EQ(os.standardError, "");
}

}  // namespace
}  // namespace recio::testing
