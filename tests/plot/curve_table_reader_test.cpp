// The header, rows and fields of a curve table, and what makes a file no table.
#include "plot/curve_table_reader.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fake_platform.h"

namespace plot {
namespace {

// Checks the reading of a curve table from the single field up to whole files. Field cases go
// straight to readTableField; the other tests put bytes into a fake platform's file and read them
// through a RecordReader and a CurveTableReader. There the header has to be read before the rows,
// and after a refusal the tests look at problem() for the message and line.
struct FieldCase {
  const char* text;
  FieldKind kind;
  double value;
  // Defaults to false, so only the cases with a readable but too large number set it: 1e300 is
  // still a number, 2e300 is left out.
  bool tooLarge = false;  // left out as a number too large, not as asterisks, NaN or INF
};

TEST(TableField, ReadsNumbersAndLeavesOutWhatCannotBeDrawn) {
  const FieldCase cases[] = {
      {"0.0", FieldKind::number, 0.0},
      {"12.3", FieldKind::number, 12.3},
      {"-0.2", FieldKind::number, -0.2},
      {"999.9", FieldKind::number, 999.9},
      {".5", FieldKind::number, 0.5},  // under -noleadzero
      {"-.5", FieldKind::number, -0.5},
      {" 10.0 ", FieldKind::number, 10.0},
      {"7", FieldKind::number, 7.0},
      {"+2.5", FieldKind::number, 2.5},
      {"1e3", FieldKind::number, 1000.0},
      {"1.5E-2", FieldKind::number, 0.015},
      {"0.12345678901234567", FieldKind::number, 0.12345678901234567},  // beyond the exact road
      {"1e300", FieldKind::number, 1e300},
      {"*****", FieldKind::leftOut, 0.0},
      {"****", FieldKind::leftOut, 0.0},
      {"NaN", FieldKind::leftOut, 0.0},
      {"INF", FieldKind::leftOut, 0.0},
      {"-INF", FieldKind::leftOut, 0.0},
      {"+Infinity", FieldKind::leftOut, 0.0},
      {"2e300", FieldKind::leftOut, 0.0, true},
      {"-1e308", FieldKind::leftOut, 0.0, true},
      {"1e400", FieldKind::leftOut, 0.0, true},
      {"1e-400", FieldKind::number, 0.0},  // too small for binary64: a zero
      {"-1e-400", FieldKind::number, -0.0},
      {"", FieldKind::invalid, 0.0},
      {"  ", FieldKind::invalid, 0.0},
      {"abc", FieldKind::invalid, 0.0},
      {"1.2.3", FieldKind::invalid, 0.0},
      {"1e", FieldKind::invalid, 0.0},
      {"0x10", FieldKind::invalid, 0.0},
      {"--1", FieldKind::invalid, 0.0},
      {"1 2", FieldKind::invalid, 0.0},
      {".", FieldKind::invalid, 0.0},
      {"-", FieldKind::invalid, 0.0},
      {"**1", FieldKind::invalid, 0.0},
      {"infx", FieldKind::invalid, 0.0},
  };
  for (const FieldCase& c : cases) {
    const TableField field = readTableField(c.text);
    EXPECT_EQ(field.kind, c.kind) << '"' << c.text << '"';
    EXPECT_EQ(field.tooLarge, c.tooLarge) << '"' << c.text << '"';
    // The value of a field that is left out or invalid is not compared; the 0.0 in those cases is
    // a filler.
    if (c.kind == FieldKind::number) {
      // An exact comparison without tolerance, in which 0.0 and -0.0 count as equal.
      EXPECT_EQ(field.value, c.value) << '"' << c.text << '"';
    }
  }
}

// A table in a file, read through the reader.
class TableFile : public ::testing::Test {
 protected:
  // May be called repeatedly in one test: each call replaces the file's bytes and builds both
  // readers anew, so no position or problem carries over from the previous case.
  void open(const std::string& bytes) {
    os_.files["t.csv"].data = bytes;
    records_ = std::make_unique<RecordReader>(os_.openFile("t.csv", platform::OpenMode::probe));
    // Built last because it takes the new RecordReader by reference.
    reader_ = std::make_unique<CurveTableReader>(*records_);
  }
  // Every row as voltage then currents; NaN compares by text.
  std::vector<std::string> rows() {
    std::vector<std::string> all;
    // nextRow() returns false at the end of the table and at a bad row alike, so a caller has to
    // ask failed() to tell them apart. The rows before a bad one stay in the list.
    while (reader().nextRow()) {
      // std::to_string writes six decimals, so 0.2 becomes "0.200000" in the expected rows.
      std::string row = std::to_string(reader().voltage());
      for (double current : reader().currents()) {
        row += ',';
        row += std::to_string(current);
      }
      all.push_back(row);
    }
    return all;
  }
  CurveTableReader& reader() { return *reader_; }

