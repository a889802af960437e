// The unit table: lookup and the console, connection, CLOSE, INQUIRE, close-all.
#include "recio/units/unit_table.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "recio/errors/catalogue.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/param_name.h"

namespace recio::testing {
using namespace recio::detail;
namespace {

using Kind = StatementKind;

struct LookupCase {
  const char* flags;  // ZEPHRA_RT_FLAGS
  std::int32_t number;
  Kind kind;
  std::int32_t code;
  std::int32_t found;  // number of the unit found, 0 for none
  std::vector<std::int32_t> table;
};

class UnitLookup : public FakeLayer, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(UnitLookup, MapsConsoleNumbersAndCreatesConsoleUnitsOnFirstUse) {
  const LookupCase& c = GetParam();
  os.environment["ZEPHRA_RT_FLAGS"] = c.flags;
  loadRuntimeOptions();
  Unit* unit = nullptr;
  EXPECT_EQ(findUnit(c.number, c.kind, unit), c.code);
  EXPECT_EQ(unit == nullptr ? 0 : unit->number, c.found);
  EXPECT_EQ(tableNumbers(), c.table);
}

// The unit, the statement and the options: "Star_Write", "Unit9_Read_connectunit9".
std::string lookupCaseName(const ::testing::TestParamInfo<LookupCase>& info) {
  const LookupCase& c = info.param;
  static const char* const kinds[] = {"Rewind", "Backspace", "Open", "Close", "Inquire", "Read", "Write", "Endfile"};
  const auto kind = static_cast<std::size_t>(c.kind);
  std::string name = c.number == DEFAULT_UNIT ? "Star"
                     : c.number < 0          ? "UnitMinus" + std::to_string(-c.number)
                                             : "Unit" + std::to_string(c.number);
  name += '_';
  name += kind < std::size(kinds) ? kinds[kind] : "None";
  if (*c.flags != '\0') name += "_" + testnames::paramName(c.flags);
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, UnitLookup,
    ::testing::Values(
        // Standard input and output come together, input first.
        LookupCase{"", DEFAULT_UNIT, Kind::write, 0, STDOUT_UNIT, {STDIN_UNIT, STDOUT_UNIT}},
        LookupCase{"", DEFAULT_UNIT, Kind::read, 0, STDIN_UNIT, {STDIN_UNIT, STDOUT_UNIT}},
        LookupCase{"", 6, Kind::write, 0, STDOUT_UNIT, {STDIN_UNIT, STDOUT_UNIT}},
        LookupCase{"", 5, Kind::read, 0, STDIN_UNIT, {STDIN_UNIT, STDOUT_UNIT}},
        LookupCase{"", 0, Kind::write, 0, STDERR_UNIT, {STDERR_UNIT}},
        // Unit 9 is ordinary unless the console is asked for.
        LookupCase{"", 9, Kind::write, 0, 0, {}},
        LookupCase{"-connectunit9", 9, Kind::write, 0, STDOUT_UNIT, {STDIN_UNIT, STDOUT_UNIT}},
        LookupCase{"-connectunit9", 9, Kind::read, 0, STDIN_UNIT, {STDIN_UNIT, STDOUT_UNIT}},
        LookupCase{"", 7, Kind::write, 0, 0, {}},
        // A statement that names a file, or CLOSE and INQUIRE, never maps.
        LookupCase{"", 6, Kind::open, 0, 0, {}}, LookupCase{"", 6, Kind::close, 0, 0, {}},
        LookupCase{"", 5, Kind::inquire, 0, 0, {}},
        // The reserved numbers are not for statements; * only for READ and WRITE.
        LookupCase{"", STDOUT_UNIT, Kind::write, ILLEGAL_UNIT, 0, {}},
        LookupCase{"", -5, Kind::read, ILLEGAL_UNIT, 0, {}},
        LookupCase{"", DEFAULT_UNIT, Kind::close, ILLEGAL_UNIT, 0, {}},
        LookupCase{"", DEFAULT_UNIT, Kind::open, ILLEGAL_UNIT, 0, {}}),
    lookupCaseName);

TEST_F(FakeLayer, ConsoleUnitsAreMadeOnceWithTheirFlags) {
  os.environment["TABSIZE"] = "4";
  loadRuntimeOptions();
  Unit* output = nullptr;
  ASSERT_EQ(findUnit(DEFAULT_UNIT, Kind::write, output), 0);
  Unit* input = nullptr;
  ASSERT_EQ(findUnit(DEFAULT_UNIT, Kind::read, input), 0);
  Unit* again = nullptr;
  ASSERT_EQ(findUnit(6, Kind::write, again), 0);
  EXPECT_EQ(again, output);
  EXPECT_EQ(tableNumbers(), (std::vector<std::int32_t>{STDIN_UNIT, STDOUT_UNIT}));

  const std::uint32_t console = Unit::consoleUnit | Unit::unbuffered | Unit::padRecords;
  EXPECT_EQ(output->flags, console | Unit::canWrite);
  EXPECT_EQ(input->flags, console | Unit::canRead);
  EXPECT_EQ(output->bufferSize, CONSOLE_BUFFER_SIZE);
  EXPECT_EQ(output->tabSize, 4);
  EXPECT_TRUE(output->fileName.empty());
  EXPECT_EQ(output->transferHandle(), os.standardHandle(platform::StandardStream::output));
  EXPECT_EQ(input->transferHandle(), os.standardHandle(platform::StandardStream::input));
  EXPECT_EQ(os.calls(fake::Op::openFile), 0);
}

TEST_F(FakeLayer, ConsoleUnitsUnderDefaultCarriageHaveCarriageControl) {
  os.environment["ZEPHRA_RT_FLAGS"] = "-defaultcarriage";
  loadRuntimeOptions();
  Unit* error = nullptr;
  ASSERT_EQ(findUnit(0, Kind::write, error), 0);
  EXPECT_TRUE(error->has(Unit::carriageControl));
  EXPECT_EQ(error->transferHandle(), os.standardHandle(platform::StandardStream::error));
}

TEST_F(FakeLayer, AConnectedNumberMeansItsFileConsoleNumbersIncluded) {
  openOrFail(6, "six.txt");
  Unit* unit = nullptr;
  ASSERT_EQ(findUnit(6, Kind::write, unit), 0);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->fileName, "six.txt");
  EXPECT_EQ(tableNumbers(), std::vector<std::int32_t>{6});
}

TEST_F(FakeLayer, ImplicitConnectionUsesTheDefaultFileName) {
  loadRuntimeOptions();
  Unit* unit = nullptr;
  ASSERT_EQ(findOrConnectUnit(7, Kind::write, unit), 0);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->fileName, "fort.7");
  // A new file: written beside its name, which it takes at CLOSE.
  EXPECT_FALSE(os.files.count("fort.7"));
  EXPECT_TRUE(unit->createdFile());
  EXPECT_TRUE(os.files.count(unit->replacement.temporaryName));
  EXPECT_EQ(unit->flags, Unit::canRead | Unit::canWrite | Unit::padRecords | Unit::truncatePending);
  EXPECT_EQ(unit->bufferSize, FILE_BUFFER_SIZE);

