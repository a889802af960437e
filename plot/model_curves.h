// plot/model_curves.h: the curves drawn from the transistor model itself.
//
// When the parameter file beside a table made it, each curve is drawn from
// the program's own model (app/model.h) at full precision rather than
// through the table's points, which hold a tenth of a volt and a tenth of
// a milliampere. The model's current is, on either side of a curve's knee,
// either the active current times the Early factor, a straight line in
// V_CE, or the saturation current times it, a parabola of little bend; so
// a curve is its knee, the ends of its span, and enough points on a
// saturated piece that no chord strays a twentieth of a pixel from the
// parabola. Every point is the model's value at its voltage. The span is
// the voltages of the table's rows, as the model has them.
//
// Like CurveReducer's, a view that ends at some voltage has each curve's
// points up to there (one exactly at the end) and its first point beyond.
// The knees and a load line's operating points come from the model too.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "app/parameters.h"
#include "plot/curve_lines.h"
#include "plot/load_line.h"

namespace plot {

class ModelCurves final : public CurveLines {
 public:
  // A twentieth of a pixel: below what any screen shows.
  static constexpr double CHORD_TOLERANCE = 0.05;
  // The points of all curves together, at most (about 64 MiB).
  static constexpr double POINT_BUDGET = 4194304.0;

  ModelCurves(const bjt::TransistorParameters& parameters, std::size_t curves, const ValueRange& span);

  // From now on the view ends at `highest` volts.
  void limitVoltages(double highest);
  // The voltages and currents of the curves in view, exact: a piece of a
  // curve has its extremes at its ends or, saturated, at its parabola's top.
  ValueRange voltages() const;
  ValueRange currents() const;
  // Makes the curves' points for a plot of so many pixels a milliampere.
  void sample(double pixelsPerMilliampere);

  std::size_t curveCount() const override { return active_.size(); }
  std::vector<CurvePoint> points(std::size_t curve) const override;
  std::optional<CurvePoint> firstBeyond(std::size_t curve) const override;
  bool hasPoints() const;

  // The model's current in milliamperes, as bjt_vi's table computes it.
  double milliamperes(std::size_t curve, double volts) const;
  // Each curve's knee: its voltage and current there (NaN voltage where it
  // cannot be drawn).
  std::vector<CurvePoint> knees() const;
  // The highest knee voltage, when it is above 0.
  std::optional<double> lastKnee() const;
  // Where the curve first meets the load line within the span.
  std::optional<CurvePoint> operatingPoint(std::size_t curve, const LoadLine& line) const;

 private:
  double kneeVoltage(std::size_t curve) const;
  // The voltages within [low, high] where a curve's line bends or must be
  // exact: the ends, its knee, the view's end.
  std::vector<double> breaks(std::size_t curve, double low, double high) const;
  bool saturatedBetween(std::size_t curve, double a, double b) const;
  // The ranges of voltages() and currents().
  std::pair<ValueRange, ValueRange> rangesInView() const;
  // The points a saturated piece from a to b needs.
  std::size_t segmentsFor(double a, double b, double pixelsPerMilliampere) const;

  bjt::TransistorParameters p_;
  std::vector<double> active_;  // each curve's active current, in amperes
  ValueRange span_;
  bool limited_ = false;
  double highest_ = 0.0;
  std::vector<std::vector<CurvePoint>> lines_;
};

}  // namespace plot
