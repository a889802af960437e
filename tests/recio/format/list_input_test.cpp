// List-directed READ: value separators, records, repeats, null values, the
// slash, character values with and without quotes, and what a value that
// does not fit its element does.
#include "recio/format/statements/list_input.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "recio/format/statements/item_kind.h"
#include "tests/support/layer_fixture.h"

namespace recio::testing {
using namespace recio::detail;
namespace {

constexpr std::int32_t UNIT = 20;
constexpr double R = -777.25;       // a real no case reads
constexpr std::int32_t I = -777;    // an integer no case reads
const std::string C = "######";     // a character variable no case reads

// An element as it stands after the READ: a 64-bit real, a 32-bit integer or
// a character variable of six characters.
using Value = std::variant<double, std::int32_t, std::string>;

class ListRead : public FakeLayer {
 protected:
  // One list-directed READ in one call, an item for each of `values` (which
  // say the kind and hold what the element holds before); the values after.
  std::int32_t readInto(std::vector<Value>& values, UnitDesignation unit = UnitDesignation::unit(UNIT)) {
    std::vector<DataItem> items;
    for (Value& value : values) {
      if (auto* real = std::get_if<double>(&value)) items.push_back(DataItem::real64(*real));
      if (auto* integer = std::get_if<std::int32_t>(&value)) items.push_back(DataItem::integer32(*integer));
      if (auto* text = std::get_if<std::string>(&value)) items.push_back(DataItem::characterVariable(*text));
    }
    return executeRead(
        {.unit = unit, .format = FormatDesignation::listDirected(), .items = std::span(items.data(), items.size())});
  }
  void connect(const std::string& bytes) {
    os.files["values.txt"] = fake::FakeFile{bytes};
    openOrFail(UNIT, "values.txt");
  }
};

TEST_F(ListRead, ValuesTheirSeparatorsAndTheirRecords) {
  const double inf = INFINITY;
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Value> before, after;
    std::int32_t rc = 0;
  } const cases[] = {
      {"blanks and commas part values", "1.5   2 ,3,  4e1\r\n", {R, R, R, R}, {1.5, 2.0, 3.0, 40.0}},
      {"the end of a record is a blank", "1\r\n\r\n  2\t3\r\n", {R, R, R}, {1.0, 2.0, 3.0}},
      {"integers and reals", "+6 -7 -0.5 inf\r\n", {I, I, R, R}, {6, -7, -0.5, inf}},
      {"r*c repeats a value", "3*2.5 1\r\n", {R, R, R, R}, {2.5, 2.5, 2.5, 1.0}},
      {"r* repeats a null value", "2* 7\r\n", {R, R, R}, {R, R, 7.0}},
      {"r*, then a comma parting it", "2*,7\r\n", {R, R, R}, {R, R, 7.0}},
      {"nothing between commas is null", "1,,3\r\n", {R, R, R}, {1.0, R, 3.0}},
      {"a first comma is null", " ,2\r\n", {R, R}, {R, 2.0}},
      {"a comma ending a record and one beginning the next", "1,\r\n,3\r\n", {R, R, R}, {1.0, R, 3.0}},
      {"a comma beginning a record after a value parts it", "1\r\n,3\r\n", {R, R}, {1.0, 3.0}},
      {"a slash ends the values", "1 / 5\r\n", {R, R, R}, {1.0, R, R}},
      {"a slash after a comma", "1, /\r\n", {I, I}, {1, I}},
      {"quoted values, a doubled quote for one", "'it''s' \"a, b\"\r\n", {C, C}, {"it's  ", "a, b  "}},
      {"a quoted value goes on over its record's end", "'abc\r\ndef'\r\n", {C}, {"abcdef"}},
      {"characters without quotes end at a separator", "abcdefgh,x/y\r\n", {C, C, C}, {"abcdef", "x     ", C}},
      {"a number is a character value too", "12 2*ab\r\n", {C, C, C}, {"12    ", "ab    ", "ab    "}},
      {"a value that does not fit stops the READ", "1 6.0 3\r\n", {I, I, I}, {1, I, I}, ILLEGAL_NUMERIC_CHARACTER},
      {"a quoted value is no number", "'1'\r\n", {R}, {R}, ILLEGAL_NUMERIC_CHARACTER},
      {"a repeat count of zero", "0*5\r\n", {R}, {R}, ILLEGAL_REPEAT_COUNT},
      {"an integer beyond 32 bits", "2147483648\r\n", {I}, {I}, INTEGER_OUT_OF_RANGE},
      {"the file ends before the values do", "1 2\r\n", {R, R, R}, {1.0, 2.0, R}, READ_PAST_END_OF_FILE},
      {"a quoted value the file ends in", "'ab\r\n", {C}, {C}, READ_PAST_END_OF_FILE},
  };
  for (const Case& c : cases) {
    resetRecordLayer();
    connect(c.bytes);
    std::vector<Value> values = c.before;
    EXPECT_EQ(readInto(values), c.rc) << c.what;
    EXPECT_EQ(values, c.after) << c.what;
  }
}

TEST_F(ListRead, TheNextReadBeginsWithTheRecordAfterTheLastValue) {
  connect("1 2 3\r\n4 5\r\n6\r\n");
  std::vector<Value> first = {R, R};
  ASSERT_EQ(readInto(first), 0);
  std::vector<Value> second = {R, R, R};
  ASSERT_EQ(readInto(second), 0);
  EXPECT_EQ(second, (std::vector<Value>{4.0, 5.0, 6.0}));
  // And at the end of the file, the named code: the program goes on.
  std::vector<Value> third = {R};
  EXPECT_EQ(readInto(third), Code::readPastEndOfFile);
  EXPECT_EQ(third, std::vector<Value>{R});
  EXPECT_EQ(os.lockDepth(), 0);
}

TEST_F(ListRead, AStatementOverCallsKeepsItsRepeatAndItsSlash) {
  connect("2*9 /\r\n");
  std::int32_t values[4] = {I, I, I, I};
  ASSERT_EQ(executeRead({.begin = true, .end = false, .unit = UnitDesignation::unit(UNIT),
                         .format = FormatDesignation::listDirected()}),
            0);
  for (std::int32_t& value : values) {
    const DataItem item = DataItem::integer32(value);
    ASSERT_EQ(executeRead({.begin = false, .end = false, .items = std::span(&item, 1)}), 0);
  }
  ASSERT_EQ(executeRead({.begin = false, .end = true}), 0);
  EXPECT_EQ(std::vector<std::int32_t>(values, values + 4), (std::vector<std::int32_t>{9, 9, I, I}));
}

TEST_F(ListRead, FromAnInternalFileAndIntoKindsItCannotTake) {
  std::string text = "7 'x'";
  std::vector<Value> values = {I, C};
  ASSERT_EQ(readInto(values, UnitDesignation::internal(text.data(), text.size())), 0);
  EXPECT_EQ(values, (std::vector<Value>{7, "x     "}));

  // Refused before a value is taken: the next element still gets it.
  const float single = 0;
  const DataItem refused[] = {
      {ItemShape::single, kindWord(TYPE_REAL, 32), const_cast<float*>(&single), 0, 1},
      DataItem::character("read-only text"),
  };
  for (const DataItem& item : refused) {
    EXPECT_EQ(executeRead({.unit = UnitDesignation::internal(text.data(), text.size()),
                           .format = FormatDesignation::listDirected(), .items = std::span(&item, 1)}),
              TYPE_MISMATCH);
  }
  EXPECT_EQ(text, "7 'x'");
}

}  // namespace
}  // namespace recio::testing