  // CLOSE and the other non-transfer statements never connect.
  ASSERT_EQ(findOrConnectUnit(8, Kind::close, unit), 0);
  EXPECT_EQ(unit, nullptr);
  EXPECT_EQ(tableNumbers(), std::vector<std::int32_t>{7});
}

TEST_F(FakeLayer, ImplicitNamesUnderVaxNamesHaveAtLeastThreeDigits) {
  os.environment["ZEPHRA_RT_FLAGS"] = "-vaxnames";
  loadRuntimeOptions();
  Unit* unit = nullptr;
  ASSERT_EQ(connectImplicitly(7, unit), 0);
  EXPECT_EQ(unit->fileName, "FOR007.DAT");
  ASSERT_EQ(connectImplicitly(1234, unit), 0);
  EXPECT_EQ(unit->fileName, "FOR1234.DAT");
}

TEST(FileNames, BlanksAtEitherEndAreDroppedAndNothingElseChanges) {
  struct Case {
    std::string given;
    std::int32_t code;
    std::string name;
  };
  const Case cases[] = {
      {"  BJT_input_data.txt   ", 0, "BJT_input_data.txt"},
      {"Mixed Case.TXT", 0, "Mixed Case.TXT"},
      {"\tname\t", 0, "\tname\t"},  // only 0x20 is a blank
      {"", BAD_FILE_SPECIFICATION, ""},
      {"     ", BAD_FILE_SPECIFICATION, ""},
  };
  for (const Case& c : cases) {
    std::string name;
    EXPECT_EQ(normalizeFileName(c.given.data(), c.given.size(), name), c.code) << '[' << c.given << ']';
    EXPECT_EQ(name, c.name) << '[' << c.given << ']';
  }
}

