// Formatted READ statements: records taken at the start, at slashes, at
// reversion and after the last item; control descriptors on input; items
// stored up to a failure; units that cannot be read, internal buffers and
// pairings that are not read.
#include "recio/recio.h"

#include <bit>
#include <cfenv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <xmmintrin.h>

#include <gtest/gtest.h>

#include "recio/errors/catalogue.h"
#include "recio/format/statements/item_kind.h"
#include "recio/format/statements/statement.h"
#include "recio/format/statements/statement_in_progress.h"
#include "tests/support/layer_fixture.h"

namespace recio::testing {
using namespace recio::detail;
namespace {

constexpr std::int32_t UNIT = 20;
const std::string FILE_NAME = "input.txt";
constexpr std::int32_t SENTINEL = -777;
constexpr double SENTINEL_REAL = -777.25;

std::uint64_t realBits(double value) { return std::bit_cast<std::uint64_t>(value); }

DataItem integerArray(std::vector<std::int32_t>& values) {
  return {ItemShape::array, KIND_INTEGER32, values.data(), 0, values.size()};
}

IoStatement wholeRead(std::string_view text, std::span<const DataItem> items,
                      UnitDesignation unit = UnitDesignation::unit(UNIT)) {
  return {.begin = true, .end = true, .unit = unit, .format = FormatDesignation::of(text), .items = items};
}

class FormattedRead : public FakeLayer {
 protected:
  void connect(const std::string& bytes) {
    os.files[FILE_NAME] = fake::FakeFile{bytes};
    openOrFail(UNIT, FILE_NAME);
  }

  // One READ in one call of `count` integers; the values as they stand after it.
  std::int32_t readIntegers(std::string_view text, std::size_t count, std::vector<std::int32_t>& values) {
    values.assign(count, SENTINEL);
    const DataItem items[] = {integerArray(values)};
    return executeRead(wholeRead(text, items));
  }

  std::int32_t readReal(std::string_view text, double& value) {
    value = SENTINEL_REAL;
    const DataItem items[] = {DataItem::real64(value)};
    return executeRead(wholeRead(text, items));
  }

  Unit& unit() { return *unitNumbered(UNIT); }
};

// --- Records: the parameter file's ten calls, and where the file may end ---

TEST_F(FormattedRead, ParameterFileTemplateTakesOneRecordPerCall) {
  const std::string file = "title\r\n1.5\r\n2.5\r\n3.5\r\n4.5\r\n5.5\r\n7\r\n8.5\r\n9.5\r\ntenth\r\n11\r\n";
  connect(file);
  // Where the unit stands in its buffer (all of the file) after n records.
  const auto afterRecords = [&file](std::size_t n) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) at = file.find('\n', at) + 1;
    return static_cast<std::int32_t>(at);
  };
  double reals[7] = {SENTINEL_REAL, SENTINEL_REAL, SENTINEL_REAL, SENTINEL_REAL,
                     SENTINEL_REAL, SENTINEL_REAL, SENTINEL_REAL};
  std::int32_t count = SENTINEL;
  const DataItem items[] = {DataItem::real64(reals[0]), DataItem::real64(reals[1]), DataItem::real64(reals[2]),
                            DataItem::real64(reals[3]), DataItem::real64(reals[4]), DataItem::integer32(count),
                            DataItem::real64(reals[5]), DataItem::real64(reals[6])};
  const IoStatement begin{.begin = true, .end = false, .unit = UnitDesignation::unit(UNIT),
                          .format = FormatDesignation::of("2000(/5(g25.15/),i25/2(g25.15/))")};
  ASSERT_EQ(executeRead(begin), 0);
  EXPECT_EQ(unit().position, afterRecords(1));  // the title, before any item
  EXPECT_EQ(os.lockDepth(), 1);      // held across the calls

  // Each call reads one more record and stores its value at once.
  const double expected[] = {1.5, 2.5, 3.5, 4.5, 5.5, 7, 8.5, 9.5};
  for (std::size_t i = 0; i < std::size(items); ++i) {
    ASSERT_EQ(executeRead({.begin = false, .end = false, .items = std::span(&items[i], 1)}), 0) << "item " << i;
    EXPECT_EQ(unit().position, afterRecords(i + 2)) << "item " << i;
    const double stored = i == 5 ? count : reals[i < 5 ? i : i - 1];
    EXPECT_EQ(stored, expected[i]) << "item " << i;
  }