 private:
  // The members are declared in order of dependence. Destruction runs in reverse, so the table
  // reader goes before the records it reads from, and those before the platform.
  fake::FakePlatform os_;
  std::unique_ptr<RecordReader> records_;
  std::unique_ptr<CurveTableReader> reader_;
};

// A base current as text: the value with its decimals, "*" or the word.
std::string described(const HeaderCurrent& current) {
  switch (current.kind) {
    case HeaderCurrent::Kind::number:
      // Six characters of the value, then the decimals the header showed: 10.0 gives "10.000/1"
      // and -10.0 gives "-10.00/1".
      return std::to_string(current.microamperes).substr(0, 6) + "/" + std::to_string(current.decimals);
    // A current in asterisks has to carry NaN as its value; "*?" matches no expected text and so
    // makes the test fail.
    case HeaderCurrent::Kind::asterisks: return std::isnan(current.microamperes) ? "*" : "*?";
    case HeaderCurrent::Kind::notFinite:
      // NaN is asked first, because NaN > 0 is false and would otherwise come out as "-INF".
      return std::isnan(current.microamperes) ? "NaN" : current.microamperes > 0 ? "INF" : "-INF";
  }
  return "?";
}

TEST_F(TableFile, HeaderGivesTheBaseCurrentsAsWritten) {
  struct {
    const char* header;
    std::vector<std::string> currents;
  } const cases[] = {
      {"V_CE V, 0.0 uA,10.0 uA,60.0 uA", {"0.0000/1", "10.000/1", "60.000/1"}},
      {"V_CE V,  .0 uA,10.0 uA", {"0.0000/1", "10.000/1"}},  // -noleadzero
      {"V_CE V, 0.0 uA,50.0 uA,**** uA,**** uA", {"0.0000/1", "50.000/1", "*", "*"}},
      {"V_CE V,-10.0 uA, 2 uA", {"-10.00/1", "2.0000/0"}},
      {"V_CE V, NaN uA, INF uA,-INF uA", {"NaN", "INF", "-INF"}},  // from a NaN or infinite IBDelta
      {"V_CE V", {}},  // a negative NIBase: no curve
  };
  for (const auto& c : cases) {
    open(std::string(c.header) + "\r\n");
    // An ASSERT, as the currents below mean something only after the header was accepted. A header
    // without currents is accepted too and gives an empty list.
    ASSERT_TRUE(reader().readHeader()) << c.header << ": " << reader().problem().message;
    std::vector<std::string> currents;
    for (const HeaderCurrent& current : reader().baseCurrents()) currents.push_back(described(current));
    EXPECT_EQ(currents, c.currents) << c.header;
  }
}

// Memory grows with the curves: a header of more than a table bjt_vi can
// write is refused before a curve is kept.
TEST_F(TableFile, HeaderOfMoreCurvesThanATableHasIsRefused) {
  // Kept without a line end, so that the same string serves for the full header and for the one
  // with a curve more.
  std::string header = "V_CE V";
  for (std::size_t j = 0; j < CurveTableReader::MAX_CURVES; ++j) header += ",0.0 uA";
  open(header + "\r\n");
  EXPECT_TRUE(reader().readHeader());
  EXPECT_EQ(reader().curveCount(), CurveTableReader::MAX_CURVES);
  open(header + ",0.0 uA\r\n");
  EXPECT_FALSE(reader().readHeader());
  // The message counts all the curves of the refused header, 32767 + 1, not just those up to the
  // limit.
  EXPECT_EQ(reader().problem().message,
            "a header of 32768 curves: bjt_plot draws at most 32767 (the most bjt_vi writes)");
  EXPECT_EQ(reader().problem().line, 1u);
}

TEST_F(TableFile, BlankLinesAtTheEndAreNoRows) {
  // The first line end in each string closes the last row; what follows are the blank lines, some
  // with spaces or tabs, the last one even without a line end.
  for (const char* end : {"\r\n", "\r\n\r\n", "\r\n  \r\n\t\r\n", "\n\n", "\r\n "}) {
    open(std::string("V_CE V, 0.0 uA\r\n0.0,0.0\r\n1.0,2.0") + end);
    ASSERT_TRUE(reader().readHeader());
    EXPECT_EQ(rows().size(), 2u) << end;
    EXPECT_FALSE(reader().failed()) << end << reader().problem().message;
  }
  // A blank line amid the rows is a row without its fields, told at its line.
  open("V_CE V, 0.0 uA\r\n0.0,0.0\r\n\r\n\r\n1.0,2.0\r\n\r\n");
  ASSERT_TRUE(reader().readHeader());
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_TRUE(reader().failed());
  EXPECT_EQ(reader().problem().line, 3u);
  // An empty line counts as one empty field, against the voltage and one current of the header.
  EXPECT_EQ(reader().problem().message, "1 field where the header has 2");
}

// Field numbers in the messages count from 1 with "V_CE V" as the first. The quoted field comes
// without its leading blank, and control bytes in it are escaped.
TEST_F(TableFile, HeaderThatIsNoCurveTableIsRefusedOnLineOne) {
  struct {
    const char* file;
    const char* message;
  } const cases[] = {
      {"", "an empty file: not a curve table"},
      {"Name,Value\r\n", "not a curve table: the header does not begin with \"V_CE V\""},
      {"0.0,0.0,0.0\r\n", "not a curve table: the header does not begin with \"V_CE V\""},
      {"V_CE V, 0.0 uA,10.0 mA\r\n", "not a curve table: header field 3 \"10.0 mA\" is not a base current in uA"},
      {"V_CE V, 0.0 uA,,10.0 uA\r\n", "not a curve table: header field 3 \"\" is not a base current in uA"},
      {"V_CE V, x.y uA\r\n", "not a curve table: header field 2 \"x.y uA\" is not a base current in uA"},
      {"V_CE V, uA\r\n", "not a curve table: header field 2 \"uA\" is not a base current in uA"},
      {"V_CE V,\x1b[31m uA\r\n", "not a curve table: header field 2 \"\\x1b[31m uA\" is not a base current in uA"},
  };
  for (const auto& c : cases) {
    open(c.file);
    EXPECT_FALSE(reader().readHeader()) << c.file;
    EXPECT_EQ(reader().problem().message, c.message) << c.file;
    EXPECT_EQ(reader().problem().line, 1u) << c.file;
  }
}

TEST_F(TableFile, RowsComeAsWrittenWithLeftOutFieldsCounted) {
  open("V_CE V, 0.0 uA,10.0 uA\r\n"
       "0.0,0.0,0.0\r\n"
       "0.2,0.0,3.5\r\n"
       "1.0,*****,NaN\r\n"
       "INF,0.0,3.6\r\n"
       "1.0,-0.1,999.9\r\n");
  ASSERT_TRUE(reader().readHeader());
  // The text for NaN is made by the same function that rows() uses, so the test does not depend on
  // how the C library spells it.
  const std::string nan = std::to_string(std::nan(""));
  // A row whose voltage is left out is still delivered, with NaN in its place and its currents
  // intact.
  EXPECT_EQ(rows(), (std::vector<std::string>{"0.000000,0.000000,0.000000", "0.200000,0.000000,3.500000",
                                              "1.000000," + nan + "," + nan, nan + ",0.000000,3.600000",
                                              "1.000000,-0.100000,999.900000"}));
  EXPECT_FALSE(reader().failed());
  EXPECT_EQ(reader().leftOut().count, 3u);
  EXPECT_EQ(reader().leftOut().voltages, 1u);
  EXPECT_EQ(reader().leftOut().firstLine, 4u);
}

// The expected values are the compiler's own readings of the same digits, compared exactly.
// 0.30000000000000004 is a different double from 0.3, so losing its last digit would show.
TEST_F(TableFile, RowValuesAreTheNearestDoubles) {
  open("V_CE V, 0.0 uA,10.0 uA,20.0 uA\r\n0.157509,12.34,-999.95,0.30000000000000004\r\n");
  ASSERT_TRUE(reader().readHeader());
  ASSERT_TRUE(reader().nextRow());
  EXPECT_EQ(reader().voltage(), 0.157509);
  EXPECT_EQ(reader().currents()[0], 12.34);
  EXPECT_EQ(reader().currents()[1], -999.95);
  EXPECT_EQ(reader().currents()[2], 0.30000000000000004);
}

TEST_F(TableFile, BadRowStopsWithItsLineAndWhy) {
  const std::string header = "V_CE V, 0.0 uA,10.0 uA\r\n0.0,0.0,0.0\r\n";
  struct {
    const char* row;
    const char* message;
  } const cases[] = {
      {"0.2,0.0", "2 fields where the header has 3"},
      {"0.2,0.0,3.5,7.0", "4 fields where the header has 3"},
      {"", "1 field where the header has 3"},
      {"0.2,0.0,3.5x", "field 3 \"3.5x\" is not a number"},
      {"0.2,,3.5", "field 2 \"\" is not a number"},
      {"abc,0.0,3.5", "field 1 \"abc\" is not a number"},
      // The count is told first, whatever else is wrong with the row.
      {"abc,0.0", "2 fields where the header has 3"},
      {"0.2,x,3.5,7.0", "4 fields where the header has 3"},
  };
  for (const auto& c : cases) {
    open(header + c.row + "\r\n1.0,0.0,3.5\r\n");
    ASSERT_TRUE(reader().readHeader());
    // Called only to read up to the bad row; the failure is not known before nextRow() gets there.
    rows();
    EXPECT_TRUE(reader().failed()) << c.row;
    EXPECT_EQ(reader().problem().message, c.message) << c.row;
    EXPECT_EQ(reader().problem().line, 3u) << c.row;
  }
}

}  // namespace
}  // namespace plot
