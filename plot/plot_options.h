// plot/plot_options.h: the bjt_plot command line, read into what to draw.
//
// bjt_plot [OPTION]... [TABLE [PICTURE]]. Options may stand anywhere before
// "--", with their value as the next argument or after "=". A wrong
// argument is a usage error: one line, exit status 2, no file touched.
// TABLE "-" is standard input, PICTURE "-" standard output; without a
// PICTURE a named table's picture is its name with ".svg" for its last
// extension, the default table's the default picture, and standard
// input's goes to standard output.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "plot/load_line.h"

namespace plot {

inline constexpr std::string_view DEFAULT_TABLE = "BJT_Transistor_vi.csv";
inline constexpr std::string_view DEFAULT_PICTURE = "BJT_Transistor_vi.svg";
inline constexpr std::string_view STANDARD_STREAM_NAME = "-";

// What the picture shows of the table.
struct PlotView {
  std::optional<double> vceMax;  // volts: the right end of the V_CE axis
  std::optional<double> icMax;   // milliamperes: the top of the I_C axis
  bool knee = false;             // the saturation region: V_CE up to twice the last knee
  std::optional<LoadLine> loadLine;
  bool narrow = false;           // laid out for a narrow screen: portrait, the legend below the plot
};

struct PlotOptions : PlotView {
  std::string table{DEFAULT_TABLE};
  std::string picture{DEFAULT_PICTURE};
};

struct PlotCommandLine {
  enum class Action { draw, help, version, usageError } action = Action::draw;
  PlotOptions options;
  std::string problem;  // for a usage error: the line to show, without the program's name
};

PlotCommandLine readPlotCommandLine(std::span<const std::string_view> args);

// The picture a named table gets when no picture is named.
std::string pictureNameFor(std::string_view table);

}  // namespace plot