  // The end call carries out the last "/": the tenth record is read, not looked at.
  ASSERT_EQ(executeRead({.begin = false, .end = true}), 0);
  EXPECT_EQ(unit().position, afterRecords(10));
  EXPECT_EQ(os.lockDepth(), 0);

  // The unit stays after the tenth record: the next READ begins with the eleventh.
  std::vector<std::int32_t> next;
  ASSERT_EQ(readIntegers("(i5)", 1, next), 0);
  EXPECT_EQ(next, std::vector<std::int32_t>{11});
}

// This table and the others of this file share their shape: a row a case.
TEST_F(FormattedRead, EndOfFileWhereverARecordIsNeeded) {
  constexpr std::int32_t S = SENTINEL;
  struct Case {
    const char* what;
    std::string bytes;
    const char* text;
    std::size_t items;
    std::int32_t rc;
    std::vector<std::int32_t> values;
  } const cases[] = {
      {"empty file: before any item", "", "(i5)", 1, READ_PAST_END_OF_FILE, {S}},
      {"a last line without terminator is no record", "1", "(i5)", 1, READ_PAST_END_OF_FILE, {S}},
      {"CR alone ends no record", "1\r2\r", "(i5)", 1, READ_PAST_END_OF_FILE, {S}},
      {"at a slash", "1\r\n", "(i5/i5)", 2, READ_PAST_END_OF_FILE, {1, S}},
      {"a slash's count reads that many", "1\r\n2\r\n", "(i5,2/i5)", 2, READ_PAST_END_OF_FILE, {1, S}},
      {"a slash's count, file long enough", "1\r\n2\r\n3\r\n", "(i5,2/i5)", 2, 0, {1, 3}},
      {"at reversion", "1\r\n", "(i5)", 2, READ_PAST_END_OF_FILE, {1, S}},
      {"reversion reads the next record", "1\r\n2\r\n", "(i5)", 2, 0, {1, 2}},
      {"reversion goes back to the last top-level group", "123\r\n45\r\n", "(i1,2(i1))", 5, 0, {1, 2, 3, 4, 5}},
      {"the trailing slash of the end call", "1\r\n", "(i5/)", 1, READ_PAST_END_OF_FILE, {1}},
      {"the trailing slash, file long enough", "1\r\n\r\n", "(i5/)", 1, 0, {1}},
      {"the trailing slash's count", "1\r\nx\r\n", "(i5,2/)", 1, READ_PAST_END_OF_FILE, {1}},
      {"a colon stops the end call", "1\r\n", "(i5:/)", 1, 0, {1}},
      {"a pending repeat stops the end call", "1\r\n", "(2i5/)", 1, 0, {1}},
      {"the end call's slash inside a repeated group", "1\r\n", "(2(i5/))", 1, READ_PAST_END_OF_FILE, {1}},
      {"the repeated group's slash, file long enough", "1\r\n2\r\n", "(2(i5/))", 1, 0, {1}},
      {"a group of slashes after the last item", "1\r\n2\r\n", "(i5,2(/))", 1, READ_PAST_END_OF_FILE, {1}},
      {"the template's end starts no record at the end", "1\r\n", "(i5)", 1, 0, {1}},
      {"no items: the leading slash still reads", "title\r\n", "(/i5)", 0, READ_PAST_END_OF_FILE, {}},
      {"LF alone ends a record too", "1\n2\n", "(i5/i5)", 2, 0, {1, 2}},
  };
  for (const Case& c : cases) {
    resetRecordLayer();
    connect(c.bytes);
    std::vector<std::int32_t> values;
    EXPECT_EQ(readIntegers(c.text, c.items, values), c.rc) << c.what;
    EXPECT_EQ(values, c.values) << c.what;
  }
}

