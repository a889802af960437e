// Output editing: the dispatch by item, I, B, O, Z, L, A and literals, each
// field followed by a sentinel "|" so a wrong width shows.
#include "recio/format/editing/output_editing.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "recio/errors/catalogue.h"
#include "tests/recio/format/output_editing_cases.h"

namespace recio::detail {
namespace {

using namespace test;

// Edits one integer into a fresh record, so the field starts at position 0. The size is the item's
// in bytes: it sets the default width and, for B, O and Z, how many bits of a negative value are
// shown.
std::string integer(const std::string& desc, std::int64_t value, std::int32_t size = 4, EditingState state = {}) {
  RecordBuffer record;
  EXPECT_EQ(editInteger(descriptor(desc), value, size, state, record), 0) << desc;
  return text(record) + "|";
}

TEST(OutputEditing, ParameterFileLinesWithTheDefaults) {
  const struct {
    double value;
    const char* label;
    const char* line;
  } reals[] = {
      {350.0, ",beta", "     350.000000000000    ,beta"},
      {45.0, ",Saturation_Resistance, Ohms; typically 100 Ohms or less",
       "     45.0000000000000    ,Saturation_Resistance, Ohms; typically 100 Ohms or less"},
      {100.0, ",Early voltage, typically 50 Volts to 100 Volts",
       "     100.000000000000    ,Early voltage, typically 50 Volts to 100 Volts"},
      {2e-7 * 1e9, ",IC0, picoamps; collector leakage current",
       "     200.000000000000    ,IC0, picoamps; collector leakage current"},
      {1e-5 * 1e6, ",IBDelta, microamps; difference in base currents for v-i plots",
       "     10.0000000000000    ,IBDelta, microamps; difference in base currents for v-i plots"},
      {1.0, ",V_CEDelta, Volts; plot granularity in constant current region",
       "     1.00000000000000    ,V_CEDelta, Volts; plot granularity in constant current region"},
      {20.0, ",V_CEMax, Volts; maximum drain voltage for v-i plots",
       "     20.0000000000000    ,V_CEMax, Volts; maximum drain voltage for v-i plots"},
  };
  const EditDescriptor g = descriptor("G25.15");
  for (const auto& c : reals) {
    RecordBuffer record;
    ASSERT_EQ(editReal(g, c.value, {}, record), 0);
    ASSERT_EQ(copyLiteral(c.label, record), 0);
    EXPECT_EQ(text(record), c.line);
  }
  RecordBuffer record;
  ASSERT_EQ(editInteger(descriptor("I25"), 6, 4, {}, record), 0);
  ASSERT_EQ(copyLiteral(",NIBasee", record), 0);
  EXPECT_EQ(text(record), "                        6,NIBasee");
}

TEST(OutputEditing, IntegerForms) {
  EditingState upper;
  upper.hexUppercase = true;
  const struct {
    const char* desc;
    std::int64_t value;
    std::int32_t size;
    const char* expected;
    EditingState state = {};
  } cases[] = {
      {"I25", 6, 4, "                        6|"},
      {"I25", -6, 4, "                       -6|"},
      {"I25", 0, 4, "                        0|"},
      {"I3", 1234, 4, "***|"},
      {"I5.3", 7, 4, "  007|"},
      {"I5.3", -7, 4, " -007|"},
      {"I2", -10, 4, "**|"},
      {"I5", 6, 4, "   +6|", plusSign()},
      {"I5", 0, 4, "    0|", plusSign()},
      {"I0", -42, 4, "-42|"},
      {"I0", 42, 4, "+42|", plusSign()},
      {"I5.0", 0, 4, "     |"},
      {"I0.0", 0, 4, "|"},
      {"I", 7, 4, "           7|"},  // no width: 12
      {"I", 7, 1, "      7|"},       // 7 for 8- and 16-bit items
      {"I25", std::numeric_limits<std::int64_t>::min(), 8, "     -9223372036854775808|"},
      {"B8", 5, 4, "     101|"},
      {"B8.8", 5, 4, "00000101|"},
      {"B0", -1, 1, "11111111|"},  // the item's own bits
      {"B", -1, 1, "*******|"},
      {"O6", 8, 4, "    10|"},
      {"O0", -1, 2, "177777|"},
      {"Z4", 255, 4, "  ff|"},
      {"Z4", 255, 4, "  FF|", upper},
      {"Z0", -1, 8, "ffffffffffffffff|"},
      {"Z6.4", 10, 4, "  000a|"},
      {"G25.15", 6, 4, "                        6|"},  // G on an integer is I with m 1
      {"G", 6, 4, "           6|"},
  };
  for (const auto& c : cases) EXPECT_EQ(integer(c.desc, c.value, c.size, c.state), c.expected) << c.desc;
}

TEST(OutputEditing, CharacterAndLogicalForms) {
  const struct {
    const char* desc;
    const char* item;
    const char* expected;
  } characters[] = {
      {"A", "BJT_input_data.txt", "BJT_input_data.txt|"},
      {"A5", "BJT_input_data.txt", "BJT_i|"},
      {"A20", "BJT_input_data.txt", "  BJT_input_data.txt|"},
      {"A0", "ab  ", "ab  |"},  // trailing blanks stay
      {"A3", "", "   |"},
      {"G20.1", "BJT_input_data.txt", "  BJT_input_data.txt|"},
  };
  for (const auto& c : characters) {
    RecordBuffer record;
    ASSERT_EQ(editCharacter(descriptor(c.desc), c.item, record), 0);
    EXPECT_EQ(text(record) + "|", c.expected) << c.desc;
  }
  const struct {
    const char* desc;
    bool value;
    const char* expected;
  } logicals[] = {{"L", true, " T|"}, {"L3", false, "  F|"}, {"L1", true, "T|"}, {"G3.1", true, "  T|"}};
  for (const auto& c : logicals) {
    RecordBuffer record;
    ASSERT_EQ(editLogical(descriptor(c.desc), c.value, {}, record), 0);
    EXPECT_EQ(text(record) + "|", c.expected) << c.desc;
  }
}

TEST(OutputEditing, ValuesByKindAndSize) {
  const double real = 350.0;
  const float single = 0.1f;
  const std::int32_t i32 = -6;
  const std::int8_t i8 = 7;
  const std::int16_t truth = 1;
  const char chars[] = "abc";
  const long double wide = 1.0L;
  const struct {
    const char* desc;
    // Kind, size in bytes, address and, for characters, the length. The length of "abc" is given
    // as 3, without the terminating zero.
    OutputValue value;
    std::int32_t rc;
    const char* expected;
  } cases[] = {
      {"G25.15", {ValueKind::Real, 8, &real, 0}, 0, "     350.000000000000    |"},
      {"G", {ValueKind::Real, 4, &single, 0}, 0, "   0.100000    |"},  // 32-bit defaults: G15.6E2
      {"I4", {ValueKind::Integer, 4, &i32, 0}, 0, "  -6|"},
      {"I", {ValueKind::Integer, 1, &i8, 0}, 0, "      7|"},
      {"L", {ValueKind::Logical, 2, &truth, 0}, 0, " T|"},
      {"A", {ValueKind::Character, 1, chars, 3}, 0, "abc|"},
      {"G", {ValueKind::Character, 1, chars, 3}, 0, "abc|"},
      // pairings the program never makes
      {"I5", {ValueKind::Real, 8, &real, 0}, TYPE_MISMATCH, "|"},
      {"F5.1", {ValueKind::Integer, 4, &i32, 0}, TYPE_MISMATCH, "|"},
      {"E12.4", {ValueKind::Character, 1, chars, 3}, TYPE_MISMATCH, "|"},
      {"A", {ValueKind::Real, 8, &real, 0}, TYPE_MISMATCH, "|"},
      {"I5", {ValueKind::Logical, 2, &truth, 0}, TYPE_MISMATCH, "|"},
      {"L2", {ValueKind::Integer, 4, &i32, 0}, TYPE_MISMATCH, "|"},
      {"F5.1", {ValueKind::Real, 16, &wide, 0}, TYPE_MISMATCH, "|"},
      {"I5", {ValueKind::Integer, 3, &i32, 0}, TYPE_MISMATCH, "|"},
  };
  for (const auto& c : cases) {
    RecordBuffer record;
    EXPECT_EQ(editValue(descriptor(c.desc), c.value, {}, record), c.rc) << c.desc;
    // A refused pairing must leave the record empty, so only the sentinel remains.
    EXPECT_EQ(text(record) + "|", c.expected) << c.desc;
  }
}

TEST(OutputEditing, FieldsGoAtTheRecordPosition) {
  RecordBuffer record;
  ASSERT_EQ(copyLiteral("ab", record), 0);
  // The I3 field now covers positions 4 to 6, with its 5 at position 6.
  record.position = 4;  // a move right, as T or X leave it
  ASSERT_EQ(editInteger(descriptor("I3"), 5, 4, {}, record), 0);
  record.position = 0;  // a move left overwrites
  // F4.1 covers positions 0 to 3, replacing "ab" and the gap after it. The record keeps its length
  // of seven, so the 5 written earlier stays. 1.25 is an exact tie in binary and is rounded away
  // from zero, to 1.3.
  ASSERT_EQ(editReal(descriptor("F4.1"), 1.25, {}, record), 0);
  EXPECT_EQ(text(record), " 1.3  5");
}

}  // namespace
}  // namespace recio::detail
