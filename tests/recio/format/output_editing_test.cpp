// Output editing: descriptor, value (as exact bits where it matters) and the
// expected field, each followed by a sentinel "|" so a wrong width shows.
#include "recio/format/output_editing.h"

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <limits>
#include <random>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "recio/errors/catalogue.h"
#include "recio/format/template.h"

namespace recio {
namespace {

double fromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

const double INF = std::numeric_limits<double>::infinity();
const double NAN_POSITIVE = fromBits(0x7FF8000000000000);
const double NAN_NEGATIVE = fromBits(0xFFF8000000000000);

EditDescriptor descriptor(const std::string& text) {
  ParsedFormat format;
  EXPECT_EQ(parseTemplate(std::string("(") + text + ")", format), 0) << text;
  return format.size() > 1 ? format[0] : EditDescriptor{};
}

std::string text(const RecordBuffer& record) { return std::string(record.data.get(), record.length); }

std::string real(const std::string& desc, double value, EditingState state = {}) {
  RecordBuffer record;
  EXPECT_EQ(editReal(descriptor(desc), value, state, record), 0) << desc;
  return text(record) + "|";
}

std::string integer(const std::string& desc, std::int64_t value, std::int32_t size = 4, EditingState state = {}) {
  RecordBuffer record;
  EXPECT_EQ(editInteger(descriptor(desc), value, size, state, record), 0) << desc;
  return text(record) + "|";
}

std::string listReal(double value, EditingState state = {}) {
  RecordBuffer record;
  EXPECT_EQ(editListReal(value, state, record), 0);
  return text(record) + "|";
}

EditingState noLeadZero() {
  EditingState s;
  s.noLeadZero = true;
  return s;
}
EditingState plusSign() {
  EditingState s;
  s.plusSign = true;
  return s;
}
EditingState scale(std::int32_t k) {
  EditingState s;
  s.scaleFactor = k;
  return s;
}

struct RealCase {
  const char* desc;
  double value;
  const char* expected;
  EditingState state = {};
};

void checkReals(const RealCase* begin, const RealCase* end) {
  for (const RealCase* c = begin; c != end; ++c) {
    EXPECT_EQ(real(c->desc, c->value, c->state), c->expected) << c->desc << " of " << std::hexfloat << c->value;
  }
}

TEST(OutputEditing, GeneralG25_15) {
  const RealCase cases[] = {
      {"G25.15", 350.0, "     350.000000000000    |"},
      {"G25.15", 45.0, "     45.0000000000000    |"},
      {"G25.15", 100.0, "     100.000000000000    |"},
      {"G25.15", 200.0, "     200.000000000000    |"},
      {"G25.15", 10.0, "     10.0000000000000    |"},
      {"G25.15", 1.0, "     1.00000000000000    |"},
      {"G25.15", 20.0, "     20.0000000000000    |"},
      {"G25.15", fromBits(0x3FC999999999999A), "    0.200000000000000    |"},  // 0.2
      {"G25.15", fromBits(0x3FC999999999999A), "     .200000000000000    |", noLeadZero()},
      {"G25.15", 0.0, "    0.000000000000000    |"},
      {"G25.15", -0.0, "    0.000000000000000    |"},
      {"G25.15", -350.0, "    -350.000000000000    |"},
      {"G25.15", fromBits(0x3E7AD7F29ABCAF48), "    0.100000000000000E-06|"},  // 1e-7
      {"G25.15", -fromBits(0x3E7AD7F29ABCAF48), "   -0.100000000000000E-06|"},
      {"G25.15", fromBits(0x3FA999999999999A), "    0.500000000000000E-01|"},  // 0.05
      {"G25.15", 1e15, "    0.100000000000000E+16|"},
      {"G25.15", 999999999999999.0, "     999999999999999.    |"},
      {"G25.15", fromBits(0x430C6BF52633FFFF), "    0.100000000000000E+16|"},  // 999999999999999.9
      {"G25.15", fromBits(0x2704A8729FC3DDB7), "    0.100000000000000-119|"},  // 1e-120
      {"G25.15", INF, "                      INF|"},
      {"G25.15", NAN_POSITIVE, "                      NaN|"},
      {"G25.15", -INF, "                     -INF|"},
      {"G25.15", NAN_NEGATIVE, "                     -NaN|"},
      {"G25.15", DBL_TRUE_MIN, "    0.000000000000000    |"},  // subnormals are written as zero
  };
  checkReals(std::begin(cases), std::end(cases));
}

TEST(OutputEditing, GeneralChoosesItsFormAfterRounding) {
  const RealCase cases[] = {
      {"G10.3", fromBits(0x4058FD70A3D70A3D), "  100.    |"},   // 99.96 reaches 100 at the second rounding
      {"G10.3", 0.0999, " 0.100    |"},                          // rounds up to 0.1: fixed form
      {"G10.3", 1234.0, " 0.123E+04|"},
      {"G12.3D3", 1234.0, "  0.123D+004|"},
      {"G", 350.0, "   350.000000000000     |"},                 // no width: G24.15E3
      {"G0.5", 350.0, "   350.000000000000     |"},              // width 0 counts as none
      {"G25.15", 350.0, "     350.000000000000    |", scale(1)},  // k leaves the fixed form alone
      {"G25.15", 0.05, "    5.000000000000000E-02|", scale(1)},
      {"G8.3", 350.0, "350.    |"},
      {"G7.3", 350.0, "*******|"},
      {"G3.1", 0.5, "***|"},                                     // no room at all for the fixed part
  };
  checkReals(std::begin(cases), std::end(cases));
}

TEST(OutputEditing, FixedF4_1AndF5_1) {
  const RealCase cases[] = {
      {"F4.1", 0.0, " 0.0|"},
      {"F4.1", 10.0, "10.0|"},
      {"F4.1", 60.0, "60.0|"},
      {"F4.1", 100.0, "****|"},
      {"F4.1", fromBits(0x4058FD70A3D70A3D), "****|"},  // 99.96
      {"F4.1", fromBits(0x3FA999999999999A), " 0.1|"},  // 0.05
      {"F4.1", fromBits(0x3FA47AE147AE147B), " 0.0|"},  // 0.04
      {"F4.1", -fromBits(0x3F847AE147AE147B), " 0.0|"},  // -0.01 rounds to zero and loses its sign
      {"F4.1", fromBits(0x3FC3333333333333), " 0.2|"},  // 0.15 scales to exactly 1.5
      {"F4.1", 0.25, " 0.3|"},
      {"F4.1", fromBits(0x4023E66666666666), " 9.9|"},  // 9.95 lies below 9.95
      {"F4.1", 0.5, "  .5|", noLeadZero()},
      {"F4.1", 0.0, "  .0|", noLeadZero()},
      {"F5.1", fromBits(0x3FC4294141E9AF5C), "  0.2|"},   // 0.157509
      {"F5.1", -fromBits(0x3FC4294141E9AF5C), " -0.2|"},
      {"F5.1", fromBits(0x4028AE147AE147AE), " 12.3|"},   // 12.34
      {"F5.1", fromBits(0x408F3F851EB851EC), "999.9|"},   // 999.94
      {"F5.1", fromBits(0x408F3F999999999A), "*****|"},   // 999.95
      {"F5.1", 1234.5, "*****|"},
  };
  checkReals(std::begin(cases), std::end(cases));
}

TEST(OutputEditing, FixedLayoutRules) {
  const RealCase cases[] = {
      {"F0.1", 0.5, ".5|"},  // minimal width: no room counted for a leading zero
      {"F0.1", -12.34, "-12.3|"},
      {"F0.2", 0.0, ".00|"},
      {"F3.1", 0.5, "0.5|"},  // exactly room for the leading zero
      {"F4.1", -0.5, "-0.5|"},
      {"F3.1", -0.5, "-.5|"},
      {"F4.2", 0.25, "0.25|"},
      {"F6.2", 3.14159, " +3.14|", plusSign()},
      {"F6.2", 0.0314, "  3.14|", scale(2)},
      {"F6.2", 31.4, "  3.14|", scale(-1)},
      {"F3.0", 0.3, " 0.|"},
      {"F3.0", 0.7, " 1.|"},
      {"F3.0", -0.3, " 0.|"},
      {"F1.0", 0.3, ".|"},
      {"F2.0", -0.7, "**|"},
      {"F3.1", -0.01, " .0|"},  // no room for the zero once the sign's column is taken
      {"F2.1", 0.01, ".0|"},
      {"F1.1", 0.01, "*|"},
      {"F25.1", 1180591620717411303424.0, " 1180591620717411000000.0|"},  // 2^70: 16 digits, then zeros
      {"F", 350.0, "     350.000000000000000|"},                           // no width: F24.15
      {"F3.1", INF, "INF|"},
      {"F2.1", INF, "**|"},
      {"F3.1", -INF, "***|"},
      {"F4.1", -INF, "-INF|"},
      {"F4.1", INF, "+INF|", plusSign()},
      {"F5.1", NAN_NEGATIVE, " -NaN|"},
      {"F0.1", INF, "INF|"},
  };
  checkReals(std::begin(cases), std::end(cases));
}

TEST(OutputEditing, ExponentForms) {
  const RealCase cases[] = {
      {"E12.4", 350.0, "  0.3500E+03|"},
      {"E9.4", 350.0, ".3500E+03|"},  // no room for the leading zero
      {"E8.4", 350.0, "********|"},
      {"E12.4", -350.0, " -0.3500E+03|"},
      {"E12.4", 0.0, "  0.0000E+00|"},
      {"E12.4E3", 1e-120, " 0.1000E-119|"},
      {"E11.4", 1e-120, " 0.1000-119|"},  // the third digit takes the letter's place
      {"E10.3E1", 350.0, "  0.350E+3|"},
      {"E10.3E1", 1e20, "**********|"},
      {"E12.4", 350.0, "  3.5000E+02|", scale(1)},
      {"E12.4", 3.14159, "  31.416E-01|", scale(2)},  // rounded to the five digits shown
      {"E12.4", 350.0, "  0.0350E+04|", scale(-1)},
      {"E12.4", 350.0, "************|", scale(-5)},
      {"E12.4", 350.0, "************|", scale(6)},
      {"ES10.3", 350.0, " 3.500E+02|"},
      {"ES9.3", 350.0, "3.500E+02|"},
      {"ES8.3", 350.0, "********|"},
      {"EN10.2", 35000.0, " 35.00E+03|"},
      {"EN10.1", 999.96, "   1.0E+03|"},  // the carry moves it to the next group of three
      {"EN10.3", 0.0123, "12.300E-03|"},
      {"D10.3", 350.0, " 0.350D+03|"},
      {"E10.3D3", 350.0, "0.350D+003|"},
      {"Q10.3", 350.0, " 0.350Q+03|"},
      {"E12.4", -INF, "        -INF|"},
      {"E", 350.0, "  0.350000000000000E+003|"},  // no width: E24.15E3
  };
  checkReals(std::begin(cases), std::end(cases));
}

TEST(OutputEditing, ListDirectedReals) {
  const struct {
    double value;
    const char* expected;
    EditingState state = {};
  } cases[] = {
      {3.5, "  3.50000000000000|"},
      {35.0, "  35.0000000000000|"},
      {1.0e-5, "  1.000000000000000E-005|"},
      {123456.789, "  123456.789000000|"},
      {0.35, "  0.350000000000000|"},
      {0.35, "  .350000000000000|", noLeadZero()},
      {2.0 / 3.0, "  0.666666666666667|"},
      {0.05, "  5.000000000000000E-002|"},
      {0.0, "  0.000000000000000|"},
      {-0.0, "  0.000000000000000|"},
      {0.0, "  .000000000000000|", noLeadZero()},
      {-2.5, " -2.50000000000000|"},
      {fromBits(0x430C6BF52633FFFB), "  999999999999999.|"},       // 999999999999999.4
      {1.0e15, "  1.000000000000000E+015|"},
      {INF, "  INF|"},
      {-INF, " -INF|"},
      {NAN_POSITIVE, "  NaN|"},
      {NAN_NEGATIVE, " -NaN|"},
      {fromBits(0x3FB9999999999999), "  0.100000000000000|"},      // 0.09999999999999999
      {fromBits(0x430C6BF52633FFFF), "  9.999999999999998E+014|"},  // 999999999999999.9
      {fromBits(0x4024010624DD2F1A), "  10.0020000000000|"},       // the output admittance
      {-DBL_TRUE_MIN, " -0.000000000000000|"},
  };
  for (const auto& c : cases) EXPECT_EQ(listReal(c.value, c.state), c.expected) << std::hexfloat << c.value;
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

TEST(OutputEditing, CurveTableHeaderAndRowFields) {
  for (bool lead : {true, false}) {
    EditingState state;
    state.noLeadZero = !lead;
    RecordBuffer record;
    const EditDescriptor f41 = descriptor("F4.1");
    ASSERT_EQ(copyLiteral("V_CE V", record), 0);
    for (int j = 0; j <= 6; ++j) {
      ASSERT_EQ(copyLiteral(",", record), 0);
      ASSERT_EQ(editReal(f41, 1e-5 * j * 1e6, state, record), 0);
      ASSERT_EQ(copyLiteral(" uA", record), 0);
    }
    EXPECT_EQ(text(record), lead ? "V_CE V, 0.0 uA,10.0 uA,20.0 uA,30.0 uA,40.0 uA,50.0 uA,60.0 uA"
                                 : "V_CE V,  .0 uA,10.0 uA,20.0 uA,30.0 uA,40.0 uA,50.0 uA,60.0 uA");
  }
  const RealCase voltages[] = {
      {"F5.1", 0.0, "  0.0|"},
      {"F5.1", 0.0, "   .0|", noLeadZero()},
      {"F5.1", 9e-6, "  0.0|"},
      {"F5.1", 0.315009, "  0.3|"},
      {"F5.1", 0.472509, "  0.5|"},
      {"F5.1", 0.630009, "  0.6|"},
      {"F5.1", 0.787509, "  0.8|"},
      {"F5.1", 0.945009, "  0.9|"},
      {"F5.1", 0.9999999999999999, "  1.0|"},
      {"F5.1", 20.0, " 20.0|"},
      {"F5.1", 3.5, "  3.5|"},
  };
  checkReals(std::begin(voltages), std::end(voltages));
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
    EXPECT_EQ(text(record) + "|", c.expected) << c.desc;
  }
}

TEST(OutputEditing, FieldsGoAtTheRecordPosition) {
  RecordBuffer record;
  ASSERT_EQ(copyLiteral("ab", record), 0);
  record.position = 4;  // a move right, as T or X leave it
  ASSERT_EQ(editInteger(descriptor("I3"), 5, 4, {}, record), 0);
  record.position = 0;  // a move left overwrites
  ASSERT_EQ(editReal(descriptor("F4.1"), 1.25, {}, record), 0);
  EXPECT_EQ(text(record), " 1.3  5");
}

}  // namespace
}  // namespace recio

