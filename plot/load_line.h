// plot/load_line.h: the DC load line of a collector resistor and the
// operating point where each curve meets it.
//
// A supply of VCC volts through RC ohms into the collector allows the
// currents I = (VCC - V_CE) / RC: a straight line in the picture from
// (VCC V, 0 mA) to (0 V, 1000 VCC / RC mA). Each curve meets it where the
// curve's current first reaches the line's. The finder sees the rows as
// they stream by, in any order of voltage, and keeps for every curve only
// the two table points around the meeting: the highest voltage where the
// curve is not above the line and the lowest where it is above; between
// those two the curve's line crosses the load line, and the crossing is
// found on their straight segment, as the picture draws it. When the two
// stand the other way round the curve crosses the load line more than
// once, and the caller looks on the drawn line itself (crossingOnLine).
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "plot/curve_reducer.h"

namespace plot {

struct LoadLine {
  double supplyVolts;     // VCC
  double collectorOhms;   // RC
  // The load line's current in mA at a collector-emitter voltage in V.
  double milliamperesAt(double volts) const { return (supplyVolts - volts) / collectorOhms * 1000.0; }
};

class OperatingPointFinder {
 public:
  OperatingPointFinder(LoadLine line, std::size_t curves);

  // One row of the table, as CurveReducer::addRow takes it.
  void addRow(double voltage, std::span<const double> currents);

  enum class Meeting { found, none, severalCrossings };
  struct Result {
    Meeting meeting;
    CurvePoint point;  // for found
  };
  Result operatingPoint(std::size_t curve) const;

 private:
  struct Bracket {
    // NaN voltages while none is seen.
    CurvePoint below{std::numeric_limits<double>::quiet_NaN(), 0.0};  // highest voltage not above the line
    CurvePoint above{std::numeric_limits<double>::quiet_NaN(), 0.0};  // lowest voltage above it
  };
  LoadLine line_;
  std::vector<Bracket> brackets_;
};

// The first crossing, in increasing voltage, of the polyline through the
// points with the load line.
std::optional<CurvePoint> crossingOnLine(const LoadLine& line, std::span<const CurvePoint> points);

}  // namespace plot
