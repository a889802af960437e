// plot/curve_reducer.h: per curve, only the points that can change its line.
//
// The rows of a table arrive in any order of voltage and in any number. Each
// curve keeps, for every narrow column of voltage, its first and last point
// (lowest and highest voltage) and its lowest and highest point (current):
// whatever lies between them is hidden under the line drawn through those
// four. The columns are a power of two volts wide and counted from the first
// voltage seen; when a voltage falls beyond the span the columns can hold,
// neighbouring columns merge (each merge doubles the width), so the memory
// is fixed by the number of curves and columns, never by the rows. The
// columns stay finer than half the picture's pixels (see COLUMNS); the
// picture reduces once more to its own pixel columns. Columns merge in
// place, one curve at a time, so a merge needs no second copy of them.
//
// A picture that shows only the voltages up to some limit (a view of the
// saturation region) gives its columns to those voltages alone: beyond the
// limit each curve keeps just its point of lowest voltage, through which
// its line leaves the picture.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "plot/curve_lines.h"

namespace plot {

// Points in increasing voltage reduced to the first, last, lowest and highest
// of each run of neighbours that fall in one column (columnOf gives the
// column of a voltage and must not decrease with it), kept in their order.
template <typename ColumnOf>
std::vector<CurvePoint> keepColumnExtremes(std::span<const CurvePoint> points, ColumnOf columnOf) {
  std::vector<CurvePoint> kept;
  std::size_t start = 0;
  while (start < points.size()) {
    const auto column = columnOf(points[start].voltage);
    std::size_t end = start + 1, lowest = start, highest = start;
    for (; end < points.size() && columnOf(points[end].voltage) == column; ++end) {
      if (points[end].current < points[lowest].current) lowest = end;
      if (points[end].current > points[highest].current) highest = end;
    }
    const std::size_t last = end - 1;
    const std::size_t chosen[] = {start, lowest < highest ? lowest : highest, lowest < highest ? highest : lowest,
                                  last};
    for (std::size_t i : chosen) {
      if (kept.empty() || !(kept.back() == points[i])) kept.push_back(points[i]);
    }
    start = end;
  }
  return kept;
}

class CurveReducer final : public CurveLines {
 public:
  // Columns per curve. A picture of up to COLUMNS / 4 pixel columns sees at
  // least two of them per pixel: after merges the columns are at most twice
  // as wide as needed to hold the span seen.
  static constexpr std::size_t COLUMNS = 4096;
  // Fewer columns per curve for tables of very many curves, so their memory
  // stays near this bound; never fewer than MIN_COLUMNS.
  // At the most curves a table has (32767) that is 32 columns, 2 KiB, a curve.
  static constexpr std::size_t MEMORY_BUDGET = std::size_t{64} << 20;
  static constexpr std::size_t MIN_COLUMNS = 32;

  explicit CurveReducer(std::size_t curves);

  // One row: the voltage and each curve's current; a value that is NaN,
  // infinite or beyond LARGEST_DRAWN is left out, and such a voltage leaves
  // out the whole row.
  void addRow(double voltage, std::span<const double> currents);

  // From now on a row above `highest` volts only tells each curve's first
  // point beyond. Every row added so far must lie at or below it.
  void limitVoltages(double highest);

  std::size_t curveCount() const override { return curves_; }
  // Whether any row gave a point, beyond the limit or not.
  bool hasPoints() const { return hasPoints_; }
  std::size_t columnsPerCurve() const { return columns_; }
  // Over every point kept, the points beyond the limit not counted.
  const ValueRange& voltages() const { return voltages_; }
  const ValueRange& currents() const { return currents_; }

  // A curve's kept points in increasing voltage (equal voltages in the order
  // seen), a point repeated next to itself given once; none beyond the limit.
  std::vector<CurvePoint> points(std::size_t curve) const override;
  // The point of lowest voltage above the limit (the first seen among equal
  // voltages), when there is one.
  std::optional<CurvePoint> firstBeyond(std::size_t curve) const override;

 private:
  struct Column {
    CurvePoint first, last, lowest, highest;
    bool empty() const { return first.voltage != first.voltage; }  // NaN marks an empty column
  };

  // The column slot of a voltage, merging columns first when it lies beyond
  // their span.
  std::size_t slotFor(double voltage);
  double indexAt(double voltage, int widthExponent) const;
  void setWidthExponent(int widthExponent);
  void merge(int steps);
  static void mergeInto(Column& into, const Column& from);

  std::size_t curves_;
  std::size_t columns_;
  std::vector<Column> ring_;  // slot * curves_ + curve; slot = column index mod columns_
  std::vector<Column> scratch_;  // one curve's columns while they merge
  bool hasPoints_ = false;
  bool limited_ = false;
  double highest_ = 0.0;            // the limit, when limited_
  std::vector<CurvePoint> beyond_;  // per curve, when limited_; NaN voltage while none
  bool started_ = false;
  bool scaled_ = false;        // false while every voltage seen equals origin_
  double origin_ = 0.0;        // the first voltage seen: column 0 starts there
  int widthExponent_ = 0;      // columns are 2^widthExponent_ volts wide
  static constexpr int NO_SCALE = 1 << 30;
  int scaleExponent_ = NO_SCALE;  // the width exponent scale_ belongs to
  double scale_ = 1.0;            // 2^-widthExponent_
  std::int64_t lowIndex_ = 0;  // the columns in use, lowIndex_ .. highIndex_
  std::int64_t highIndex_ = 0;
  ValueRange voltages_, currents_;
};

}  // namespace plot
