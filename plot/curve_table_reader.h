// plot/curve_table_reader.h: the curve table bjt_vi writes, read row by row.
//
// The header is "V_CE V" and, per curve, "," and its base current edited
// F4.1 with " uA" after it (blanks kept, "****" when too wide). Every row is
// the voltage and the current of each curve, "," between them, blanks removed;
// rows come in the order written (the 0 V row, the knee rows, the grid), not
// sorted. A field of asterisks (a value too wide for its field) or NaN/INF
// has no place in the picture: it is left out of its curve and counted.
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
  double value;  // for a number
};

// Reads one field: blanks around it are ignored, asterisks, NaN and INF (any
// case, signed or not) and numbers beyond +-1e300 are left out.
TableField readTableField(std::string_view text);

// Why the table cannot be drawn: the record where it showed, and the words.
struct TableProblem {
  std::uint64_t line = 0;
  std::string message;
};

struct LeftOutFields {
  std::uint64_t count = 0;      // fields left out, voltages among them
  std::uint64_t voltages = 0;   // of those, voltages: their whole row is not drawn
  std::uint64_t firstLine = 0;  // the record of the first one
};

class CurveTableReader {
 public:
  explicit CurveTableReader(RecordReader& records) : records_(records) {}

  // Reads the header; false when the file is no curve table (see problem()).
  bool readHeader();
  std::size_t curveCount() const { return labels_.size(); }
  // The legend text of each curve: its header field without the blanks, or
  // "curve N" (counted from 1) where the base current was asterisks.
  const std::vector<std::string>& labels() const { return labels_; }

  // Reads the next row; false at the end of the table or on a problem.
  bool nextRow();
  // The row just read: its voltage and currents, NaN where left out.
  double voltage() const { return values_[0]; }
  std::span<const double> currents() const { return std::span(values_).subspan(1); }

  bool failed() const { return failed_; }
  const TableProblem& problem() const { return problem_; }
  const LeftOutFields& leftOut() const { return leftOut_; }

 private:
  bool fail(std::string message);
  bool fromRecordStatus(RecordReader::Status status);
  // Fails with the counts when the record's fields do not match the header's.
  bool fieldCountProblem(std::string_view record);

  RecordReader& records_;
  std::vector<std::string> labels_;
  std::vector<double> values_;
  LeftOutFields leftOut_;
  TableProblem problem_;
  bool failed_ = false;
};

}  // namespace plot
