// plot/plot_command.cpp: from the command line to the picture on disk.
#include "plot/plot_command.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plot/curve_reducer.h"
#include "plot/curve_table_reader.h"
#include "plot/picture_file.h"
#include "plot/record_reader.h"
#include "plot/svg_picture.h"

namespace plot {

namespace {

constexpr std::string_view PROGRAM = "bjt_plot";

constexpr std::string_view USAGE =
    "Usage: bjt_plot [TABLE.csv [OUT.svg]]\n"
    "Draws the curve table that bjt_vi writes as an SVG picture: one line per base\n"
    "current, I_C in mA against V_CE in V.\n"
    "  TABLE.csv  the curve table to read (default: BJT_Transistor_vi.csv in the\n"
    "             current directory)\n"
    "  OUT.svg    the picture to write (default: BJT_Transistor_vi.svg in the current\n"
    "             directory); an existing one is replaced only by a complete new one\n"
    "A table that cannot be drawn is reported on standard error with its line number,\n"
    "the exit status is 1 and no picture is written.\n";

void say(std::FILE* err, const std::string& text) {
  std::fprintf(err, "%s: %s\n", PROGRAM.data(), text.c_str());
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string plural(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

int runPlotCommand(std::span<const std::string_view> args, std::FILE* out, std::FILE* err) {
  std::vector<std::string> names;
  bool optionsEnded = false;
  for (std::string_view arg : args) {
    if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      std::fputs(USAGE.data(), out);
      return 0;
    }
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      say(err, "unknown option " + std::string(arg) + " (bjt_plot --help shows the usage)");
      return 1;
    }
    names.emplace_back(arg);
  }
  if (names.size() > 2) {
    say(err, "too many arguments (bjt_plot --help shows the usage)");
    return 1;
  }
  const std::string table = names.size() > 0 ? names[0] : std::string(DEFAULT_TABLE);
  const std::string picture = names.size() > 1 ? names[1] : std::string(DEFAULT_PICTURE);

  // The picture would take the table's place, and the table would be lost.
  std::error_code sameError;
  if (std::filesystem::equivalent(table, picture, sameError)) {
    say(err, picture + ": is the table itself; the picture needs another name");
    return 1;
  }

  errno = 0;
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(table.c_str(), "rb"));
  if (!file) {
    say(err, table + ": cannot open: " + std::strerror(errno != 0 ? errno : ENOENT));
    return 1;
  }
  RecordReader records(file.get());
  CurveTableReader reader(records);
  if (reader.readHeader()) {
    CurveReducer reducer(reader.curveCount());
    while (reader.nextRow()) reducer.addRow(reader.voltage(), reader.currents());
    if (!reader.failed()) {
      const std::string problem = replaceFileWhole(picture, drawPicture(table, reader.labels(), reducer));
      if (!problem.empty()) {
        say(err, picture + ": " + problem);
        return 1;
      }
      const LeftOutFields& leftOut = reader.leftOut();
      if (leftOut.count > 0) {
        std::string text = table + ": warning: " + plural(leftOut.count, "field", "fields") +
                           " of asterisks, NaN or INF left out of the curves (the first on line " +
                           std::to_string(leftOut.firstLine) + ")";
        if (leftOut.voltages > 0) {
          text += "; " + plural(leftOut.voltages, "was a voltage, whose row is", "were voltages, whose rows are") +
                  " not drawn";
        }
        say(err, text);
      } else if (reducer.voltages().empty()) {
        say(err, table + ": warning: the table has no point to draw");
      }
      return 0;
    }
  }
  const TableProblem& problem = reader.problem();
  say(err, table + ":" + std::to_string(problem.line) + ": " + problem.message);
  return 1;
}

}  // namespace plot
