// plot/curve_table_reader.h: the curve table bjt_vi writes, read row by row.
//
// The header is "V_CE V" and, per curve, "," and its base current edited
// F4.1 with " uA" after it (blanks kept, "****" when too wide). Every row is
// the voltage and the current of each curve, "," between them, blanks removed;
// rows come in the order written (the 0 V row, the knee rows, the grid), not
// sorted. A field of asterisks (a value too wide for its field) or NaN/INF
// has no place in the picture: it is left out of its curve and counted.
// Blank lines at the end of the file are no rows (an editor may leave one);
// a blank line with rows after it is a row with too few fields.
//
// The memory a table takes grows with its curves, never with its rows; a
// header of more than MAX_CURVES curves is refused before any is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plot/record_reader.h"

namespace plot {

enum class FieldKind { number, leftOut, invalid };

struct TableField {
  FieldKind kind;
  double value;           // for a number
  bool tooLarge = false;  // left out as a number beyond +-1e300, not as asterisks, NaN or INF
};

// Reads one field: blanks around it are ignored, asterisks, NaN and INF (any
// case, signed or not) and numbers beyond +-1e300 are left out. A number too
// small for binary64 (1e-400) is a zero of its sign.
TableField readTableField(std::string_view text);

// Why the table cannot be drawn: the record where it showed, and the words.
struct TableProblem {
  std::uint64_t line = 0;
  std::string message;
};

// A curve's base current as the header gives it.
struct HeaderCurrent {
  enum class Kind : unsigned char { number, asterisks, notFinite };
  Kind kind;
  int decimals;         // of a number, as written
  double microamperes;  // a number as written, NaN or an infinity as written; NaN for asterisks

  // F4.1 rounds to a tenth, and is asterisks from 99.95 up and from -9.95 down.
  static constexpr double HALF_TENTH = 0.05;
  static constexpr double TOO_WIDE_ABOVE = 99.95, TOO_WIDE_BELOW = -9.95;

  // Whether a base current of `value` microamperes (give or take `slack`)
  // is written as this field; NaN and the infinities stand for themselves.
  bool shows(double value, double slack) const;
};

struct LeftOutFields {
  std::uint64_t count = 0;      // fields left out, voltages among them
  std::uint64_t tooLarge = 0;   // of those, numbers beyond +-1e300; the others are asterisks, NaN or INF
  std::uint64_t voltages = 0;   // of those, voltages: their whole row is not drawn
  std::uint64_t firstLine = 0;  // the record of the first one
};

class CurveTableReader {
 public:
  // The most curves a table bjt_vi writes has (NIBase 32766), and the most
  // the picture is drawn for.
  static constexpr std::size_t MAX_CURVES = 32767;

  explicit CurveTableReader(RecordReader& records) : records_(records) {}

  // Reads the header; false when the file is no curve table (see problem()).
  bool readHeader();
  std::size_t curveCount() const { return baseCurrents_.size(); }
  const std::vector<HeaderCurrent>& baseCurrents() const { return baseCurrents_; }

  // Reads the next row; false at the end of the table or on a problem.
  bool nextRow();
  // The row just read: its voltage and currents, NaN where left out.
  double voltage() const { return values_[0]; }
  std::span<const double> currents() const { return std::span(values_).subspan(1); }

  bool failed() const { return failed_; }
  const TableProblem& problem() const { return problem_; }
  const LeftOutFields& leftOut() const { return leftOut_; }
  // The most decimals a current of the rows has, written as bjt_vi writes
  // them ([-]digits.digits): the table's resolution. 1 before any row.
  int mostDecimals() const { return mostDecimals_; }

 private:
  bool fail(std::string message);
  bool fromRecordStatus(RecordReader::Status status);
  // Fails with the counts when the record's fields do not match the header's.
  bool fieldCountProblem(std::string_view record);
  // Reads the record into values_; false, with the problem set, when it is no row.
  bool readRow(std::string_view record);

  RecordReader& records_;
  std::vector<HeaderCurrent> baseCurrents_;
  std::vector<double> values_;
  LeftOutFields leftOut_;
  TableProblem problem_;
  // A blank line read: its problem stands only if a row follows it.
  TableProblem blankLine_;
  bool failed_ = false;
  int mostDecimals_ = 1;
  bool decimalsSeen_ = false;
};

}  // namespace plot