TEST_F(RealFiles, OpenCreatesANewFileAsADiskFileUnit) {
  const std::string name = "  " + path("new.txt") + "  ";
  ASSERT_EQ(openUnit(13, name.data(), name.size()), 0);
  EXPECT_FALSE(exists("new.txt"));  // until its CLOSE
  Unit* unit = unitNumbered(13);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->fileName, path("new.txt"));
  EXPECT_EQ(unit->flags, Unit::canRead | Unit::canWrite | Unit::padRecords | Unit::truncatePending);
  EXPECT_TRUE(unit->isDiskFile());
  EXPECT_EQ(unit->bufferSize, FILE_BUFFER_SIZE);
  EXPECT_EQ(unit->tabSize, DEFAULT_TAB_SIZE);
  EXPECT_EQ(closeUnit(13), 0);
  EXPECT_EQ(content("new.txt"), "");
  EXPECT_EQ(entries(), std::vector<std::string>{"new.txt"});  // no temporary left beside it
  EXPECT_TRUE(unitTable().units.empty());
}

TEST_F(RealFiles, AnExistingFileOpenedAndClosedWithoutAWriteKeepsItsContent) {
  put("old.txt", "line one\r\nline two\r\n");
  openOrFail(13, path("old.txt"));
  EXPECT_EQ(content("old.txt"), "line one\r\nline two\r\n");
  EXPECT_EQ(closeUnit(13), 0);
  EXPECT_EQ(content("old.txt"), "line one\r\nline two\r\n");
}

TEST_F(RealFiles, ReopeningANumberOnAnotherFileClosesTheFirstWithItsData) {
  openOrFail(11, path("first.txt"));
  Unit* first = unitNumbered(11);
  ASSERT_EQ(writeRecord(*first, "kept"), 0);
  openOrFail(11, path("second.txt"));
  EXPECT_EQ(content("first.txt"), "kept\r\n");
  ASSERT_EQ(tableNumbers(), std::vector<std::int32_t>{11});
  Unit* second = unitNumbered(11);
  EXPECT_EQ(second->fileName, path("second.txt"));

  // The same name again leaves the connection as it is, buffer and all.
  ASSERT_EQ(writeRecord(*second, "pending"), 0);
  openOrFail(11, "  " + path("second.txt"));
  EXPECT_EQ(unitNumbered(11), second);
  EXPECT_EQ(second->fill, 9);
  (void)closeAllUnits(true);
  EXPECT_EQ(content("second.txt"), "pending\r\n");
}

