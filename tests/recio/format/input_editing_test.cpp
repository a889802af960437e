// Input editing: fields taken from records, their blanks, implied points,
// characters and conversions, to the bit. Its tests are tables of cases, a
// row a case, laid out as those of formatted_input_test.cpp and
// fast_road_test.cpp are: alike in shape on purpose.
#include "recio/format/editing/input_editing.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "recio/errors/catalogue.h"
#include "tests/support/input_field_cases.h"

namespace recio::detail {
namespace {

using cases::FieldKind;
using cases::InputFieldCase;

constexpr double SENTINEL_REAL = -777.25;
constexpr std::int32_t SENTINEL_INTEGER = -777;

RecordBuffer recordOf(std::string_view text) {
  RecordBuffer record;
  EXPECT_EQ(record.append(text.data(), text.size()), 0);
  record.position = 0;
  return record;
}

std::string fieldText(const RecordBuffer& field) { return std::string(field.data.get(), field.length); }

}  // namespace
}  // namespace recio::detail

namespace recio::cases {
using namespace recio::detail;
// Failure messages name the case instead of dumping its bytes.
void PrintTo(const InputFieldCase& c, std::ostream* out) { *out << c.name; }
}  // namespace recio::cases

namespace recio::detail {
namespace {

std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

struct RealRead {
  std::int32_t rc;
  double value;
  std::string edited;
};

// One Gw.d field from the start of a record, as the parameter file's READ takes it.
RealRead readReal(std::string_view recordText, std::int32_t w, std::int32_t d, std::int32_t k = 0,
                  bool blankZero = false) {
  RecordBuffer record = recordOf(recordText);
  RecordBuffer field;
  RealRead read{0, SENTINEL_REAL, ""};
  if ((read.rc = takeInputField(record, field, w, true))) return read;
  read.rc = readRealField(field, d, k, blankZero, &read.value);
  read.edited = fieldText(field);
  return read;
}

struct IntegerRead {
  std::int32_t rc;
  std::int32_t value;
};

IntegerRead readInteger(std::string_view recordText, std::int32_t w, bool blankZero = false) {
  RecordBuffer record = recordOf(recordText);
  RecordBuffer field;
  IntegerRead read{0, SENTINEL_INTEGER};
  if ((read.rc = takeInputField(record, field, w, true))) return read;
  read.rc = readIntegerField(field, blankZero, &read.value);
  return read;
}

// --- The parameter file's fields: G25.15 and I25 ---------------------------

class ParameterFileField : public testing::TestWithParam<InputFieldCase> {};

TEST_P(ParameterFileField, ReadsAsItsValueOrFailsKeepingTheItem) {
  const InputFieldCase& c = GetParam();
  if (c.kind == FieldKind::Real) {
    RealRead read = readReal(c.record, 25, 15);
    ASSERT_EQ(read.rc, c.error) << "edited field: \"" << read.edited << "\"";
    const std::uint64_t expected = c.error ? bitsOf(SENTINEL_REAL) : c.realBits;
    EXPECT_EQ(bitsOf(read.value), expected)
        << std::hexfloat << read.value << " vs " << std::bit_cast<double>(expected);
  } else {
    IntegerRead read = readInteger(c.record, 25);
    ASSERT_EQ(read.rc, c.error);
    EXPECT_EQ(read.value, c.error ? SENTINEL_INTEGER : c.integer);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParameterFileField, testing::ValuesIn(cases::INPUT_FIELD_CASES),
                         [](const testing::TestParamInfo<InputFieldCase>& info) { return info.param.name; });

// --- The implied decimal point ---------------------------------------------

TEST(ImpliedPoint, GoesBeforeTheLastDMantissaCharacters) {
  struct Case {
    const char* field;
    std::int32_t d;
    const char* edited;
    double value;
  };
  const Case table[] = {
      {"350", 15, ".000000000000350", 3.5e-13},
      {"1e3", 15, ".000000000000001e3", 1e-12},
      {"-12345678901234567", 15, "-12.345678901234567", -12345678901234566.0 / 1e15},
      {"350.5", 15, "350.5", 350.5},
      {"12345", 2, "123.45", 123.45},
      {"12345", 5, ".12345", 0.12345},
      {"+5", 3, "+.005", 0.005},
      {"12e-1", 1, "1.2e-1", 0.12},
      {"1+2", 2, ".01+2", 1.0},  // a bare sign starts the exponent
      {"12345", 0, "12345", 12345.0},
      {"", 3, ".000", 0.0},
      {" 3 5 ", 4, ".0035", 0.0035},  // after the blanks are gone
      {"inf", 15, "inf", cases::INF},  // a text value gets no point
  };
  for (const Case& c : table) {
    SCOPED_TRACE(std::string("field \"") + c.field + "\" d=" + std::to_string(c.d));
    RealRead read = readReal(c.field, 25, c.d);
    ASSERT_EQ(read.rc, 0);
    EXPECT_EQ(read.edited, c.edited);
    EXPECT_EQ(bitsOf(read.value), bitsOf(c.value));
  }
}

// --- Blank-zero mode -------------------------------------------------------

TEST(BlankZero, InnerAndTrailingBlanksBecomeZerosOutsideTextValues) {
  struct Case {
    const char* record;
    double value;
  };
  const Case table[] = {
      {"3 50.0", 3050.0},
      {"1\t2.", 102.0},
      {"   350.", 350.0},                      // leading blanks still go
      {"350                      ", 3.5e9},   // 25 digits: the point goes before the last 15
      {"350", 3.5e-13},                        // a short record is not padded with zeros
      {"350.,beta", 350.0},                    // nor is a field ended by a comma
      {" i n f", cases::INF},                  // a text value loses its blanks
      {"-I N F", -cases::INF},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(std::string("record \"") + c.record + "\"");
    RealRead read = readReal(c.record, 25, 15, 0, true);
    ASSERT_EQ(read.rc, 0) << read.edited;
    EXPECT_EQ(bitsOf(read.value), bitsOf(c.value));
  }
}

TEST(BlankZero, IntegerFieldsTakeZerosToo) {
  EXPECT_EQ(readInteger("1 2", 3, true).value, 102);
  EXPECT_EQ(readInteger("                        6", 25, true).value, 6);
  // The written value with its blanks moved behind it: 6 followed by 24 zeros.
  EXPECT_EQ(readInteger("6                        ", 25, true).rc, INTEGER_OUT_OF_RANGE);
  EXPECT_EQ(readInteger("6     ", 3, true).value, 600);
}

// --- Taking the field: width, comma, record end ----------------------------

TEST(TakeInputField, TakesTheWidthOrUpToACommaAndMovesThePosition) {
  struct Case {
    const char* record;
    std::size_t start;
    std::int32_t w;
    const char* field;
    std::size_t position;
  };
  const Case table[] = {
      {"     350.000000000000    ,beta", 0, 25, "     350.000000000000    ", 25},
      {"350.,beta", 0, 25, "350.", 5},
      {",beta", 0, 25, "", 1},
      {"12", 0, 25, "12", 2},
      {"", 0, 25, "", 0},
      {"ab,12,34", 3, 5, "12", 6},
      {"12345", 1, 2, "23", 3},
      {"12345", 5, 3, "", 5},
      {"1,2", 0, 1, "1", 1},  // the comma lies outside the field
      {"abc", 0, 0, "", 0},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(std::string("record \"") + c.record + "\" from " + std::to_string(c.start));
    RecordBuffer record = recordOf(c.record);
    record.position = c.start;
    RecordBuffer field;
    ASSERT_EQ(takeInputField(record, field, c.w, true), 0);
    EXPECT_EQ(fieldText(field), c.field);
    EXPECT_EQ(record.position, c.position);
  }
}

TEST(TakeInputField, WithoutPaddingAFieldPastTheRecordEndFails) {
  RecordBuffer field;
  RecordBuffer record = recordOf("1,");
  EXPECT_EQ(takeInputField(record, field, 5, false), READ_PAST_END_OF_RECORD);  // before any comma
  EXPECT_EQ(record.position, 0u);
  EXPECT_EQ(takeInputField(record, field, 2, false), 0);
  EXPECT_EQ(fieldText(field), "1");
  EXPECT_EQ(record.position, 2u);
  EXPECT_EQ(takeInputField(record, field, 1, false), READ_PAST_END_OF_RECORD);
  EXPECT_EQ(takeInputField(record, field, 0, false), 0);
}

TEST(TakeInputField, FieldBufferGrowsToMultiplesOf8192AndKeepsItsText) {
  // 1024 characters fill the first allocation; the implied point needs one more.
  const std::string digits = std::string(1023, '0') + "1";
  RecordBuffer record = recordOf(digits + ",rest");
  RecordBuffer field;
  ASSERT_EQ(takeInputField(record, field, 2000, true), 0);
  EXPECT_EQ(field.capacity, 1024u);
  EXPECT_EQ(record.position, 1025u);
  double value = 0;
  ASSERT_EQ(readRealField(field, 15, 0, false, &value), 0);
  EXPECT_EQ(field.capacity, 8192u);
  EXPECT_EQ(value, 1e-15);

  // Later fields reuse the buffer as it is.
  RecordBuffer next = recordOf("2.5");
  ASSERT_EQ(takeInputField(next, field, 25, true), 0);
  ASSERT_EQ(readRealField(field, 15, 0, false, &value), 0);
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(field.capacity, 8192u);

  RecordBuffer wide = recordOf(std::string(8192, '7'));
  RecordBuffer wideField;
  ASSERT_EQ(takeInputField(wide, wideField, 9000, true), 0);
  EXPECT_EQ(wideField.capacity, 16384u);
}

// --- The scale factor ------------------------------------------------------

TEST(ScaleFactor, DividesOnlyValuesWithoutAnExponentMark) {
  struct Case {
    const char* field;
    std::int32_t d;
    std::int32_t k;
    double value;
  };
  const Case table[] = {
      {"35", 0, 1, 3.5},
      {"35.", 0, -2, 3500.0},
      {"35", 1, 1, 0.35},
      {"35e0", 0, 1, 35.0},
      {"-35", 0, 1, -35.0},  // a leading minus is an exponent mark too
      {"+35", 0, 1, 35.0},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(std::string("field \"") + c.field + "\" k=" + std::to_string(c.k));
    RealRead read = readReal(c.field, 25, c.d, c.k);
    ASSERT_EQ(read.rc, 0);
    EXPECT_EQ(bitsOf(read.value), bitsOf(c.value));
  }
}

// --- decimalToBinary -------------------------------------------------------

// A mantissa below 2^53 under a decimal exponent within 22 meets one rounded
// operation on exact operands, so it must agree with a correctly rounding
// reference on every such text.
TEST(DecimalToBinary, ShortMantissasWithSmallExponentsAreCorrectlyRounded) {
  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<std::uint64_t> mantissa(1, (1ull << 53) - 1);
  std::uniform_int_distribution<int> exponent(-22, 22);
  char text[64];
  for (int i = 0; i < 200000; ++i) {
    std::uint64_t m = mantissa(random);
    if (m % 10 == 0) ++m;  // trailing fraction zeros would move the exponent
    const std::string digits = std::to_string(m);
    const int fraction = static_cast<int>(random() % (digits.size() + 1));
    const int t = exponent(random);
    const char* sign = random() % 2 ? "-" : "";
    std::snprintf(text, sizeof text, "%s%s.%se%d", sign, digits.substr(0, digits.size() - fraction).c_str(),
                  digits.substr(digits.size() - fraction).c_str(), t + fraction);
    const double expected = std::strtod(text, nullptr);
    const double actual = decimalToBinary(text, 0);
    if (bitsOf(actual) != bitsOf(expected)) {
      FAIL() << text << ": " << std::hexfloat << actual << " vs " << expected;
    }
  }
}

TEST(DecimalToBinary, AdjustmentAddsToTheExponentAndSignComesLast) {
  EXPECT_EQ(decimalToBinary("35", -1), 3.5);
  EXPECT_EQ(decimalToBinary("35e1", 2), 35000.0);
  EXPECT_EQ(bitsOf(decimalToBinary("-0.000", 5)), cases::NEGATIVE_ZERO_BITS);
  EXPECT_EQ(bitsOf(decimalToBinary("-", 0)), cases::NEGATIVE_ZERO_BITS);
  EXPECT_EQ(bitsOf(decimalToBinary("", 0)), 0u);
  EXPECT_EQ(decimalToBinary("1", 400), cases::INF);
  EXPECT_EQ(decimalToBinary("1", -400), 0.0);
}

}  // namespace
}  // namespace recio::detail
