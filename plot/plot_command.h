// plot/plot_command.h: the bjt_plot command: its arguments, messages and status.
//
// bjt_plot [OPTION]... [TABLE [PICTURE]] reads the curve table (by default
// BJT_Transistor_vi.csv in the current directory) and writes its picture
// (plot/plot_options.h has the names and options). A table that cannot be
// drawn gets one line on the error stream naming the file and the record,
// status 1, and no picture; so does memory that runs out, wherever. A wrong
// argument gets one line and status 2. Warnings (fields left out of the
// curves, a parameter file that did not make the table) come after the
// picture is written, and the operating points of a load line after them
// on standard output. File names in messages are shown as every text from
// outside is (platform/shown_text.h). Files and the standard streams are reached through the platform
// layer alone; the drawing itself (table_picture.h) reaches none.
#pragma once

#include <span>
#include <string_view>

#include "plot/plot_options.h"

namespace plot {

// args without the program name; returns the exit status.
int runPlotCommand(std::span<const std::string_view> args);

}  // namespace plot
