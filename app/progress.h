// app/progress.h: the progress line of a long curve table, on a terminal only.
//
// When standard error is a terminal and the table has taken more than about
// a second, one line there says how far it is: the rows written and the
// voltage reached against V_CEMax. It is rewritten a few times a second and
// erased when the table is done. A standard error that is not a terminal
// gets nothing, and the clock is never read. (The grid below the last knee,
// where no row is written, is not walked step by step: see voltage_grid.h.)
//
// The table loops call rowWritten after each row: one counter and one
// compare. The clock is read only when the counter reaches its next check;
// the distance to the next check doubles or halves so that checks come every
// few tens of milliseconds, whether a row takes a microsecond (a few curves)
// or many (thousands of curves).
#pragma once

#include <cstddef>
#include <cstdint>

namespace bjt {

class ProgressLine {
 public:
  void start(double V_CEMax);
  void rowWritten(double V_CE) {
    if (++rows_ >= nextRowCheck_) checkRows(V_CE);
  }
  // Erases the line if it was shown.
  void finish();

 private:
  static constexpr std::uint64_t NEVER = UINT64_MAX;

  // Reads the clock, sets the next check, and shows the line when it is due.
  void checkRows(double V_CE);
  void show(double V_CE);

  std::uint64_t rows_ = 0, nextRowCheck_ = NEVER, rowStride_ = 1;
  double V_CEMax_ = 0;
  std::int64_t started_ = 0, lastCheck_ = 0, lastShown_ = 0;
  std::size_t shownLength_ = 0;  // 0 while nothing is on the terminal
};

}  // namespace bjt