TEST_F(FakeLayer, AFailedOpenLeavesNoUnitBehind) {
  os.files["read-only.txt"] = fake::FakeFile{"data", true};
  EXPECT_EQ(openUnit(13, "read-only.txt", 13), platform::ACCESS_DENIED);
  EXPECT_TRUE(unitTable().units.empty());
  EXPECT_EQ(os.files["read-only.txt"].data, "data");

  // The creation after the probe of new.txt.
  os.failCall(fake::Op::createReplacement, 1, platform::SHARING_VIOLATION);
  EXPECT_EQ(openUnit(12, "new.txt", 7), platform::SHARING_VIOLATION);
  EXPECT_EQ(openUnit(12, "   ", 3), BAD_FILE_SPECIFICATION);
  EXPECT_EQ(openUnit(DEFAULT_UNIT, "new.txt", 7), ILLEGAL_UNIT);
  EXPECT_TRUE(unitTable().units.empty());
  EXPECT_EQ(os.openHandles(), 0);
}

TEST_F(FakeLayer, TheKindOfFileDecidesBufferingAndCutting) {
  os.files["tty"] = fake::FakeFile{"", false, false, platform::FileKind::character};
  os.files["pipe"] = fake::FakeFile{"", false, false, platform::FileKind::other};
  openOrFail(1, "tty");
  openOrFail(2, "pipe");
  const Unit* tty = unitNumbered(1);
  const Unit* pipe = unitNumbered(2);
  EXPECT_TRUE(tty->has(Unit::unbuffered));
  EXPECT_FALSE(tty->has(Unit::truncatePending));
  EXPECT_FALSE(tty->isDiskFile());
  EXPECT_TRUE(pipe->has(Unit::unbuffered));
  EXPECT_TRUE(pipe->has(Unit::truncatePending));
  EXPECT_FALSE(pipe->isDiskFile());
}

TEST_F(FakeLayer, CloseOfAnUnconnectedNumberDoesNothing) {
  EXPECT_EQ(closeUnit(12), 0);
  EXPECT_EQ(closeUnit(6), 0);  // no console mapping for CLOSE
  EXPECT_EQ(closeUnit(DEFAULT_UNIT), ILLEGAL_UNIT);
  EXPECT_EQ(os.calls(fake::Op::closeFile), 0);
}

TEST_F(FakeLayer, CloseFailuresAreItsResultAndTheUnitIsGoneAnyway) {
  // A new file whose last buffer cannot be written never takes its name.
  openOrFail(11, "table.csv");
  ASSERT_EQ(writeRecord(*unitNumbered(11), "row"), 0);
  os.failCall(fake::Op::writeFile, 1, platform::DISK_FULL);
  EXPECT_EQ(closeUnit(11), platform::DISK_FULL);
  EXPECT_TRUE(unitTable().units.empty());
  EXPECT_EQ(os.openHandles(), 0);
  EXPECT_TRUE(os.files.empty());

  // Nor one that cannot be given its name.
  openOrFail(12, "notes.txt");
  os.failCall(fake::Op::commitReplacement, 1, platform::ACCESS_DENIED);
  EXPECT_EQ(closeUnit(12), platform::ACCESS_DENIED);
  EXPECT_TRUE(unitTable().units.empty());
  EXPECT_TRUE(os.files.empty());

  // A file that was there is closed with closeFile.
  os.files["old.txt"] = fake::FakeFile{"old"};
  openOrFail(13, "old.txt");
  os.failCall(fake::Op::closeFile, os.calls(fake::Op::closeFile) + 1, platform::ERRNO_CODE_BASE + EIO);
  EXPECT_EQ(closeUnit(13), platform::ERRNO_CODE_BASE + EIO);
  EXPECT_TRUE(unitTable().units.empty());
  EXPECT_EQ(os.files["old.txt"].data, "old");
}

TEST_F(RealFiles, InquireAsksTheDiskForNamesNotConnected) {
  put("here.txt", "x");
  bool exists = false;
  const std::string here = " " + path("here.txt") + " ";
  ASSERT_EQ(inquireFileExists(here.data(), here.size(), exists), 0);
  EXPECT_TRUE(exists);
  const std::string missing = path("missing.txt");
  ASSERT_EQ(inquireFileExists(missing.data(), missing.size(), exists), 0);
  EXPECT_FALSE(exists);
  EXPECT_EQ(inquireFileExists("  ", 2, exists), BAD_FILE_SPECIFICATION);
}

