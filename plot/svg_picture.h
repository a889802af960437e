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
// way the picture keeps its width. In the narrow layout the same names
// stand in columns below the plot. On request the knees of the curves and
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

// Where the picture's parts stand, in picture units (pixels). The wide
// layout has the legend and the captions to the right of the plot; the
// narrow one, for a phone held upright, has the plot nearly as wide as the
// picture and the legend and captions below it, the heading on as many
// lines as it needs (the picture grows down to hold them all) and every
// other tick labelled where the labels would touch.
struct PictureLayout {
  int pictureWidth;
  int pictureHeight;  // below the plot: the least height
  int plotLeft;
  int plotTop;        // below the plot: the least top, lower for a longer heading
  int plotWidth;
  int plotHeight;
  bool below;         // the legend and the captions below the plot
  double titleFont;
  double subtitleFont;
  int currentTitleX;  // the baseline of the rotated I_C title
};
inline constexpr PictureLayout WIDE_LAYOUT{960, 608, 80, 64, 720, 480, false, 18.0, 13.0, 24};
inline constexpr PictureLayout NARROW_LAYOUT{400, 0, 60, 48, 320, 256, true, 16.0, 12.0, 18};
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
  PictureLayout layout = WIDE_LAYOUT;
};

// The picture of the lines, one per name.
void drawPicture(const PictureContent& content, const CurveLines& lines, SvgSink& sink);

}  // namespace plot
