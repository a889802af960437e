// Record transport: terminators, buffering, console records, cutting, reading.
#include "recio/units/record_transport.h"

#include <gtest/gtest.h>

#include "recio/errors/catalogue.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/param_name.h"

namespace recio::testing {
using namespace recio::detail;
namespace {

using fake::Op;

Unit& consoleOutput() {
  Unit* unit = nullptr;
  EXPECT_EQ(findUnit(DEFAULT_UNIT, StatementKind::write, unit), 0);
  return *unit;
}

Unit& consoleInput() {
  Unit* unit = nullptr;
  EXPECT_EQ(findUnit(DEFAULT_UNIT, StatementKind::read, unit), 0);
  return *unit;
}

// --- Output to files ---

struct BufferingCase {
  std::vector<std::size_t> records;  // edited lengths
  int writesBeforeClose;
};

class FileBuffering : public FakeLayer, public ::testing::WithParamInterface<BufferingCase> {};

// A file of n bytes costs ceil(n / 8192) writes, all of 8192 bytes but the last.
TEST_P(FileBuffering, WritesTheFileInWholeBufferLoads) {
  openOrFail(11, "table.csv");
  Unit& unit = *unitNumbered(11);
  std::string expected;
  char letter = 'a';
  for (std::size_t length : GetParam().records) {
    const std::string text(length, letter++);
    ASSERT_EQ(writeRecord(unit, text), 0);
    expected += text + "\r\n";
  }
  EXPECT_EQ(os.writesTo("table.csv"), GetParam().writesBeforeClose);
  ASSERT_EQ(closeUnit(11), 0);
  EXPECT_EQ(os.files["table.csv"].data, expected);
  const std::size_t pieces = (expected.size() + FILE_BUFFER_SIZE - 1) / FILE_BUFFER_SIZE;
  ASSERT_EQ(os.writes.size(), pieces);
  for (std::size_t i = 0; i + 1 < pieces; ++i) EXPECT_EQ(os.writes[i].bytes, std::size_t{FILE_BUFFER_SIZE});
}

INSTANTIATE_TEST_SUITE_P(Sizes, FileBuffering,
                         ::testing::Values(BufferingCase{{0}, 0},           // an empty record is CR LF alone
                                           BufferingCase{{5, 0, 7}, 0},     // n bytes take n + 2
                                           BufferingCase{{8190}, 0},        // exactly one buffer, written at CLOSE
                                           BufferingCase{{8191}, 1},        // one byte over
                                           BufferingCase{{4000, 4000, 4000}, 1},  // records across the boundary
                                           BufferingCase{{20000, 3}, 2}),  // one record over several loads
                         [](const ::testing::TestParamInfo<BufferingCase>& info) {
                           std::string name = "Records";
                           for (std::size_t length : info.param.records) {
                             name += '_';
                             name += std::to_string(length);
                           }
                           return name;
                         });

TEST_F(FakeLayer, RecordsEndAtTheirLengthWhateverThePositionAndObeyTheLimit) {
  openOrFail(11, "out.txt");
  Unit& unit = *unitNumbered(11);
  RecordBuffer record;
  record.append("abcdef", 6);
  record.position = 2;  // a move left after the last field
  ASSERT_EQ(endOutputRecord(unit, record, false, false), 0);
  EXPECT_EQ(record.length, 0u);
  EXPECT_EQ(record.position, 0u);

  // A suppressed terminator leaves the record as edited.
  record.append("gh", 2);
  ASSERT_EQ(endOutputRecord(unit, record, true, false), 0);

  ASSERT_EQ(closeUnit(11), 0);
  EXPECT_EQ(os.files["out.txt"].data, "abcdef\r\ngh");
}

TEST_F(FakeLayer, MacTerminatorsEndEveryRecordLfCr) {
  os.environment["ZEPHRA_RT_FLAGS"] = "-maceol";
  loadRuntimeOptions();
  openOrFail(11, "out.txt");
  ASSERT_EQ(writeRecord(*unitNumbered(11), "a"), 0);
  ASSERT_EQ(writeRecord(consoleOutput(), "b", true), 0);
  (void)closeAllUnits(true);
  EXPECT_EQ(os.files["out.txt"].data, "a\n\r");
  EXPECT_EQ(os.standardOutput, "b\n\r");
}

TEST_F(FakeLayer, AFailedBufferWriteStopsTheRecordAndIsItsResult) {
  openOrFail(11, "out.txt");
  Unit& unit = *unitNumbered(11);
  os.failCall(Op::writeFile, 1, platform::DISK_FULL);
  EXPECT_EQ(writeRecord(unit, std::string(20000, 'x')), platform::DISK_FULL);
  EXPECT_EQ(os.calls(Op::writeFile), 1);
  EXPECT_EQ(unit.lastError, platform::DISK_FULL);
  EXPECT_FALSE(unit.has(Unit::bufferDirty));
}

TEST_F(FakeLayer, AnEmptyUnterminatedRecordCostsNoWrite) {
  loadRuntimeOptions();
  Unit& console = consoleOutput();
  RecordBuffer record;
  EXPECT_EQ(endOutputRecord(console, record, true, false), 0);
  EXPECT_EQ(os.calls(Op::writeFile), 0);
  EXPECT_EQ(console.lastError, 0);
}

TEST_F(FakeLayer, WritingAfterReadingReplacesTheRestOfTheFileInPlace) {
  os.files["in.txt"] = fake::FakeFile{"abc\nxyz\n"};
  openOrFail(13, "in.txt");
  Unit& unit = *unitNumbered(13);
  RecordBuffer record;
  ASSERT_EQ(readRecord(unit, record), 0);
  ASSERT_EQ(writeRecord(unit, "NEW"), 0);
  ASSERT_EQ(closeUnit(13), 0);
  EXPECT_EQ(os.files["in.txt"].data, "abc\nNEW\r\n");
  EXPECT_EQ(os.calls(Op::seekFile), 1);  // back to the block the buffer came from
}

// --- Cutting a rewritten file ---

// Less than a buffer, and more (a buffer written before the CLOSE).
TEST_F(RealFiles, ARewrittenFileStaysWholeUntilItsCloseAndThenEndsWithItsNewRecords) {
  for (const std::size_t written : {500, 9000}) {
    put("params.txt", std::string(10000, 'o'));
    openOrFail(13, path("params.txt"));
    Unit& unit = *unitNumbered(13);
    const std::string text(written - 2, 'n');
    ASSERT_EQ(writeRecord(unit, text), 0);
    // The records go to its replacement.
    EXPECT_EQ(content("params.txt"), std::string(10000, 'o')) << written;
    ASSERT_EQ(closeUnit(13), 0);
    EXPECT_EQ(content("params.txt"), text + "\r\n") << written;
  }
}

// In a directory that takes no new file, a file is rewritten in place and
// cut behind its new records.
TEST_F(FakeLayer, AFileRewrittenInPlaceIsCutOncePerConnection) {
  os.noNewFiles = true;
  os.files["params.txt"] = fake::FakeFile{std::string(30000, 'o')};
  openOrFail(13, "params.txt");
  for (int i = 0; i < 3; ++i) ASSERT_EQ(writeRecord(*unitNumbered(13), std::string(9000, 'n')), 0);
  ASSERT_EQ(closeUnit(13), 0);
  EXPECT_EQ(os.calls(Op::truncateFile), 1);
  EXPECT_EQ(os.files["params.txt"].data.size(), 3 * 9002u);
}

TEST_F(FakeLayer, AFailedCutOrSizeQueryIsTheWritesResult) {
  os.noNewFiles = true;
  for (Op failing : {Op::truncateFile, Op::fileSize, Op::seekFile}) {
    resetRecordLayer();
    os.files["params.txt"] = fake::FakeFile{std::string(100, 'o')};
    openOrFail(13, "params.txt");
    Unit& unit = *unitNumbered(13);
    ASSERT_EQ(writeRecord(unit, "new"), 0);
    os.failCall(failing, os.calls(failing) + 1, platform::ACCESS_DENIED);
    EXPECT_EQ(writeUnitBuffer(unit), platform::ACCESS_DENIED) << fake::opName(failing);
    EXPECT_EQ(unit.lastError, platform::ACCESS_DENIED);
    EXPECT_FALSE(unit.has(Unit::truncatePending));
  }
}

// --- Console output ---

TEST_F(FakeLayer, ConsoleRecordsAreWrittenAtOnceOneWriteEach) {
  loadRuntimeOptions();
  Unit& console = consoleOutput();
  ASSERT_EQ(writeRecord(console, " Normal exit.", true), 0);
  EXPECT_EQ(os.standardOutput, " Normal exit.\r\n");
  ASSERT_EQ(writeRecord(console, "second"), 0);
  EXPECT_EQ(os.writesTo("<stdout>"), 2);
  // A record longer than the console buffer goes in pieces of 256.
  ASSERT_EQ(writeRecord(console, std::string(300, 'x')), 0);
  ASSERT_EQ(os.writes.size(), 4u);
  EXPECT_EQ(os.writes[2].bytes, 256u);
  EXPECT_EQ(os.writes[3].bytes, 46u);
  EXPECT_EQ(os.standardOutput, " Normal exit.\r\nsecond\r\n" + std::string(300, 'x') + "\r\n");
}

TEST_F(FakeLayer, AConsoleWriteStartsWithAnEmptyBufferAndNeedsCanWrite) {
  loadRuntimeOptions();
  Unit& console = consoleOutput();
  console.fill = console.position = 17;  // left by a write that failed
  ASSERT_EQ(startOutputTransfer(console), 0);
  EXPECT_EQ(console.fill, 0);
  EXPECT_EQ(console.position, 0);
  EXPECT_EQ(startInputTransfer(console), FILE_NOT_OPEN_FOR_READ);
  EXPECT_EQ(startOutputTransfer(consoleInput()), FILE_NOT_OPEN_FOR_WRITE);
  EXPECT_EQ(startInputTransfer(consoleInput()), 0);

  // A disk file keeps what its buffer holds.
  openOrFail(11, "out.txt");
  Unit& file = *unitNumbered(11);
  ASSERT_EQ(writeRecord(file, "kept"), 0);
  ASSERT_EQ(startOutputTransfer(file), 0);
  EXPECT_EQ(file.fill, 6);
}

TEST_F(FakeLayer, CarriageControlPutsTerminatorsInFront) {
  os.environment["ZEPHRA_RT_FLAGS"] = "-defaultcarriage";
  loadRuntimeOptions();
  Unit& console = consoleOutput();
  ASSERT_EQ(writeRecord(console, " admittance", true), 0);
  EXPECT_EQ(os.standardOutput, "\n admittance\r");

  struct Case {
    std::string record, written;
  };
  const Case formatted[] = {
      {"+over", "over\r"},  {"0two", "\n\ntwo\r"}, {"1page", "\fpage\r"}, {"-three", "\n\n\nthree\r"},
      {" plain", "\nplain\r"}, {"xother", "\nother\r"},
  };
  for (const Case& c : formatted) {
    os.standardOutput.clear();
    ASSERT_EQ(writeRecord(console, c.record), 0);
    EXPECT_EQ(os.standardOutput, c.written) << c.record;
  }
}

// --- Input ---

struct ReadCase {
  const char* flags;
  std::int32_t tabSize;
  std::string file;
  std::vector<std::string> records;  // then the end of the file
};

class RecordReading : public FakeLayer, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(RecordReading, CutsTheFileIntoRecordsAndMeetsTheEnd) {
  const ReadCase& c = GetParam();
  os.environment["ZEPHRA_RT_FLAGS"] = c.flags;
  loadRuntimeOptions();
  os.files["in.txt"] = fake::FakeFile{c.file};
  openOrFail(13, "in.txt");
  Unit& unit = *unitNumbered(13);
  unit.tabSize = c.tabSize;
  RecordBuffer record;
  for (const std::string& expected : c.records) {
    ASSERT_EQ(readRecord(unit, record), 0) << expected;
    EXPECT_EQ(std::string(record.data.get(), record.length), expected);
    EXPECT_EQ(record.position, 0u);
  }
  EXPECT_EQ(readRecord(unit, record), READ_PAST_END_OF_FILE);
  // The end stays the end.
  EXPECT_EQ(readRecord(unit, record), READ_PAST_END_OF_FILE);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RecordReading,
    ::testing::Values(ReadCase{"", 8, "", {}},                            // an empty file has no record
                      ReadCase{"", 8, "one\r\ntwo\n\n", {"one", "two", ""}},  // CR LF and LF alike
                      ReadCase{"", 8, "a\rb\r\n", {"ab"}},                // a CR inside a line disappears
                      ReadCase{"", 8, "one\r\nlast", {"one"}},            // no terminator: not a record
                      ReadCase{"", 8, "cr\ronly\r", {}},                  // no LF at all
                      ReadCase{"", 8, "abc\tx\n", {"abc     x"}},         // to the next stop: 5 blanks
                      ReadCase{"", 8, "\t\t\n", {std::string(16, ' ')}},
                      ReadCase{"", 4, "a\tx\n", {"a   x"}},
                      ReadCase{"", 0, "a\tx\n", {"a\tx"}},  // tab size 0 keeps the tab
                      ReadCase{"-maceol", 8, "ab\r\ncd\r", {"ab", "cd"}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) {
      const ReadCase& c = info.param;
      std::string name = testnames::paramName(c.file);
      if (c.tabSize != 8) name = "TabSize" + std::to_string(c.tabSize) + "_" + name;
      if (*c.flags != '\0') name = testnames::paramName(c.flags) + "_" + name;
      return name;
    });

TEST_F(FakeLayer, RecordsAcrossBufferLoadsCostNoReadsOfTheirOwn) {
  const std::string longLine(10000, 'x');
  std::string file = longLine + "\r\n";
  for (int i = 0; i < 500; ++i) file += "line " + std::to_string(i) + "\r\n";
  os.files["in.txt"] = fake::FakeFile{file};
  openOrFail(13, "in.txt");
  Unit& unit = *unitNumbered(13);
  RecordBuffer record;
  ASSERT_EQ(readRecord(unit, record), 0);
  EXPECT_EQ(std::string(record.data.get(), record.length), longLine);
  for (int i = 0; i < 500; ++i) {
    ASSERT_EQ(readRecord(unit, record), 0);
    ASSERT_EQ(std::string(record.data.get(), record.length), "line " + std::to_string(i));
  }
  EXPECT_EQ(os.calls(Op::readFile), static_cast<int>((file.size() + FILE_BUFFER_SIZE - 1) / FILE_BUFFER_SIZE));
  EXPECT_EQ(unit.blockCount, os.calls(Op::readFile));
}

// Memory follows the line as read, not the tab distance: a tab stop of
// 2^31 - 1 columns costs nothing, and the columns stay those of the full
// expansion.
TEST_F(FakeLayer, WideTabStopsCountTheirBlanksWithoutHoldingThem) {
  os.files["in.txt"] = fake::FakeFile{"ab\t\t\tx\r\n"};
  openOrFail(13, "in.txt");
  Unit& unit = *unitNumbered(13);
  unit.tabSize = 2147483647;
  RecordBuffer record;
  ASSERT_EQ(readRecord(unit, record), 0);
  const std::size_t stop = 2147483647;
  EXPECT_EQ(record.length, 3 * stop + 1);
  EXPECT_EQ(record.held(), 3u);
  EXPECT_LE(record.capacity, RECORD_BUFFER_INITIAL);
  char column[4] = {};
  record.copyColumns(0, 3, column);
  EXPECT_EQ(std::string(column, 3), "ab ");
  record.copyColumns(3 * stop - 1, 2, column);
  EXPECT_EQ(std::string(column, 2), " x");
}

// A line without end (a device, a file of CRs, of tabs) is refused at the
// bound on a record's length, instead of reading for ever.
TEST_F(FakeLayer, AnEndlessLineEndsAtTheRecordLimit) {
  struct Case {
    const char* bytes;
    std::int32_t tabSize;
  } const cases[] = {
      {"\r", 8},           // nothing held: the bytes of the line count
      {"\t", 2147483647},  // nothing held but one run
  };
  for (const Case& c : cases) {
    resetRecordLayer();
    os.files["endless"] = fake::FakeFile{c.bytes};
    os.files["endless"].endless = true;
    openOrFail(13, "endless");
    Unit& unit = *unitNumbered(13);
    unit.tabSize = c.tabSize;
    RecordBuffer record;
    EXPECT_EQ(readRecord(unit, record), BUFFER_ALLOCATION_FAILED) << c.tabSize;
    EXPECT_LE(record.capacity, RECORD_BUFFER_INITIAL);
    const std::int64_t read = static_cast<std::int64_t>(os.calls(Op::readFile)) * FILE_BUFFER_SIZE;
    EXPECT_LE(read, static_cast<std::int64_t>(INPUT_RECORD_LIMIT) + FILE_BUFFER_SIZE) << c.tabSize;
    os.resetCounts();
  }
}

TEST_F(FakeLayer, AFailedReadIsTheRecordsResult) {
  os.files["in.txt"] = fake::FakeFile{"line\n"};
  openOrFail(13, "in.txt");
  os.failCall(Op::readFile, 1, platform::ERRNO_CODE_BASE + EIO);
  RecordBuffer record;
  EXPECT_EQ(readRecord(*unitNumbered(13), record), platform::ERRNO_CODE_BASE + EIO);
  EXPECT_EQ(unitNumbered(13)->lastError, platform::ERRNO_CODE_BASE + EIO);
}

TEST_F(RealFiles, ARecordWrittenAndReadBackIsTheSame) {
  openOrFail(13, path("round.txt"));
  ASSERT_EQ(writeRecord(*unitNumbered(13), "  350.000000000000  ,beta"), 0);
  ASSERT_EQ(writeRecord(*unitNumbered(13), ""), 0);
  ASSERT_EQ(closeUnit(13), 0);
  openOrFail(13, path("round.txt"));
  RecordBuffer record;
  ASSERT_EQ(readRecord(*unitNumbered(13), record), 0);
  EXPECT_EQ(std::string(record.data.get(), record.length), "  350.000000000000  ,beta");
  ASSERT_EQ(readRecord(*unitNumbered(13), record), 0);
  EXPECT_EQ(record.length, 0u);
  EXPECT_EQ(readRecord(*unitNumbered(13), record), READ_PAST_END_OF_FILE);
  ASSERT_EQ(closeUnit(13), 0);
  EXPECT_EQ(content("round.txt"), "  350.000000000000  ,beta\r\n\r\n");
}

}  // namespace
}  // namespace recio::testing