TEST_F(FakeLayer, InquireFindsConnectedFilesByExactName) {
  openOrFail(13, "Params.txt");
  os.files.erase("Params.txt");  // gone from the disk, still connected
  const int probes = os.calls(fake::Op::openFile);
  bool exists = false;
  ASSERT_EQ(inquireFileExists("Params.txt", 10, exists), 0);
  EXPECT_TRUE(exists);
  EXPECT_EQ(os.calls(fake::Op::openFile), probes);
  // Case matters: the disk decides, and it has no such file.
  ASSERT_EQ(inquireFileExists("params.txt", 10, exists), 0);
  EXPECT_FALSE(exists);
  // A file that cannot be opened for reading is there all the same.
  os.files["locked.txt"] = fake::FakeFile{"x", false, true};
  ASSERT_EQ(inquireFileExists("locked.txt", 10, exists), 0);
  EXPECT_TRUE(exists);
  EXPECT_EQ(os.openHandles(), 1);
}

// The probe tells three answers apart: nothing stands under the name; a
// file is there that would not open for reading (another program holds it,
// this user may not read it), which exists, so that nobody writes a new file
// over it; and a probe that could not look at all, whose code is the
// statement's failure, so that OPEN neither creates nor empties anything.
TEST_F(FakeLayer, AProbeThatCouldNotLookIsAFailureNotAMissingFile) {
  os.files["params.txt"] = fake::FakeFile{"user data"};
  const std::int32_t TOO_MANY_FILES = platform::ERRNO_CODE_BASE + EMFILE;
  const struct {
    std::int32_t code;
    std::int32_t result;
    bool exists;
  } cases[] = {
      {TOO_MANY_FILES, TOO_MANY_FILES, false},
      {platform::ERRNO_CODE_BASE + EIO, platform::ERRNO_CODE_BASE + EIO, false},
      {platform::FILE_NOT_FOUND, 0, false},
      {platform::PATH_NOT_FOUND, 0, false},
      {platform::INVALID_NAME, 0, true},
      {platform::ACCESS_DENIED, 0, true},
      {platform::SHARING_VIOLATION, 0, true},
      {platform::ERRNO_CODE_BASE + ELOOP, 0, true},
      {platform::ERRNO_CODE_BASE + ENAMETOOLONG, 0, true},
  };
  for (const auto& c : cases) {
    os.failCall(fake::Op::openFile, os.calls(fake::Op::openFile) + 1, c.code);
    bool exists = !c.exists;
    EXPECT_EQ(inquireFileExists("params.txt", 10, exists), c.result) << c.code;
    EXPECT_EQ(exists, c.exists) << c.code;
  }

  os.failCall(fake::Op::openFile, os.calls(fake::Op::openFile) + 1, TOO_MANY_FILES);
  EXPECT_EQ(openUnit(13, "params.txt", 10), TOO_MANY_FILES);
  EXPECT_TRUE(unitTable().units.empty());
  EXPECT_EQ(os.files["params.txt"].data, "user data");
  os.failCall(fake::Op::openFile, os.calls(fake::Op::openFile) + 1, TOO_MANY_FILES);
  EXPECT_EQ(openUnit(12, "new.txt", 7), TOO_MANY_FILES);
  EXPECT_FALSE(os.files.count("new.txt"));
  EXPECT_EQ(os.openHandles(), 0);

  // A file that would not open for reading is opened as one that is there:
  // the OPEN fails with the reason, and the file keeps its content.
  os.files["params.txt"].unreadable = true;
  EXPECT_EQ(openUnit(13, "params.txt", 10), platform::ACCESS_DENIED);
  EXPECT_TRUE(unitTable().units.empty());
  EXPECT_EQ(os.calls(fake::Op::createReplacement), 0);
  EXPECT_EQ(os.files["params.txt"].data, "user data");
  EXPECT_EQ(os.openHandles(), 0);
}

