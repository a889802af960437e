// Real editing: F, E, D, Q, ES, EN, G and the list-directed real, each
// field followed by a sentinel "|" so a wrong width shows; values as exact
// bits where it matters.
#include "recio/format/editing/real_editing.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recio/format/editing/output_editing.h"
#include "tests/recio/format/output_editing_cases.h"

namespace recio::detail {
namespace {

using namespace test;

std::string real(const std::string& desc, double value, EditingState state = {}) {
  RecordBuffer record;
  EXPECT_EQ(editReal(descriptor(desc), value, state, record), 0) << desc;
  return text(record) + "|";
}

std::string listReal(double value, EditingState state = {}) {
  RecordBuffer record;
  EXPECT_EQ(editListReal(value, state, record), 0);
  return text(record) + "|";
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

// Tables of {descriptor, value, text}, a row a case, here and below.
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
      const EditDescriptor desc = descriptor(std::string("F").append(std::to_string(w)) + "." + std::to_string(d));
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

// A subnormal value is a value other than zero: its digits are all "0" with
// P = 0, but F moves P by the scale factor and E, D and ES show digits
// before the point. A zero value does neither; without a scale factor (the
// program's own templates) the two look alike except for ES.
TEST(OutputEditing, SubnormalValuesAreNotZero) {
  const double tiny = fromBits(0x0000000000000001);
  const double negativeLargest = fromBits(0x800fffffffffffff);
  const RealCase cases[] = {
      {"ES12.4", tiny, "  0.0000E-01|"},
      {"ES12.4", negativeLargest, " -0.0000E-01|"},
      {"ES8.2", negativeLargest, "********|"},  // no leading-zero room is left for a digit before the point
      {"ES8.2", 0.0, "0.00E+00|"},
      {"F8.2", tiny, "   00.00|", scale(2)},
      {"F8.2", -tiny, "  -00.00|", scale(2)},
      {"F8.2", 0.0, "    0.00|", scale(2)},
      {"F8.1", -tiny, "     0.0|", scale(-2)},  // P = -2: it rounds to zero and loses its sign
      {"F5.1", -tiny, " -0.0|"},
      {"E12.4", tiny, "  0.0000E-01|", scale(1)},
      {"D12.4", tiny, "  00.000D-02|", scale(2)},
      {"E12.4", tiny, "  0.0000E+00|"},
      {"E12.4", 0.0, "  0.0000E+00|", scale(1)},
      // G chooses its fixed form by P = 0 and edits that without a scale factor.
      {"G12.4", tiny, "  0.0000    |", scale(2)},
      // EN has no group of three for digits that are all "0": as zero.
      {"EN12.4", tiny, "  0.0000E+00|"},
  };
  checkReals(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace recio::detail
