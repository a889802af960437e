// The model against the values worked out by hand, bit for bit.
#include "app/model.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace bjt {
namespace {

TransistorParameters defaults() {
  setDefaultParameters();
  return parameters();
}

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

struct Case {
  const char* what;
  double V_CE, IBase, expected;
};

TEST(Model, CollectorCurrentMatchesWorkedValues) {
  const TransistorParameters p = defaults();
  const Case cases[] = {
      {"active at 10 V, 50 uA", 10.0, 5e-5, 0.019250220000000002},
      {"saturated at 0.1 V, 60 uA", 0.1, 6e-5, 0.0022244444444444443},
      {"zero volts", 0.0, 6e-5, 0.0},
      {"zero base current at 5 V", 5.0, 0.0, 2e-7 * 1.05},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bits(collectorCurrent(c.V_CE, c.IBase, p)), bits(c.expected)) << c.what;
  }
}

TEST(Model, OutputConductanceMatchesWorkedValues) {
  const TransistorParameters p = defaults();
  EXPECT_EQ(bits(outputConductance(10.0, 0.001 / 350.0, p)), bits(1.0001999999999998e-05));
  EXPECT_EQ(bits(outputConductance(0.1, 6e-5, p)), bits(0.022266666666666667));
  // The driver's figure: the conductance in micromhos.
  EXPECT_EQ(bits(outputConductance(10.0, 0.001 / p.beta, p) * 1.0e6), bits(10.001999999999999));
}

TEST(Model, EqualCurrentsTakeTheActiveBranch) {
  TransistorParameters p = defaults();
  // Isat = 1 / 1 = 1 exactly; Iact = 0 + 1 * 1 = 1 exactly.
  p.Saturation_Resistance = 1.0;
  p.IC0 = 0.0;
  p.beta = 1.0;
  EXPECT_EQ(collectorCurrent(1.0, 1.0, p), 1.0 * (1.0 + 1.0 / 100.0));
  EXPECT_EQ(outputConductance(1.0, 1.0, p), 1.0 / 100.0);  // not the saturation slope
}

TEST(Model, ZeroResistanceAndZeroEarlyVoltageFollowIeee) {
  TransistorParameters p = defaults();
  p.Saturation_Resistance = 0.0;
  // Positive voltage: Isat is +inf, active branch.
  EXPECT_EQ(collectorCurrent(1.0, 1e-5, p), (2e-7 + 350.0 * 1e-5) * 1.01);
  // Zero voltage: Isat is NaN, the comparison is unordered, active branch.
  EXPECT_EQ(collectorCurrent(0.0, 1e-5, p), 2e-7 + 350.0 * 1e-5);
  EXPECT_EQ(outputConductance(0.0, 1e-5, p), (2e-7 + 350.0 * 1e-5) / 100.0);

  p = defaults();
  p.Early_Voltage = 0.0;
  EXPECT_EQ(collectorCurrent(10.0, 5e-5, p), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(collectorCurrent(0.0, 5e-5, p)));  // 0 * NaN
  EXPECT_EQ(outputConductance(10.0, 5e-5, p), std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace bjt