TEST_F(FormattedRead, EndOfFileIsReportedForTheReadAndEndsTheProgram) {
  connect("1\r\n");
  std::int32_t value = SENTINEL;
  const DataItem item = DataItem::integer32(value);
  EXPECT_EQ(exitStatusOf([&] { read(wholeRead("(i5/)", std::span(&item, 1))); }), -1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(os.standardError,
            "? MERIDEX Runtime Error:\r\n? Attempt to read past end of file\r\n? READ(UNIT=20,...\n");
  EXPECT_EQ(os.openHandles(), 0);
}

// --- Control descriptors on input ---------------------------------------------

TEST_F(FormattedRead, ControlDescriptorsMoveThePositionWithinTheRecord) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> values;
  } const cases[] = {
      {"(T3,I2)", {34}},
      {"(T1,I2)", {12}},
      {"(I2,T1,I2)", {12, 12}},
      {"(I4,TL2,I2)", {1234, 34}},
      {"(I2,TL5,I2)", {12, 12}},    // not before the first column
      {"(T20,TL3,I2)", {78}},       // T stops at the record's end before TL counts back
      {"(20X,TL2,I2)", {89}},
      {"(TR2,I2)", {34}},
      {"(2X,I2)", {34}},
      {"(X,I2)", {23}},
      {"('ab',I2)", {34}},          // a literal is skipped by its length
      {"('a''b',I2)", {45}},        // the doubled quote is one character
      {"(2Hab,I2)", {34}},
      {"(SP,SS,S,$,I2)", {12}},     // nothing on input
      {"(I2,:,I2)", {12, 34}},      // nothing while items remain
      {"(T9,I5)", {9}},             // the record ends inside the field
      {"(T15,I5)", {0}},            // nothing left of the record: an empty field
      {"(I2/I2)", {12, 98}},        // the next record starts at its first column
      {"(T5/I2)", {98}},
      {"(2/I2)", {55}},
  };
  for (const Case& c : cases) {
    resetRecordLayer();
    connect("123456789\r\n987654321\r\n555555555\r\n");
    std::vector<std::int32_t> values;
    EXPECT_EQ(readIntegers(c.text, c.values.size(), values), 0) << c.text;
    EXPECT_EQ(values, c.values) << c.text;
  }
}

TEST_F(FormattedRead, BlankModesComeFromTheTemplateForOneStatementOnly) {
  struct Case {
    const char* text;
    std::int32_t value;
  } const cases[] = {
      {"(I3)", 12}, {"(BZ,I3)", 102}, {"(BZ,BN,I3)", 12}, {"(BZ,I5)", 102},  // the short record gets no zeros
  };
  for (const Case& c : cases) {
    resetRecordLayer();
    connect("1 2\r\n");
    std::vector<std::int32_t> values;
    EXPECT_EQ(readIntegers(c.text, 1, values), 0) << c.text;
    EXPECT_EQ(values, std::vector<std::int32_t>{c.value}) << c.text;
  }

  // BZ of one statement does not reach the next.
  resetRecordLayer();
  connect("1 2\r\n1 2\r\n");
  std::vector<std::int32_t> first, second;
  ASSERT_EQ(readIntegers("(BZ,I3)", 1, first), 0);
  ASSERT_EQ(readIntegers("(I3)", 1, second), 0);
  EXPECT_EQ(first, std::vector<std::int32_t>{102});
  EXPECT_EQ(second, std::vector<std::int32_t>{12});
}

TEST_F(FormattedRead, ScaleFactorDividesValuesWithoutExponentForOneStatementOnly) {
  struct Case {
    const char* text;
    const char* record;
    double value;
  } const cases[] = {
      {"(2P,F5.0)", "1.5", 0.015},
      {"(2P,F5.0)", "1.5e0", 1.5},
      {"(-2P,F5.0)", "1.5", 150.0},
      {"(2P,F5.1)", "15", 0.015},  // the implied point first, then the scale
      {"(F5.0,2P)", "1.5", 1.5},   // a P after the field is too late
  };
  for (const Case& c : cases) {
    resetRecordLayer();
    connect(std::string(c.record) + "\r\n");
    double value = 0;
    EXPECT_EQ(readReal(c.text, value), 0) << c.text;
    EXPECT_EQ(realBits(value), realBits(c.value)) << c.text << " on " << c.record << " gave " << value;
  }

  resetRecordLayer();
  connect("1.5\r\n1.5\r\n");
  double scaled = 0, plain = 0;
  ASSERT_EQ(readReal("(2P,F5.0)", scaled), 0);
  ASSERT_EQ(readReal("(F5.0)", plain), 0);
  EXPECT_EQ(scaled, 0.015);
  EXPECT_EQ(plain, 1.5);
}

