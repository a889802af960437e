// Error reports: the three lines, the order of closing and printing, one report only.
#include "recio/errors/report.h"

#include <array>

#include <gtest/gtest.h>

#include "recio/errors/catalogue.h"
#include "recio/errors/termination.h"
#include "tests/support/layer_fixture.h"

namespace recio::testing {
using namespace recio::detail;
namespace {

using fake::Op;

const std::string PARAMETER_FILE = "BJT_input_data.txt";

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

using ErrorReport = FakeLayer;

TEST_F(ErrorReport, EndOfFileInTheParameterFile) {
  const std::string params = "title\r\n     350.000000000000    ,beta";
  os.files[PARAMETER_FILE] = fake::FakeFile{params};
  ASSERT_EQ(inquireStatement(PARAMETER_FILE.data(), PARAMETER_FILE.size()), 1);
  openStatement(13, PARAMETER_FILE.data(), PARAMETER_FILE.size());
  EXPECT_EQ(exitStatusOf([] { readStatement(13, 2); }), -1);
  EXPECT_EQ(os.standardError,
            "? MERIDEX Runtime Error:\r\n"
            "? Attempt to read past end of file\r\n"
            "? READ(UNIT=13,...\n");
  EXPECT_EQ(os.standardOutput, "");
  EXPECT_EQ(os.files[PARAMETER_FILE].data, params);
  EXPECT_EQ(os.openHandles(), 0);
  EXPECT_TRUE(unitTable().units.empty());
  EXPECT_EQ(os.lockDepth(), 1);  // the report never releases the lock
}

TEST_F(ErrorReport, ReadOnlyParameterFile) {
  os.files[PARAMETER_FILE] = fake::FakeFile{"old", true};
  EXPECT_EQ(exitStatusOf([] { openStatement(13, PARAMETER_FILE.data(), PARAMETER_FILE.size()); }), -1);
  EXPECT_EQ(os.standardError,
            "? System Error:\r\n"
            "? Access Denied.\r\n"
            "? OPEN(UNIT=13,...\n");
  EXPECT_TRUE(unitTable().units.empty());
  EXPECT_EQ(os.files[PARAMETER_FILE].data, "old");
}

TEST_F(ErrorReport, HeaderMessageAndUnitLineFollowTheCodeAndTheStatement) {
  struct Case {
    StatementKind kind;
    StatementUnit unit;
    std::int32_t code;
    std::string report;
  };
  const Case cases[] = {
      {StatementKind::write, StatementUnit::ofNumber(11), platform::DISK_FULL,
       "? System Error:\r\n? There is not enough space on the disk.\r\n? WRITE(UNIT=11,...\n"},
      {StatementKind::write, StatementUnit::ofNumber(DEFAULT_UNIT), FILE_NOT_OPEN_FOR_WRITE,
       "? MERIDEX Runtime Error:\r\n? File not open for write\r\n? WRITE(UNIT=*,...\n"},
      {StatementKind::write, StatementUnit::internalFile(), TYPE_MISMATCH,
       "? MERIDEX Runtime Error:\r\n? Variable type or size does not match edit descriptor\r\n"
       "? WRITE(UNIT=INTERNAL,...\n"},
      {StatementKind::read, StatementUnit::ofNumber(-7), ILLEGAL_UNIT,
       "? MERIDEX Runtime Error:\r\n? Unconnected or illegal unit specified\r\n? READ(UNIT=-7,...\n"},
      {StatementKind::read, StatementUnit::ofNumber(13), INTEGER_OUT_OF_RANGE,
       "? MERIDEX Runtime Error:\r\n? Integer value out of range in numeric input\r\n? READ(UNIT=13,...\n"},
      {StatementKind::close, StatementUnit::ofNumber(12), platform::HANDLE_DISK_FULL,
       "? System Error:\r\n? The disk is full.\r\n? CLOSE(UNIT=12,...\n"},
      // An INQUIRE by file name names no unit.
      {StatementKind::inquire, StatementUnit{}, BUFFER_ALLOCATION_FAILED,
       "? MERIDEX Runtime Error:\r\n? Buffer allocation failed\r\n? INQUIRE(UNIT=,...\n"},
      {StatementKind::rewind, StatementUnit::ofNumber(3), platform::INVALID_NAME,
       "? System Error:\r\n? The file name, directory name, or volume label is not syntactically correct.\r\n"
       "? REWIND(UNIT=3,...\n"},
      // Outside any statement there is no unit line.
      {StatementKind::none, StatementUnit{}, INTERNAL_ERROR,
       "? MERIDEX Runtime Error:\r\n? Internal or unknown runtime library error\r\n"},
  };
  for (const Case& c : cases) {
    resetRecordLayer();
    os.standardError.clear();
    os.writes.clear();
    statementInProgress().name.kind = c.kind;
    statementInProgress().name.unit = c.unit;
    EXPECT_EQ(exitStatusOf([&] { reportError(c.code); }), -1);
    EXPECT_EQ(os.standardError, c.report);
    // Header, message, and the unit line in two pieces.
    EXPECT_EQ(os.writesTo("<stderr>"), c.kind == StatementKind::none ? 2 : 4) << c.report;
  }
}

// A failed run leaves the files that stood on disk as they were and removes
// the ones it was making: nothing half-written appears.
TEST_F(ErrorReport, AFailedRunLeavesDiskFilesAsTheyWere) {
  os.files[PARAMETER_FILE] = fake::FakeFile{"title\r\n"};
  os.files["ReadMe2Use.txt"] = fake::FakeFile{"old notes\r\n"};
  openStatement(12, "ReadMe2Use.txt", 14);
  writeStatement(12, {"notes", ""});
  openStatement(11, "BJT_Transistor_vi.csv", 21);
  writeStatement(11, {"V_CE V,  1.0 uA"});
  openStatement(13, PARAMETER_FILE.data(), PARAMETER_FILE.size());
  EXPECT_EQ(exitStatusOf([] { readStatement(13, 2); }), -1);
  EXPECT_EQ(os.files["ReadMe2Use.txt"].data, "old notes\r\n");
  EXPECT_EQ(os.files.count("BJT_Transistor_vi.csv"), 0u);
  for (const auto& [name, file] : os.files) EXPECT_FALSE(fake::isTemporaryName(name)) << name;
  ASSERT_EQ(os.writes.size(), 4u);
  EXPECT_EQ(os.writes[0].target, "<stderr>");
  EXPECT_EQ(os.openHandles(), 0);
}

TEST_F(ErrorReport, DiskFullNamesTheWriteOrTheClose) {
  // A full buffer that cannot be written during the WRITE.
  openStatement(11, "BJT_Transistor_vi.csv", 21);
  os.failCall(Op::writeFile, 1, platform::DISK_FULL);
  EXPECT_EQ(exitStatusOf([] { writeStatement(11, {std::string(9000, '1')}); }), -1);
  EXPECT_EQ(os.standardError, "? System Error:\r\n? There is not enough space on the disk.\r\n? WRITE(UNIT=11,...\n");

  // The last buffer that cannot be written at CLOSE.
  resetRecordLayer();
  os.standardError.clear();
  openStatement(11, "BJT_Transistor_vi.csv", 21);
  writeStatement(11, {"row"});
  os.failCall(Op::writeFile, os.calls(Op::writeFile) + 1, platform::DISK_FULL);
  EXPECT_EQ(exitStatusOf([] { closeStatement(11); }), -1);
  EXPECT_EQ(os.standardError, "? System Error:\r\n? There is not enough space on the disk.\r\n? CLOSE(UNIT=11,...\n");
  EXPECT_EQ(os.openHandles(), 0);
}

TEST_F(ErrorReport, ABufferThatCannotBeWrittenWhileClosingGivesOneReportOfThatError) {
  os.files[PARAMETER_FILE] = fake::FakeFile{""};
  // Files rewritten in place (in a directory that takes no new file), whose
  // first buffer went out already: the report writes the rest out.
  os.noNewFiles = true;
  os.files["first.txt"] = fake::FakeFile{};
  os.files["second.txt"] = fake::FakeFile{};
  const std::string record(9000, 'r');
  openStatement(12, "first.txt", 9);
  writeStatement(12, {record});
  openStatement(14, "second.txt", 10);
  writeStatement(14, {record});
  openStatement(13, PARAMETER_FILE.data(), PARAMETER_FILE.size());
  os.failCall(Op::writeFile, 3, platform::DISK_FULL);  // the rest of first.txt, inside the report
  EXPECT_EQ(exitStatusOf([] { readStatement(13, 1); }), -1);
  EXPECT_EQ(os.standardError, "? System Error:\r\n? There is not enough space on the disk.\r\n");
  EXPECT_EQ(os.files["second.txt"].data, record + "\r\n");
  EXPECT_EQ(os.calls(Op::writeFile), 6);  // a buffer each, first.txt's rest, second.txt's rest, two report lines
  EXPECT_EQ(os.openHandles(), 0);
}

TEST_F(ErrorReport, ReportLinesThatCannotBeWrittenAreSkipped) {
  statementInProgress().name.kind = StatementKind::write;
  statementInProgress().name.unit = StatementUnit::ofNumber(11);
  os.failCall(Op::writeFile, 1, platform::ERRNO_CODE_BASE + EPIPE);
  EXPECT_EQ(exitStatusOf([] { reportError(READ_PAST_END_OF_FILE); }), -1);
  EXPECT_EQ(os.standardError, "? Attempt to read past end of file\r\n? WRITE(UNIT=11,...\n");
}

TEST(ReportLine, LongTextsAreWrittenWhole) {
  fake::FakePlatform os;
  const std::string text(1000, 'e');
  writeReportLine(text);
  EXPECT_EQ(os.standardError, "? " + text + "\r\n");
}

int hookCalls = 0;
void hookThatFails(std::int32_t) {
  ++hookCalls;
  reportError(INTERNAL_ERROR);
}

TEST_F(ErrorReport, AnErrorRaisedAfterTheReportEndsTheProcessAtOnce) {
  hookCalls = 0;
  exitHook = hookThatFails;
  EXPECT_EQ(exitStatusOf([] { reportError(READ_PAST_END_OF_FILE); }), -1);
  exitHook = defaultExitHook;
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(occurrences(os.standardError, "Error:"), 1u);
}

// A whole run: the parameters read, a table written over several buffer
// loads, two console lines, STOP.
void program() {
  (void)inquireStatement(PARAMETER_FILE.data(), PARAMETER_FILE.size());
  openStatement(13, PARAMETER_FILE.data(), PARAMETER_FILE.size());
  readStatement(13, 10);
  closeStatement(13);
  openStatement(11, "BJT_Transistor_vi.csv", 21);
  writeStatement(11, std::vector<std::string>(600, " 0.0, 1.3, 2.6, 3.9, 5.2, 6.5, 7.8"));
  closeStatement(11);
  writeStatement(DEFAULT_UNIT, {"Output admittance"});
  writeStatement(DEFAULT_UNIT, {"Normal exit."});
  stopProgram();
}

std::string parameterFile() {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// Every platform call that can fail is failed in turn: either nothing needed
// it, or exactly one report appears, the program ends with -1 and every file
// is closed.
TEST(FaultSweep, EveryFailingPlatformCallGivesOneReportAndClosesEverything) {
  std::array<int, fake::OP_COUNT> calls{};
  {
    fake::FakePlatform os;
    resetRecordLayer();
    os.files[PARAMETER_FILE] = fake::FakeFile{parameterFile()};
    os.files["BJT_Transistor_vi.csv"] = fake::FakeFile{std::string(30000, 'o')};
    ASSERT_EQ(exitStatusOf(program), 0);
    ASSERT_EQ(os.standardError, "");
    for (int op = 0; op < fake::OP_COUNT; ++op) calls[op] = os.calls(static_cast<Op>(op));
    EXPECT_EQ(calls[static_cast<int>(Op::writeFile)], 5);  // three table loads, two console lines
  }
  for (int op = 0; op < fake::OP_COUNT; ++op) {
    for (int nth = 1; nth <= calls[op]; ++nth) {
      fake::FakePlatform os;
      resetRecordLayer();
      os.files[PARAMETER_FILE] = fake::FakeFile{parameterFile()};
      os.files["BJT_Transistor_vi.csv"] = fake::FakeFile{std::string(30000, 'o')};
      os.failCall(static_cast<Op>(op), nth, platform::DISK_FULL);
      const std::int32_t status = exitStatusOf(program);
      SCOPED_TRACE(std::string(fake::opName(static_cast<Op>(op))) + " #" + std::to_string(nth));
      EXPECT_EQ(os.openHandles(), 0);
      if (status == 0) {
        EXPECT_EQ(os.standardError, "");
        continue;
      }
      EXPECT_EQ(status, -1);
      // A failed probe reads as a missing file, so the failure may show
      // later as a short parameter file.
      EXPECT_EQ(occurrences(os.standardError, "? System Error:\r\n") +
                    occurrences(os.standardError, "? MERIDEX Runtime Error:\r\n"),
                1u);
      EXPECT_EQ(occurrences(os.standardError, "Error:"), 1u);
      EXPECT_EQ(os.standardError.back(), '\n');
    }
  }
  resetRecordLayer();
}

}  // namespace
}  // namespace recio::testing
