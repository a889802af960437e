// app/voltage_grid.h: the uniform grid of voltages above the last knee.
//
// The grid is accumulated from 0, V = V + V_CEDelta, one binary64 addition a
// step, and written from the first point not below the knee of the last curve
// up to V_CEMax. Two things about it are known before the table is written:
// the point where its written part starts, reached without taking each step
// below the knee (a fine step and a high knee lie billions of steps apart),
// and how many rows it writes at least, for the table's smallest size.
#pragma once

namespace bjt {

// The most grid steps (V_CEMax / V_CEDelta) a table may ask for. At a few
// steps a nanosecond below the knee and a row per step above it, more would
// be hours of work.
inline constexpr double MAX_GRID_STEPS = 4294967296.0;  // 2^32

// The first grid voltage not below VKnee: to the bit the value the walk
// V = 0; V = V + step; ... stops at, as found by the comparison V < VKnee (a
// NaN knee holds nothing back, so that is the first point). step must be
// positive, finite and large enough for the walk to reach VKnee at all (at
// least VKnee * 2^-52, which a grid of at most MAX_GRID_STEPS steps up to a
// VMax not below the knee has).
double firstGridPointNotBelow(double VKnee, double step);

// A lower bound on the grid rows a table writes: the points V with
// VKnee <= V <= VMax. step positive and finite, VMax finite, and
// VMax / step at most MAX_GRID_STEPS.
double fewestGridRows(double VKnee, double step, double VMax);

}  // namespace bjt