// --- Failures and what they leave ------------------------------------------------

TEST_F(FormattedRead, ElementsReadBeforeAFailureKeepTheirValues) {
  connect("  1  2  x  4\r\n");
  std::vector<std::int32_t> values;
  EXPECT_EQ(readIntegers("(4I3)", 4, values), ILLEGAL_NUMERIC_CHARACTER);
  EXPECT_EQ(values, (std::vector<std::int32_t>{1, 2, SENTINEL, SENTINEL}));
}

// A READ that returns its code (here at its first record, an empty file)
// gives back the lock; the calls left of the statement do nothing and
// return its code, the end call for the last time.
TEST_F(FormattedRead, AReadThatReturnsItsCodeReleasesTheLockAndItsLaterCallsDoNothing) {
  connect("");
  std::int32_t value = SENTINEL;
  const DataItem item = DataItem::integer32(value);
  const IoStatement begin{.begin = true, .end = false, .unit = UnitDesignation::unit(UNIT),
                          .format = FormatDesignation::of("(I4)")};
  EXPECT_EQ(executeRead(begin), READ_PAST_END_OF_FILE);
  EXPECT_EQ(os.lockDepth(), 0);
  EXPECT_EQ(executeRead({.begin = false, .end = false, .items = std::span(&item, 1)}), READ_PAST_END_OF_FILE);
  EXPECT_EQ(executeRead({.begin = false, .end = true}), READ_PAST_END_OF_FILE);
  EXPECT_EQ(executeRead({.begin = false, .end = true}), 0);  // no statement is left to end
  EXPECT_EQ(value, SENTINEL);
  EXPECT_EQ(os.lockDepth(), 0);
  closeStatement(UNIT);
  EXPECT_EQ(os.lockDepth(), 0);
}

// An item that fails: the items after it are not read and the end call
// returns the item's code. A statement whose end call never came is left
// behind by the next begin, which starts afresh.
TEST_F(FormattedRead, AFailedItemIsTheWholeStatementsStatus) {
  connect("1\r\nx\r\n3\r\ny\r\n5\r\n");
  std::int32_t values[3] = {SENTINEL, SENTINEL, SENTINEL};
  const DataItem items[] = {DataItem::integer32(values[0]), DataItem::integer32(values[1]),
                            DataItem::integer32(values[2])};
  const IoStatement begin{.begin = true, .end = false, .unit = UnitDesignation::unit(UNIT),
                          .format = FormatDesignation::of("(I4)")};
  ASSERT_EQ(executeRead(begin), 0);
  const std::int32_t codes[] = {0, ILLEGAL_NUMERIC_CHARACTER, ILLEGAL_NUMERIC_CHARACTER};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(executeRead({.begin = false, .end = false, .items = std::span(&items[i], 1)}), codes[i]) << i;
  }
  EXPECT_EQ(executeRead({.begin = false, .end = true}), Code::illegalNumericCharacter);
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[2], SENTINEL);

  // The next READ takes the record after the one that failed, and fails at
  // the one after; its end call never comes.
  ASSERT_EQ(executeRead(begin), 0);
  EXPECT_EQ(executeRead({.begin = false, .end = false, .items = std::span(&items[1], 2)}), ILLEGAL_NUMERIC_CHARACTER);
  EXPECT_EQ(values[1], 3);
  ASSERT_EQ(executeRead(begin), 0);
  EXPECT_EQ(executeRead({.begin = false, .end = true, .items = std::span(&items[2], 1)}), 0);
  EXPECT_EQ(values[2], 5);
  EXPECT_EQ(os.lockDepth(), 0);
}

TEST_F(FormattedRead, ShortRecordsFailOnlyWhenTheUnitDoesNotPad) {
  connect("12\r\n12\r\n");
  unit().clear(Unit::padRecords);
  std::vector<std::int32_t> values;
  EXPECT_EQ(readIntegers("(I2)", 1, values), 0);
  EXPECT_EQ(values, std::vector<std::int32_t>{12});
  EXPECT_EQ(readIntegers("(I3)", 1, values), READ_PAST_END_OF_RECORD);
  EXPECT_EQ(values, std::vector<std::int32_t>{SENTINEL});
}