TEST_F(FakeLayer, CloseAllWritesEveryFileClosesItAndPassesOverTheConsole) {
  loadRuntimeOptions();
  Unit* console = nullptr;
  ASSERT_EQ(findUnit(DEFAULT_UNIT, Kind::write, console), 0);
  os.files["notes.txt"] = fake::FakeFile{};  // files that were there: closed, not given a name
  os.files["table.csv"] = fake::FakeFile{};
  openOrFail(12, "notes.txt");
  openOrFail(11, "table.csv");
  ASSERT_EQ(writeRecord(*unitNumbered(12), "note"), 0);
  ASSERT_EQ(writeRecord(*unitNumbered(11), "row"), 0);
  // A failed close is only recorded: the others still close.
  os.failCall(fake::Op::closeFile, os.calls(fake::Op::closeFile) + 1, platform::ERRNO_CODE_BASE + EIO);
  (void)closeAllUnits(true);
  EXPECT_EQ(os.files["notes.txt"].data, "note\r\n");
  EXPECT_EQ(os.files["table.csv"].data, "row\r\n");
  EXPECT_EQ(os.openHandles(), 0);
  EXPECT_TRUE(unitTable().units.empty());
  ASSERT_EQ(os.writes.size(), 2u);
  EXPECT_EQ(os.writes[0].target, "notes.txt");  // table order
  EXPECT_EQ(os.standardOutput, "");
}

// STOP's close-all gives a file the run wrote its name; the close-all of an
// error report removes it without writing it, so a failed run leaves no
// half-written new file and a file that was there as it was.
TEST_F(FakeLayer, CloseAllNamesNewFilesOnlyWhenTheRunEndsWell) {
  for (const bool failedRun : {false, true}) {
    resetRecordLayer();
    os.files.clear();
    os.writes.clear();
    os.files["old.txt"] = fake::FakeFile{"old"};
    openOrFail(12, "new.txt");
    openOrFail(11, "old.txt");
    ASSERT_EQ(writeRecord(*unitNumbered(12), "new"), 0);
    ASSERT_EQ(writeRecord(*unitNumbered(11), "rewritten"), 0);
    (void)closeAllUnits(!failedRun);
    EXPECT_EQ(os.files["old.txt"].data, failedRun ? "old" : "rewritten\r\n") << failedRun;
    if (failedRun) {
      EXPECT_EQ(os.files.size(), 1u);
      EXPECT_EQ(os.writesTo("new.txt"), 0);
    } else {
      EXPECT_EQ(os.files.size(), 2u);
      EXPECT_EQ(os.files["new.txt"].data, "new\r\n");
    }
    EXPECT_EQ(os.openHandles(), 0);
  }
}

TEST_F(FakeLayer, StatementsHoldTheLockLoadTheOptionsAndEndIdle) {
  os.environment["ZEPHRA_RT_FLAGS"] = "-maceol";
  os.files["BJT_input_data.txt"] = fake::FakeFile{"x"};
  EXPECT_EQ(inquireStatement("BJT_input_data.txt  ", 20), 1);
  EXPECT_TRUE(runtimeOptions().loaded);
  EXPECT_EQ(runtimeOptions().recordTerminator, CARRIAGE_RETURN);
  EXPECT_EQ(inquireStatement("absent.txt", 10), 0);
  openStatement(13, "BJT_input_data.txt", 18);
  EXPECT_NE(unitNumbered(13), nullptr);
  closeStatement(13);
  EXPECT_TRUE(unitTable().units.empty());
  // Idle, the lock free; the last statement stays named for a report that
  // comes between statements.
  EXPECT_EQ(statementInProgress().name.kind, Kind::close);
  EXPECT_EQ(statementInProgress().name.unit.number, 13);
  EXPECT_FALSE(statementInProgress().lock.held());
  EXPECT_EQ(os.lockDepth(), 0);
  EXPECT_EQ(os.files["BJT_input_data.txt"].data, "x");
}

}  // namespace
}  // namespace recio::testing
