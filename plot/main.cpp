// plot/main.cpp: process entry of bjt_plot.
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "plot/plot_command.h"

int main(int argc, char** argv) {
  // Skips the program name; with argc 0 the range stays empty instead of starting past its end.
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  platform::current().exitProcess(plot::runPlotCommand(args));
}