TEST_F(FormattedRead, OnlyUnitsThatCanBeReadAreRead) {
  os.standardInput = "  42\r\n   7\r\n";
  os.files["fort.21"] = fake::FakeFile{"   9\r\n"};
  struct Case {
    UnitDesignation unit;
    std::int32_t rc;
    std::int32_t value;
  } const cases[] = {
      {UnitDesignation::unit(6), FILE_NOT_OPEN_FOR_READ, SENTINEL},  // standard output
      {UnitDesignation::unit(0), FILE_NOT_OPEN_FOR_READ, SENTINEL},  // standard error
      {UnitDesignation::unit(-7), ILLEGAL_UNIT, SENTINEL},
      {UnitDesignation::defaultUnit(), 0, 42},                       // * on a READ is standard input
      {UnitDesignation::unit(5), 0, 7},
      {UnitDesignation::unit(21), 0, 9},                             // connected on the spot to fort.21
  };
  for (const Case& c : cases) {
    std::int32_t value = SENTINEL;
    const DataItem item = DataItem::integer32(value);
    EXPECT_EQ(executeRead(wholeRead("(I4)", std::span(&item, 1), c.unit)), c.rc) << c.unit.number;
    EXPECT_EQ(value, c.value) << c.unit.number;
  }
  EXPECT_EQ(os.writes.size(), 0u);

  std::int32_t value = SENTINEL;
  const DataItem item = DataItem::integer32(value);
  EXPECT_EQ(exitStatusOf([&] { read(wholeRead("(I4)", std::span(&item, 1), UnitDesignation::unit(6))); }), -1);
  EXPECT_EQ(os.standardError, "? MERIDEX Runtime Error:\r\n? File not open for read\r\n? READ(UNIT=6,...\n");
}

TEST_F(FormattedRead, PairingsThatAreNotReadAreRefusedLeavingTheItem) {
  struct Case {
    const char* what;
    const char* text;
    std::uint32_t kind;
    std::int32_t rc;
  } const cases[] = {
      {"integer under G reads as under I", "(G5.0)", KIND_INTEGER32, 0},
      {"integer under F", "(F5.0)", KIND_INTEGER32, TYPE_MISMATCH},
      {"integer under A", "(A5)", KIND_INTEGER32, TYPE_MISMATCH},
      {"real under I", "(I5)", KIND_REAL64, TYPE_MISMATCH},
      {"64-bit integer", "(I5)", kindWord(TYPE_INTEGER, 64), TYPE_MISMATCH},
      {"32-bit real", "(F5.0)", kindWord(TYPE_REAL, 32), TYPE_MISMATCH},
  };
  for (const Case& c : cases) {
    resetRecordLayer();
    connect("   12\r\n");
    // Storage wide enough for any of the kinds; a refusal leaves all of it.
    std::int64_t storage[2] = {SENTINEL, SENTINEL};
    const DataItem item{ItemShape::single, c.kind, storage, 0, 1};
    EXPECT_EQ(executeRead(wholeRead(c.text, std::span(&item, 1))), c.rc) << c.what;
    if (c.rc == 0) {
      std::int32_t low = 0;
      std::memcpy(&low, storage, sizeof low);
      EXPECT_EQ(low, 12) << c.what;
    } else {
      EXPECT_EQ(storage[0], SENTINEL) << c.what;
    }
    EXPECT_EQ(storage[1], SENTINEL) << c.what;
  }

  // A character item, whatever the descriptor.
  for (const char* text : {"(A5)", "(I5)"}) {
    resetRecordLayer();
    connect("hello\r\n");
    char buffer[6] = "-----";
    const DataItem item = DataItem::character(std::string_view(buffer, 5));
    EXPECT_EQ(executeRead(wholeRead(text, std::span(&item, 1))), TYPE_MISMATCH) << text;
    EXPECT_EQ(std::string(buffer), "-----") << text;
  }
}

