// The defaults of a run, exactly.
#include "app/parameters.h"

#include <gtest/gtest.h>

namespace bjt {
namespace {

// Repeated on purpose: bjt_plot's own reader of the parameter file must
// give these values too (tests/plot/parameter_file_test.cpp).
TEST(Parameters, DefaultsAreTheNearestBinary64Values) {
  parameters() = TransistorParameters{1, 2, 3, 4, 5, 6, 7, 8};
  setDefaultParameters();
  const TransistorParameters& p = parameters();
  EXPECT_EQ(p.beta, 350.0);
  EXPECT_EQ(p.Saturation_Resistance, 45.0);
  EXPECT_EQ(p.Early_Voltage, 100.0);
  EXPECT_EQ(p.IC0, 2e-7);
  EXPECT_EQ(p.IBDelta, 1e-5);
  EXPECT_EQ(p.NIBase, 6);
  EXPECT_EQ(p.V_CEDelta, 1.0);
  EXPECT_EQ(p.V_CEMax, 20.0);
}

}  // namespace
}  // namespace bjt
