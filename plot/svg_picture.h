// plot/svg_picture.h: the picture of a curve table as an SVG 1.1 document.
//
// One line per curve through its points in increasing voltage (the table's
// kept points, or the model's), reduced once more to the first, last,
// lowest and highest point of each pixel column and cut at the edges of the
// plot area; axes with ticks at round numbers and a grid, V_CE in V across
// and I_C in mA up; a title naming the table, with the transistor's
// parameters below it when they are known, and under them a note when one
// is given (curves closer together than the table shows). Each curve names
// its base current in a hover title. Up to LEGEND_ROWS curves get a legend
// beside the plot, each its own colour and dash, in the order their lines
// stand at the right edge (the highest at the top); more curves are
// coloured along a scale in the order of their base currents, every other
// one a shade apart so that neighbours differ, and labelled at their right
// ends at round base currents, as many as fit without overlapping. Either
// way the picture keeps its width. On request the knees of the curves and
// a load line with each curve's operating point, told by its values, are
// drawn over the curves. No text runs off the picture: a long table name
// keeps its end, a label or caption too wide is drawn smaller or on two
// lines (by the widths of DejaVu Sans, the widest of the fonts named).
//
// Plain SVG: no script, no style sheet, no reference inside or outside the
// document. It is handed out in pieces of about CHUNK bytes as it is made,
// so a picture of any size takes little memory.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "plot/axis_scale.h"
#include "plot/curve_names.h"
#include "plot/curve_reducer.h"
#include "plot/load_line.h"
#include "plot/parameter_file.h"

namespace plot {

// The plot area in picture units (pixels); the legend goes to its right.
inline constexpr int PLOT_LEFT = 80;
inline constexpr int PLOT_TOP = 64;
inline constexpr int PLOT_WIDTH = 720;
inline constexpr int PLOT_HEIGHT = 480;
inline constexpr int PICTURE_WIDTH = 960;
inline constexpr int PICTURE_HEIGHT = 608;
// The most curves the legend lists one by one.
inline constexpr std::size_t LEGEND_ROWS = 25;

// Takes the document piece by piece.
class SvgSink {
 public:
  static constexpr std::size_t CHUNK = std::size_t{64} << 10;
  virtual ~SvgSink() = default;
  virtual void write(std::string_view bytes) = 0;
};

struct PictureAxes {
  AxisScale voltage;
  AxisScale current;
};

// The axes for values over the ranges: each ends at its limit when one is
// given (volts, milliamperes), else just beyond the values.
PictureAxes chooseAxes(const ValueRange& voltages, const ValueRange& currents, std::optional<double> voltageLimit,
                       std::optional<double> currentLimit);
// The same for the reducer's kept points.
PictureAxes chooseAxes(const CurveReducer& reducer, std::optional<double> voltageLimit,
                       std::optional<double> currentLimit);

struct OperatingPoint {
  std::size_t curve;
  CurvePoint point;
};

struct PictureContent {
  std::string_view tableName;            // in the title as given (bytes that are no UTF-8 become U+FFFD)
  std::span<const CurveName> names;      // one per curve of the reducer
  const TransistorParameters* parameters = nullptr;  // the title's second line when known
  PictureAxes axes;
  std::span<const CurvePoint> knees;     // per curve, NaN voltage for none; empty: no knees drawn
  const LoadLine* loadLine = nullptr;
  std::span<const OperatingPoint> operatingPoints;
  std::string_view note;  // under the title when not empty: what the table cannot show
};

// The picture of the lines, one per name.
void drawPicture(const PictureContent& content, const CurveLines& lines, SvgSink& sink);

}  // namespace plot