// A character variable takes the field's rightmost characters when the
// field is at least as wide, else the field and blanks after it; the
// record's end reads as blanks, and a comma is a character like any other.
TEST_F(FormattedRead, CharacterVariablesAreFilledAsAEditingSays) {
  struct Case {
    const char* text;
    const char* record;
    std::string value;  // of the five-character variable
  } const cases[] = {
      {"(A)", "abcdefg", "abcde"},     // the variable's own width
      {"(A)", "abc", "abc  "},
      {"(A3)", "abcdef", "abc  "},
      {"(A7)", "abcdefg", "cdefg"},
      {"(A7)", "abcd", "cd   "},       // "abcd" and three blanks: its last five
      {"(A9)", "abc", "     "},
      {"(G5.0)", "a,b,c", "a,b,c"},
      {"(2X,A2)", "abcdefgh", "cd   "},
  };
  for (const Case& c : cases) {
    resetRecordLayer();
    connect(std::string(c.record) + "\r\n");
    std::string value = "#####";
    const DataItem item = DataItem::characterVariable(value);
    EXPECT_EQ(executeRead(wholeRead(c.text, std::span(&item, 1))), 0) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }

  // A field leaves the position after it, as a numeric one does.
  resetRecordLayer();
  connect("abcdefgh\r\n");
  std::string first = "#####", second = "#####";
  const DataItem both[] = {DataItem::characterVariable(first), DataItem::characterVariable(second)};
  ASSERT_EQ(executeRead(wholeRead("(A2,1X,A)", both)), 0);
  EXPECT_EQ(first + second, "ab   defgh");

  // Without padding a short record fails, the variable as it was.
  resetRecordLayer();
  connect("abc\r\n");
  unit().clear(Unit::padRecords);
  std::string value = "#####";
  const DataItem item = DataItem::characterVariable(value);
  EXPECT_EQ(executeRead(wholeRead("(A)", std::span(&item, 1))), READ_PAST_END_OF_RECORD);
  EXPECT_EQ(value, "#####");
}

// --- Internal buffers ----------------------------------------------------------

TEST_F(FormattedRead, InternalBufferIsOneRecordPerElement) {
  struct Case {
    const char* what;
    std::string buffer;
    std::size_t elementLength;
    const char* text;
    std::size_t items;
    std::int32_t rc;
    std::vector<std::int32_t> values;
  } const cases[] = {
      {"one variable, one record", "  12  34", 8, "(2I4)", 2, 0, {12, 34}},
      {"reversion takes the next element", "  12  34  56", 4, "(I4)", 3, 0, {12, 34, 56}},
      {"a slash takes the next element", "  12  34", 4, "(I4/I4)", 2, 0, {12, 34}},
      {"a field ends with its element", "  1234  ", 4, "(I8)", 1, 0, {12}},
      {"T moves within the element", "  12  34", 4, "(T3,I2)", 1, 0, {12}},
      {"past the last element", "  12", 4, "(I4/I4)", 2, READ_PAST_END_OF_FILE, {12, SENTINEL}},
      {"a trailing slash past the last element", "  12", 4, "(I4/)", 1, READ_PAST_END_OF_FILE, {12}},
  };
  for (const Case& c : cases) {
    std::string buffer = c.buffer;
    const UnitDesignation unit =
        c.elementLength == buffer.size()
            ? UnitDesignation::internal(buffer.data(), buffer.size())
            : UnitDesignation::internalArray(buffer.data(), c.elementLength, buffer.size() / c.elementLength);
    std::vector<std::int32_t> values(c.items, SENTINEL);
    const DataItem items[] = {integerArray(values)};
    EXPECT_EQ(executeRead(wholeRead(c.text, items, unit)), c.rc) << c.what;
    EXPECT_EQ(values, c.values) << c.what;
    EXPECT_EQ(buffer, c.buffer) << c.what;  // only read
  }
  EXPECT_TRUE(os.writes.empty());
}

TEST_F(FormattedRead, InternalReadFailureNamesTheInternalFile) {
  char text[] = "abc";
  std::int32_t value = SENTINEL;
  const DataItem item = DataItem::integer32(value);
  EXPECT_EQ(exitStatusOf([&] { read(wholeRead("(I3)", std::span(&item, 1), UnitDesignation::internal(text, 3))); }),
            -1);
  EXPECT_EQ(os.standardError,
            "? MERIDEX Runtime Error:\r\n? Illegal character in numeric input\r\n? READ(UNIT=INTERNAL,...\n");
  EXPECT_EQ(value, SENTINEL);
}

// --- Tabs: columns of the full expansion, wide stops held as counts -------------------

