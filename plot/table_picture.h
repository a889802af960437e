// plot/table_picture.h: a curve table and the parameter file beside it,
// made into a picture, with no file of its own.
//
// The steps follow the order in which the console program meets its files:
// the table's header; then the parameter file (read by the caller, who
// knows where it lies); then the table's rows as they stream by; then the
// picture, to a sink the caller opened once the table proved drawable.
// When the parameter file gives the table's header its base currents name
// the curves; when its parameters also give every row of the table, which
// is recomputed with the program's own model, the curves, their knees and
// a load line's operating points are drawn from the model at full
// precision and its parameters are shown; otherwise everything comes from
// the table's points, and a warning says the file did not make the table.
// The picture says so when neighbouring curves lie closer together than
// the table's resolution shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plot/curve_names.h"
#include "plot/curve_reducer.h"
#include "plot/curve_table_reader.h"
#include "plot/knee_run.h"
#include "plot/load_line.h"
#include "plot/model_curves.h"
#include "plot/parameter_file.h"
#include "plot/plot_options.h"
#include "plot/record_reader.h"
#include "plot/svg_picture.h"
#include "plot/table_model.h"

namespace plot {

// How the picture and its messages name the files.
struct PictureNames {
  std::string tableTitle;     // the table in the picture's title, as it is
  std::string table;          // the table in messages
  std::string parameterFile;  // the parameter file in messages
};

class TablePicture {
 public:
  TablePicture(const PlotView& view, PictureNames names);
  ~TablePicture();

  // Reads the header; false when the file is no curve table (problem()).
  bool readHeader(RecordReader& records);
  std::size_t curveCount() const;
  // The parameter file beside the table, as read; not called for a table
  // with none beside it (standard input).
  void takeParameterFile(const ParameterFileRead& read);
  // Reads the rows; false when the table cannot be drawn (problem()).
  bool readRows();
  const TableProblem& problem() const;

  // The picture, handed to the sink piece by piece.
  void draw(SvgSink& sink) const;
  // What to tell after the picture, in order: each a line without the
  // program's name.
  std::vector<std::string> warnings() const;
  // The operating points as CSV: one row per curve that meets the load
  // line. Empty without a load line.
  std::string operatingPointTable() const;
  bool fromModel() const { return model_ != nullptr; }

 private:
  const PictureLayout& layout() const { return view_.narrow ? NARROW_LAYOUT : WIDE_LAYOUT; }
  void settle();

  PlotView view_;
  PictureNames names_;
  RecordReader* records_ = nullptr;
  std::unique_ptr<CurveTableReader> reader_;
  std::optional<TransistorParameters> parameters_;  // the file's, when they give the header
  std::vector<std::string> fileWarnings_;           // about the parameter file
  std::unique_ptr<TableModelCheck> check_;
  std::unique_ptr<CurveReducer> reducer_;
  std::unique_ptr<KneeRun> knees_;
  std::unique_ptr<OperatingPointFinder> finder_;
  std::optional<double> voltageLimit_;
  // The row of the highest voltage, where the curves lie farthest apart.
  double topVoltage_ = 0.0;
  std::vector<double> topCurrents_;
  bool hasTopRow_ = false;

  // Settled once the rows are in:
  std::unique_ptr<ModelCurves> model_;
  std::vector<CurveName> curveNames_;
  PictureAxes axes_{};
  std::vector<CurvePoint> kneePoints_;
  std::vector<OperatingPoint> operatingPoints_;
  std::uint64_t missed_ = 0;
  std::string note_;
};

}  // namespace plot
