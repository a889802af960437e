// plot/plot_command.h: the bjt_plot command: its arguments, messages and status.
//
// bjt_plot [TABLE.csv [OUT.svg]] reads the curve table (by default
// BJT_Transistor_vi.csv in the current directory) and writes its picture (by
// default BJT_Transistor_vi.svg there). A table that cannot be drawn gets one
// line on the error stream naming the file and the record, status 1, and no
// picture; fields left out of the curves get one warning line after the
// picture is written. Files and the standard streams are reached through
// the platform layer alone.
#pragma once

#include <span>
#include <string_view>

namespace plot {

inline constexpr std::string_view DEFAULT_TABLE = "BJT_Transistor_vi.csv";
inline constexpr std::string_view DEFAULT_PICTURE = "BJT_Transistor_vi.svg";

// args without the program name; returns the exit status.
int runPlotCommand(std::span<const std::string_view> args);

}  // namespace plot