namespace recio {
namespace {

// F takes a direct road from the scaled value; it must write what the
// digit-string road writes, for every width, every count of decimals, both
// signs and every mode, on values at and around the rounding edges.
TEST(OutputEditing, FixedDirectRoadMatchesTheDigitString) {
  std::mt19937_64 random(7105);
  std::vector<double> values = {0.0, -0.0, 0.05, 0.04, 0.15, 0.25, 9.95, 0.5, 999.95, 999.94, 1e15, 1e16, 1e17,
                                1e-300, 5e-324, 123456789.125, DBL_MAX, DBL_MIN};
  for (int i = 0; i < 500; ++i) {
    // Decimal edges x.xx5 at several scales, and the binary values beside them.
    const double edge = (static_cast<double>(random() % 200000) + 0.5) / std::pow(10.0, random() % 8);
    values.push_back(edge);
    values.push_back(std::nextafter(edge, 0.0));
    values.push_back(std::nextafter(edge, INF));
    values.push_back(std::bit_cast<double>(random() & 0x7FFFFFFFFFFFFFFFULL));  // any finite or not
    values.push_back(static_cast<double>(random() % 30000) / 1000.0);             // table currents
  }
  const EditingState states[] = {EditingState{}, noLeadZero(), plusSign()};
  for (int w : {1, 2, 3, 4, 5, 6, 9, 17, 25}) {
    for (int d : {0, 1, 2, 3, 5, 8, 14, 15, 16, 17}) {
      if (d > w + 1) continue;
      const EditDescriptor desc = descriptor("F" + std::to_string(w) + "." + std::to_string(d));
      for (const EditingState& state : states) {
        for (double magnitude : values) {
          for (double value : {magnitude, -magnitude}) {
            RecordBuffer direct, general;
            ASSERT_EQ(editReal(desc, value, state, direct), 0);
            ASSERT_EQ(editRealFromDigitString(desc, value, state, general), 0);
            ASSERT_EQ(text(direct), text(general))
                << "F" << w << "." << d << " of " << std::hexfloat << value << " noLeadZero " << state.noLeadZero
                << " plus " << state.plusSign;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace recio
