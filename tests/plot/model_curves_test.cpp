// The curves drawn from the model: every point the model's, saturated
// pieces fine enough, a view's end exact, the knees and the meetings with a
// load line where the model puts them.
#include "plot/model_curves.h"

#include <cmath>

#include <gtest/gtest.h>

#include "app/model.h"
#include "app/parameters.h"

namespace plot {
namespace {

const bjt::TransistorParameters DEFAULTS = bjt::defaultParameters();

ValueRange span(double low, double high) {
  ValueRange range;
  range.add(low);
  range.add(high);
  return range;
}

double model(const bjt::TransistorParameters& p, std::size_t curve, double volts) {
  return bjt::collectorCurrent(volts, p.IBDelta * static_cast<double>(curve), p) * 1000.0;
}

TEST(ModelCurves, EveryPointIsTheModelsAndNoChordStraysFromItsParabola) {
  // The default curves, and a sharp bend (an Early voltage of 2 V) on a
  // large scale, where a saturated piece takes many points.
  bjt::TransistorParameters bent = DEFAULTS;
  bent.Early_Voltage = 2.0;
  for (const auto& [p, pixelsPerMilliampere] : {std::pair{DEFAULTS, 16.0}, std::pair{bent, 400.0}}) {
    ModelCurves curves(p, 7, span(0.0, 20.0));
    curves.sample(pixelsPerMilliampere);
    for (std::size_t curve = 0; curve < 7; ++curve) {
      const std::vector<CurvePoint> points = curves.points(curve);
      ASSERT_GE(points.size(), 2u);
      EXPECT_EQ(points.front().voltage, 0.0);
      EXPECT_EQ(points.back().voltage, 20.0);
      const double knee = p.Saturation_Resistance * (p.beta * (p.IBDelta * static_cast<double>(curve)) + p.IC0);
      EXPECT_TRUE(std::any_of(points.begin(), points.end(), [knee](const CurvePoint& q) { return q.voltage == knee; }));
      for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].current, model(p, curve, points[i].voltage));
        if (i == 0) continue;
        const CurvePoint &a = points[i - 1], &b = points[i];
        const double chord = (a.current + b.current) / 2.0;
        EXPECT_LE(std::fabs(model(p, curve, (a.voltage + b.voltage) / 2.0) - chord) * pixelsPerMilliampere,
                  ModelCurves::CHORD_TOLERANCE)
            << curve << " at " << a.voltage;
      }
    }
  }
}

TEST(ModelCurves, AViewEndsAtItsLimitWithAPointThere) {
  ModelCurves curves(DEFAULTS, 7, span(0.0, 20.0));
  curves.limitVoltages(0.5);
  curves.sample(16.0);
  for (std::size_t curve = 0; curve < 7; ++curve) {
    EXPECT_EQ(curves.points(curve).back().voltage, 0.5);
    ASSERT_TRUE(curves.firstBeyond(curve));
    EXPECT_GT(curves.firstBeyond(curve)->voltage, 0.5);
  }
  EXPECT_EQ(curves.voltages().high, 0.5);
  // The highest current in view is the saturation line's at the view's end.
  EXPECT_EQ(curves.currents().high, model(DEFAULTS, 6, 0.5));
  EXPECT_EQ(curves.currents().low, 0.0);
}

TEST(ModelCurves, TheKneesAreWhereTheCurvesLeaveSaturation) {
  ModelCurves curves(DEFAULTS, 7, span(0.0, 20.0));
  const std::vector<CurvePoint> knees = curves.knees();
  ASSERT_EQ(knees.size(), 7u);
  EXPECT_EQ(knees[1].voltage, 45.0 * (350.0 * 1e-5 + 2e-7));  // 0.157509, the table's "0.2"
  EXPECT_EQ(knees[1].current, model(DEFAULTS, 1, knees[1].voltage));
  EXPECT_EQ(curves.lastKnee(), knees[6].voltage);
}

TEST(ModelCurves, TheOperatingPointIsTheFirstMeetingWithTheLoadLine) {
  ModelCurves curves(DEFAULTS, 7, span(0.0, 20.0));
  const LoadLine line{12.0, 1000.0};
  for (std::size_t curve = 0; curve < 7; ++curve) {
    const std::optional<CurvePoint> point = curves.operatingPoint(curve, line);
    ASSERT_TRUE(point) << curve;
    EXPECT_NEAR(point->current, line.milliamperesAt(point->voltage), 1e-9) << curve;
    EXPECT_EQ(point->current, model(DEFAULTS, curve, point->voltage));
  }
  // The top curve meets it in saturation, on the parabola: 1000 V / 45 (1 + V / 100) = 12 - V.
  const double v = curves.operatingPoint(6, line)->voltage;
  EXPECT_NEAR(1000.0 * v / 45.0 * (1.0 + v / 100.0), 12.0 - v, 1e-9);
  // At 20 V the line still stands above the two lowest curves.
  EXPECT_FALSE(curves.operatingPoint(0, {30.0, 2200.0}));
  EXPECT_FALSE(curves.operatingPoint(1, {30.0, 2200.0}));
  EXPECT_TRUE(curves.operatingPoint(2, {30.0, 2200.0}));

  // A negative Early voltage bends the saturated curve down: from 0 to 10 V
  // it rises above the line 40 - V mA near 2.6 V and falls below it again
  // near 8.5 V, both ends of the span below it. The first meeting counts.
  bjt::TransistorParameters down = DEFAULTS;
  down.Early_Voltage = -10.0;
  down.IC0 = 1.0;  // saturated up to 45 V
  down.NIBase = 0;
  ModelCurves falling(down, 1, span(0.0, 10.0));
  const std::optional<CurvePoint> first = falling.operatingPoint(0, {40.0, 1000.0});
  ASSERT_TRUE(first);
  EXPECT_GT(first->voltage, 2.0);
  EXPECT_LT(first->voltage, 3.0);
  // Its top, at -VA / 2, is the top of its currents.
  EXPECT_EQ(falling.currents().high, model(down, 0, 5.0));
}

}  // namespace
}  // namespace plot
