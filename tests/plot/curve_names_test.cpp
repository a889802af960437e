// A curve's name: from the parameter file, from the header, from the curve order.
#include "plot/curve_names.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace plot {
namespace {

const std::string UA = " \xc2\xb5" "A";
constexpr double STARS = std::numeric_limits<double>::quiet_NaN();

std::vector<HeaderCurrent> header(std::vector<double> microamperes, int decimals = 1) {
  std::vector<HeaderCurrent> currents;
  for (double value : microamperes) {
    currents.push_back(std::isnan(value) ? HeaderCurrent{HeaderCurrent::Kind::asterisks, 0, value}
                                         : HeaderCurrent{HeaderCurrent::Kind::number, decimals, value});
  }
  return currents;
}

std::vector<std::string> labels(const std::vector<CurveName>& names) {
  std::vector<std::string> all;
  for (const CurveName& name : names) all.push_back(name.label);
  return all;
}

TEST(CurveNames, FromTheParameterFileWithTheFewestDecimalsThatShowThemAll) {
  TransistorParameters p;
  p.IBDelta = 1e-5;
  const std::vector<CurveName> tens = nameCurves(header({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, STARS, STARS}), p);
  EXPECT_EQ(labels(tens).front(), "0" + UA);
  EXPECT_EQ(labels(tens)[3], "30" + UA);  // 3e-5 * 1e6 is 30.000000000000004
  EXPECT_EQ(labels(tens).back(), "110" + UA);
  EXPECT_EQ(tens[3].microamperes, 30.000000000000004);  // the value itself, as bjt_vi computed it
  p.IBDelta = 2.5e-6;
  EXPECT_EQ(labels(nameCurves(header({0, 2.5, 5}), p)), (std::vector<std::string>{"0.0" + UA, "2.5" + UA, "5.0" + UA}));
  p.IBDelta = 0.123456e-6;
  EXPECT_EQ(labels(nameCurves(header({0, 0.1}), p)), (std::vector<std::string>{"0.000000" + UA, "0.123456" + UA}));
  p.IBDelta = 600e-6;
  EXPECT_EQ(labels(nameCurves(header({0, STARS, STARS}), p)),
            (std::vector<std::string>{"0" + UA, "600" + UA, "1200" + UA}));
}

TEST(CurveNames, FromTheHeaderAndTheCurveOrder) {
  // Ten readable currents give the step of the two in asterisks.
  EXPECT_EQ(labels(nameCurves(header({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, STARS, STARS}), std::nullopt)),
            (std::vector<std::string>{"0" + UA, "10" + UA, "20" + UA, "30" + UA, "40" + UA, "50" + UA, "60" + UA,
                                      "70" + UA, "80" + UA, "90" + UA, "100" + UA, "110" + UA}));
  // Tenths where the header shows them, the estimates too, which the step
  // vouches for to a little more than half a tenth.
  std::vector<double> tenths;
  for (int j = 0; j <= 41; ++j) tenths.push_back(j < 40 ? 2.5 * j : STARS);
  const std::vector<std::string> tenthLabels = labels(nameCurves(header(tenths), std::nullopt));
  EXPECT_EQ(tenthLabels[0], "0.0" + UA);
  EXPECT_EQ(tenthLabels[39], "97.5" + UA);
  EXPECT_EQ(tenthLabels[41], "\xe2\x89\x88" "102.5" + UA);
  // Far beyond the readable ones the step vouches for less than a microampere.
  std::vector<double> far;
  for (int j = 0; j <= 120; ++j) far.push_back(j < 10 ? 10.0 * j : STARS);
  const std::vector<CurveName> farNames = nameCurves(header(far), std::nullopt);
  EXPECT_EQ(farNames[10].label, "100" + UA);
  EXPECT_EQ(farNames[100].label, "\xe2\x89\x88" "1000" + UA);
  EXPECT_EQ(farNames[120].microamperes, 1200.0);
  // No step to go by: one readable current, or currents that are no even steps.
  EXPECT_EQ(labels(nameCurves(header({0, STARS, STARS}), std::nullopt)),
            (std::vector<std::string>{"0" + UA, "curve 2", "curve 3"}));
  EXPECT_EQ(labels(nameCurves(header({0, 10, 30, STARS}), std::nullopt)),
            (std::vector<std::string>{"0" + UA, "10" + UA, "30" + UA, "curve 4"}));
  EXPECT_EQ(labels(nameCurves(header({0, 2}, 0), std::nullopt)), (std::vector<std::string>{"0" + UA, "2" + UA}));
  const std::vector<HeaderCurrent> words = {{HeaderCurrent::Kind::notFinite, 0, STARS},
                                            {HeaderCurrent::Kind::notFinite, 0, -INFINITY}};
  EXPECT_EQ(labels(nameCurves(words, std::nullopt)),
            (std::vector<std::string>{"NaN" + UA, "-INF" + UA}));
}

}  // namespace
}  // namespace plot