// A tab stop of 2^31 - 1 columns puts 2.5 at column 3 * (2^31 - 1) + 1,
// 6 * 32767^2 + 12 * 32767 columns behind the first field; the READ finds
// it there without the record holding those blanks.
TEST_F(FormattedRead, AWideTabStopKeepsItsColumnsWithoutItsBlanks) {
  os.environment["TABSIZE"] = "2147483647";
  connect("1.5\t\t\t2.5\t\r\n");
  double values[2] = {SENTINEL_REAL, SENTINEL_REAL};
  const DataItem items[] = {DataItem::real64(values[0]), DataItem::real64(values[1])};
  ASSERT_EQ(executeRead(wholeRead("(f3.0,6(32767(tr32767)),12(tr32767),f3.0)", items)), 0);
  EXPECT_EQ(values[0], 1.5);
  EXPECT_EQ(values[1], 2.5);
  EXPECT_LE(statementInProgress().record.capacity, RECORD_BUFFER_INITIAL);
}

// Tabs wider than the record holds as blanks read exactly as the same line
// with its tabs expanded by hand: fields across the blanks, positions
// behind them, blank-zero mode and commas.
TEST_F(FormattedRead, WideTabsReadAsTheirExpansion) {
  constexpr std::size_t STOP = 100;
  auto expand = [](const std::string& line) {
    std::string text;
    for (char c : line) {
      if (c == '\t') {
        text.append(STOP - text.size() % STOP, ' ');
      } else {
        text += c;
      }
    }
    return text;
  };
  const struct {
    std::string line;
    const char* text;
  } cases[] = {
      {"1.5\t2.5", "(f3.0,t101,f3.0)"},
      {"12\t\t34", "(f2.0,tr198,f2.0)"},
      {"1\t", "(bz,f200.0,f1.0)"},    // the blanks of the run become zeros
      {"5\t6", "(bz,f150.0,f5.0)"},   // a field across a run into held bytes
      {"\t\t7,8", "(t200,f3.0,f3.0)"},  // a comma behind two runs ends the field
      {"\t9\t", "(t101,f1.0,bn,f300.0)"},
  };
  for (const auto& c : cases) {
    double wide[2] = {SENTINEL_REAL, SENTINEL_REAL};
    double plain[2] = {SENTINEL_REAL, SENTINEL_REAL};
    std::int32_t codes[2];
    for (int pass = 0; pass < 2; ++pass) {
      resetRecordLayer();
      os.environment["TABSIZE"] = pass == 0 ? std::to_string(STOP) : "0";
      connect((pass == 0 ? c.line : expand(c.line)) + "\r\n");
      double* values = pass == 0 ? wide : plain;
      const DataItem items[] = {DataItem::real64(values[0]), DataItem::real64(values[1])};
      codes[pass] = executeRead(wholeRead(c.text, items));
    }
    EXPECT_EQ(codes[0], 0) << c.text;
    EXPECT_EQ(codes[1], 0) << c.text;
    EXPECT_EQ(realBits(wide[0]), realBits(plain[0])) << c.text;
    EXPECT_EQ(realBits(wide[1]), realBits(plain[1])) << c.text;
  }
}

// --- The statement's floating-point mode ---------------------------------------------

TEST_F(FormattedRead, ConvertsRoundingToNearestAndGivesTheCallersModeBack) {
  connect("0.3\r\n");
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  double value = 0;
  const std::int32_t rc = readReal("(F5.0)", value);
  const int after = std::fegetround();
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(realBits(value), realBits(0.3));  // 3 / 10 rounded up would be one unit higher
  EXPECT_EQ(after, FE_UPWARD);
}

// Binary64 as written has subnormals: a caller's flush-to-zero and
// denormals-are-zero do not reach the conversion, and are back after it.
TEST_F(FormattedRead, SubnormalsAreReadWhateverTheCallerFlushes) {
  connect("4.941e-324\r\n");
  constexpr unsigned FLUSHING = 0x8000 | 0x0040;
  const unsigned saved = _mm_getcsr();
  _mm_setcsr(saved | FLUSHING);
  double value = 0;
  const std::int32_t rc = readReal("(1P,E25.2)", value);
  const unsigned after = _mm_getcsr();
  _mm_setcsr(saved);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(realBits(value), 1u);  // the smallest subnormal, not zero
  EXPECT_EQ(after & FLUSHING, FLUSHING);
}

}  // namespace
}  // namespace recio::testing
