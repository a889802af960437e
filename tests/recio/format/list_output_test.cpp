// List-directed WRITE: the record's leading blank, the separator rule, the
// forms of 64-bit reals and integers, and the program's two console lines
// byte for byte.
#include "recio/format/statements/list_output.h"

#include <bit>
#include <cfenv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recio/errors/catalogue.h"
#include "recio/format/statements/formatted_output.h"
#include "recio/format/statements/item_kind.h"
#include "tests/support/layer_fixture.h"

namespace recio::testing {
using namespace recio::detail;
namespace {

// One item of a test line: a 64-bit real or a character string.
struct Piece {
  // Decides which of the other two fields counts: itemsOf reads value when it is set and text when
  // it is not, so the unused field may hold anything.
  bool real = false;
  double value = 0.0;
  std::string text;
};
Piece r(double value) { return {true, value, ""}; }
Piece c(std::string text) { return {false, 0.0, std::move(text)}; }

// The items refer to the doubles and strings inside pieces, so pieces must outlive the returned
// vector. The loop takes each piece by reference for the same reason: a copy would be gone before
// the WRITE.
std::vector<DataItem> itemsOf(const std::vector<Piece>& pieces) {
  std::vector<DataItem> items;
  for (const Piece& p : pieces) items.push_back(p.real ? DataItem::real64(p.value) : DataItem::character(p.text));
  return items;
}

class ListWrite : public FakeLayer {
 protected:
  // One list-directed WRITE on unit *; what standard output received.
  std::string lineOf(std::span<const DataItem> items) {
    // Cleared first so the result holds the bytes of this WRITE alone. The fake's count of writes
    // is not reset here, which lets a test add it up over several calls.
    os.standardOutput.clear();
    write({.unit = UnitDesignation::defaultUnit(), .format = FormatDesignation::listDirected(), .items = items});
    return os.standardOutput;
  }
  // The vector from itemsOf is a temporary that lives until the inner call returns, long enough
  // for the span made of it.
  std::string lineOf(const std::vector<Piece>& pieces) { return lineOf(itemsOf(pieces)); }
};

TEST_F(ListWrite, TheProgramsTwoConsoleLines) {
  const double admittance = 10.001999999999998891553332214243710041046142578125;
  // Of the two blanks before the number, both are the real's own lead. Of the two before
  // micromhos, one is the separator after a real and the other belongs to the text.
  EXPECT_EQ(lineOf({c("Output admittance, V_CE=10 V, IC = 1 mA:"), r(admittance), c(" micromhos")}),
            " Output admittance, V_CE=10 V, IC = 1 mA:  10.0020000000000  micromhos\r\n");
  EXPECT_EQ(lineOf({c("Normal exit.")}), " Normal exit.\r\n");
  // One write to the system for each statement: a record that went out in pieces would raise the
  // count.
  EXPECT_EQ(os.writesTo("<stdout>"), 2);
  // Both console units are in the table although only standard output was used.
  EXPECT_EQ(tableNumbers(), (std::vector<std::int32_t>{STDIN_UNIT, STDOUT_UNIT}));
  EXPECT_EQ(os.lockDepth(), 0);
}

TEST_F(ListWrite, CharacterItemsNeedABlankOnlyAfterAnItemOfAnotherKind) {
  struct Case {
    std::vector<Piece> items;
    std::string line;
  };
  // The first blank of each line is the record's own. A real brings a two-character lead, so 3.5
  // at the start stands after three blanks, and reals need no further separator. Text after a real
  // gets one blank, even when the text is empty, while text after text gets none.
  const Case cases[] = {
      {{}, " "},
      {{c("")}, " "},
      {{c("a"), c("b")}, " ab"},
      {{c("ab  "), c("c")}, " ab  c"},  // trailing blanks are the item's own
      {{r(3.5), c("x")}, "   3.50000000000000 x"},
      {{r(3.5), c("")}, "   3.50000000000000 "},
      {{c("x"), r(3.5)}, " x  3.50000000000000"},
      {{r(3.5), r(-2.5)}, "   3.50000000000000 -2.50000000000000"},
      {{r(3.5), c("a"), c("b"), r(35.0)}, "   3.50000000000000 ab  35.0000000000000"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(lineOf(k.items), k.line + "\r\n") << k.line;
  }
}

TEST_F(ListWrite, ArrayElementsAreItemsOfTheirOwn) {
  const double values[] = {3.5, -2.5};
  // The second item is two strings of two characters laid end to end. They follow a real, so one
  // blank precedes "ab", and "cd" joins it directly, just as two separate character items would.
  const DataItem items[] = {DataItem::real64Array(values, 2),
                            {ItemShape::array, KIND_CHARACTER, const_cast<char*>("abcd"), 2, 2}};
  EXPECT_EQ(lineOf(items), "   3.50000000000000 -2.50000000000000 abcd\r\n");
}

TEST_F(ListWrite, AStatementSplitOverCallsKeepsTheSeparatorState) {
  const double value = 3.5;
  const std::string text = "x";
  const DataItem real = DataItem::real64(value);
  const DataItem character = DataItem::character(text);
  const auto designation = FormatDesignation::listDirected();
  // Begun but not ended, so the record stays open and the statement must remember that its last
  // item was a real. The blank before x in the final line depends on that memory.
  ASSERT_EQ(executeWrite({.begin = true, .end = false, .unit = UnitDesignation::defaultUnit(), .format = designation,
                          .items = std::span(&real, 1)}), 0);
  ASSERT_EQ(executeWrite({.begin = false, .end = true, .unit = UnitDesignation::defaultUnit(),
                          .format = designation, .items = std::span(&character, 1)}), 0);
  EXPECT_EQ(os.standardOutput, "   3.50000000000000 x\r\n");
}

struct RealCase {
  double value;
  const char* text;  // the item, with its two-character lead
};

const double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
// A zero exponent with all 52 fraction bits set, which is the largest subnormal double.
const double SUBNORMAL = std::bit_cast<double>(std::uint64_t{0x000fffffffffffff});

TEST_F(ListWrite, RealsTakeTheirLeadAndFifteenSignificantDigits) {
  // From 0.1 up to 1e15 the fixed form is used, and the point moves so that fifteen digits remain:
  // 3.5 has fourteen decimals, 35.0 thirteen. Smaller and larger values take an exponent of three
  // digits, except zero and the subnormals, which print as zero. Negative zero loses its sign, but
  // a negative subnormal keeps it.
  const RealCase cases[] = {
      {3.5, "  3.50000000000000"},
      {35.0, "  35.0000000000000"},
      {1.0e-5, "  1.000000000000000E-005"},
      {123456.789, "  123456.789000000"},
      {0.35, "  0.350000000000000"},
      {2.0 / 3.0, "  0.666666666666667"},
      {0.05, "  5.000000000000000E-002"},  // below 0.1: the exponent form
      {0.0, "  0.000000000000000"},
      {-0.0, "  0.000000000000000"},
      {-2.5, " -2.50000000000000"},
      {999999999999999.4, "  999999999999999."},
      {1.0e15, "  1.000000000000000E+015"},
      // Rounding at 16 decimals reaches 0.1; rounding at 15 digits reaches 1e15.
      {0.09999999999999999, "  0.100000000000000"},
      {999999999999999.9, "  9.999999999999998E+014"},
      {1.0e100, "  1.000000000000000E+100"},
      {std::numeric_limits<double>::infinity(), "  INF"},
      {-std::numeric_limits<double>::infinity(), " -INF"},
      {NAN_VALUE, "  NaN"},
      {std::copysign(NAN_VALUE, -1.0), " -NaN"},
      {SUBNORMAL, "  0.000000000000000"},
      {-SUBNORMAL, " -0.000000000000000"},
  };
  for (const RealCase& k : cases) {
    // The blank added in front is the record's leading one, which the texts in the table leave
    // out.
    EXPECT_EQ(lineOf({r(k.value)}), std::string(" ") + k.text + "\r\n") << k.text;
  }
}

TEST_F(ListWrite, NoLeadZeroDropsTheZeroBeforeThePointOfTheFixedForm) {
  os.environment["ZEPHRA_RT_FLAGS"] = "-noleadzero";
  // Only the zero before the point goes, so 0.35 still has fifteen decimals and the item is one
  // character shorter. The sign stays next to the point in -.35, and 3.5 and the exponent form of
  // 0.05 have no such zero to lose.
  const RealCase cases[] = {
      {0.35, "  .350000000000000"},
      {0.0, "  .000000000000000"},
      {-0.0, "  .000000000000000"},
      {2.0 / 3.0, "  .666666666666667"},
      {-0.35, " -.350000000000000"},
      {3.5, "  3.50000000000000"},
      {0.05, "  5.000000000000000E-002"},
  };
  for (const RealCase& k : cases) {
    EXPECT_EQ(lineOf({r(k.value)}), std::string(" ") + k.text + "\r\n") << k.text;
  }
}

TEST_F(ListWrite, DigitsComeFromRoundToNearestWhateverTheCallersMode) {
  // Scaled under upward rounding, this value's digits end in ...572.
  const double value = 0x1.300b1e2285ff7p+6;
  // Set before the WRITE so that the whole conversion runs under the caller's upward rounding.
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  const std::string line = lineOf({r(value)});
  // The mode is read before it is put back, and put back before the checks, so neither this test's
  // comparisons nor later tests run under upward rounding.
  const int modeAfter = std::fegetround();
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(line, "   76.0108571428571\r\n");
  EXPECT_EQ(modeAfter, FE_UPWARD);
}

TEST_F(ListWrite, UnderDefaultCarriageTheLineIsLineFeedTextCarriageReturn) {
  os.environment["ZEPHRA_RT_FLAGS"] = "-defaultcarriage";
  // The line feed comes before the text and the carriage return after it, in place of the usual
  // pair at the end. The record's leading blank remains.
  EXPECT_EQ(lineOf({c("Normal exit.")}), "\n Normal exit.\r");
}

TEST_F(ListWrite, IntoAnInternalBufferTheRecordIsFilledUpWithBlanks) {
  std::string buffer(12, '#');
  const std::string text = "ab";
  const DataItem items[] = {DataItem::character(text), DataItem::character(text)};
  // Only 8 of the 12 characters are named as the record. The line " abab" takes five, three blanks
  // fill it up, and the four # signs behind it must survive. No line ending is stored.
  write({.unit = UnitDesignation::internal(buffer.data(), 8), .format = FormatDesignation::listDirected(),
         .items = items});
  EXPECT_EQ(buffer, " abab   ####");
}

// Integers stand in columns of 12 whatever stands before them, so even the
// longest is parted from its neighbour.
TEST_F(ListWrite, IntegersAreRightJustifiedInTwelveColumns) {
  const std::int32_t values[] = {7, 0, -2147483648, 2147483647};
  const std::int32_t one = -5;
  const double real = 3.5;
  // Written as a subtraction because 9223372036854775808 by itself does not fit a signed 64-bit
  // integer.
  const std::int64_t wide = -9223372036854775807 - 1;
  const DataItem items[] = {DataItem::character("n:"),   DataItem::integer32Array(values, 4),
                            DataItem::character("x"),    DataItem::integer32(one),
                            DataItem::real64(real),      DataItem::integer32(one),
                            {ItemShape::single, kindWord(TYPE_INTEGER, 64), const_cast<std::int64_t*>(&wide), 0, 1}};
  // The 7 follows eleven blanks, and -2147483648 has eleven characters, which leaves one. The text
  // x still gets its separator after an integer. The 64-bit minimum needs twenty characters and
  // stands after one blank, beyond twelve columns.
  EXPECT_EQ(lineOf(items),
            " n:           7           0 -2147483648  2147483647 x          -5  3.50000000000000          -5"
            " -9223372036854775808\r\n");
}

TEST_F(ListWrite, KindsWithoutAListFormAreRefused) {
  const std::int32_t integer = 6;
  const float single = 1.5f;
  struct Case {
    const char* name;
    DataItem item;
    std::int32_t code;
  };
  // A known type in a size without a list form is the caller's mismatch, while a type class that
  // does not exist is reported as an internal error.
  const Case cases[] = {
      {"32-bit real", {ItemShape::single, kindWord(TYPE_REAL, 32), const_cast<float*>(&single), 0, 1}, TYPE_MISMATCH},
      {"type class 9", {ItemShape::single, kindWord(9, 32), const_cast<std::int32_t*>(&integer), 0, 1},
       INTERNAL_ERROR},
  };
  for (const Case& k : cases) {
    // Each case starts from a fresh layer, so nothing a refused statement leaves behind can affect
    // the next one.
    resetRecordLayer();
    EXPECT_EQ(executeWrite({.unit = UnitDesignation::defaultUnit(), .format = FormatDesignation::listDirected(),
                            .items = std::span(&k.item, 1)}),
              k.code)
        << k.name;
  }
}

}  // namespace
}  // namespace recio::testing
