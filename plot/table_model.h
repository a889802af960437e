// plot/table_model.h: whether a set of parameters made a curve table.
//
// For a set of parameters bjt_vi writes the 0 V row, one row at the knee of
// each curve, then the grid from its first point not below the last knee up
// to V_CEMax, each current the model's collectorCurrent in milliamperes,
// every value edited F5.1. The check recomputes each row with the program's
// own model as the table's rows stream by, and compares at the table's
// resolution: a field shows its value to within half a tenth, asterisks
// where the value does not fit the field's five characters, NaN or INF
// where it is none. A table whose every row is the parameters' own, and
// which has all their rows, was made by them (or by a run of the same
// values); a parameter file edited since the run gives other rows, or
// other rows count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/parameters.h"
#include "plot/curve_lines.h"

namespace plot {

class TableModelCheck {
 public:
  TableModelCheck(const bjt::TransistorParameters& parameters, std::size_t curves);

  // The next row of the table: its record's number, its voltage and its
  // currents as read (NaN where a field was left out).
  void addRow(std::uint64_t line, double voltage, std::span<const double> currents);

  // After the last row: whether the parameters made the table.
  bool finish();
  // Where the table first parts from the parameters' rows, in words, when
  // they did not make it.
  const std::string& difference() const { return difference_; }
  // The voltages of the parameters' rows as the model has them, those that
  // can be drawn.
  const ValueRange& voltages() const { return voltages_; }

 private:
  // The voltage of the parameters' next row; false when they give none.
  bool nextVoltage(double& voltage);
  void differ(std::string words);

  bjt::TransistorParameters p_;
  std::size_t curves_;
  std::vector<double> active_;  // each curve's active current, as the table computes it once
  enum class Stage { zero, knees, grid, ended } stage_ = Stage::zero;
  std::size_t knee_ = 0;     // the curve of the next knee row
  double lastKnee_ = 0.0;    // the knee of the last curve, once the knee rows are given
  double grid_ = 0.0;        // the grid point of the next grid row, in the grid stage
  bool differs_ = false;
  std::string difference_;
  ValueRange voltages_;
};

}  // namespace plot
