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

// The most grid steps a walked grid may take, from the last knee (or 0) up
// to V_CEMax. At a row per step, more would be hours of work.
inline constexpr double MAX_GRID_STEPS = 4294967296.0;  // 2^32

// The finest step the walk is taken with, as a part of the voltage it must
// reach: below it the sums may stop growing short of the knee.
inline constexpr double MIN_STEP_OF_KNEE = 0x1p-52;

// Where the walked grid's rows begin, for counting them: the last knee, or
// 0 for a knee that is negative or NaN, which holds nothing back.
inline double walkedGridStart(double VKnee) { return VKnee > 0.0 ? VKnee : 0.0; }

// The first grid voltage not below VKnee: to the bit the value the walk
// V = 0; V = V + step; ... stops at, as found by the comparison V < VKnee (a
// NaN knee holds nothing back, so that is the first point). step must be
// positive, finite and large enough for the walk to reach VKnee at all (at
// least VKnee * MIN_STEP_OF_KNEE).
double firstGridPointNotBelow(double VKnee, double step);

// A lower bound on the grid rows a table writes: the points V with
// VKnee <= V <= VMax. step positive and finite, VMax finite.
double fewestGridRows(double VKnee, double step, double VMax);

}  // namespace bjt
