// plot/plot_command.cpp: from the command line to the picture on disk.
#include "plot/plot_command.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/shown_text.h"
#include "plot/directory_name.h"
#include "plot/failure_reason.h"
#include "plot/open_file.h"
#include "plot/parameter_file.h"
#include "plot/picture_file.h"
#include "plot/plot_options.h"
#include "plot/record_reader.h"
#include "plot/table_picture.h"

#ifndef BJT_PLOT_VERSION
#error "BJT_PLOT_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace plot {

namespace {

constexpr std::string_view PROGRAM = "bjt_plot";
constexpr std::string_view VERSION_TEXT = "bjt_plot " BJT_PLOT_VERSION "\n";

constexpr std::string_view USAGE =
    "Usage: bjt_plot [OPTION]... [TABLE.csv [OUT.svg]]\n"
    "Draws the curve table that bjt_vi writes as an SVG picture: one line per base\n"
    "current, I_C in mA against V_CE in V.\n"
    "  TABLE.csv  the curve table to read (default: BJT_Transistor_vi.csv in the\n"
    "             current directory); - reads standard input\n"
    "  OUT.svg    the picture to write; an existing one is replaced only by a\n"
    "             complete new one; - writes standard output. Default: the table's\n"
    "             name with .svg for its extension (BJT_Transistor_vi.svg for the\n"
    "             default table, standard output for standard input)\n"
    "Options (anywhere before --):\n"
    "  --vce-max V         the V_CE axis ends at V volts\n"
    "  --ic-max MA         the I_C axis ends at MA milliamperes\n"
    "  --knee              the saturation region: V_CE up to twice the last knee,\n"
    "                      and the knees marked\n"
    "  --load-line VCC,RC  the load line of a supply of VCC volts through a collector\n"
    "                      resistor of RC ohms, and each curve's operating point on\n"
    "                      it, marked and printed on standard output as CSV\n"
    "  --narrow            a picture for a narrow screen such as a phone's: 400\n"
    "                      wide, the legend below the plot\n"
    "  -h, --help          print this text;  --version  print the version\n"
    "When the parameter file BJT_input_data.txt beside the table made it, the\n"
    "curves are drawn from the transistor model and the title shows beta, R_sat,\n"
    "V_A and I_C0.\n"
    "Exit status: 0 the picture is written; 1 the table cannot be drawn or the\n"
    "picture not written (one line on standard error says why, and an older\n"
    "picture stays as it was); 2 a wrong argument (no file is read or written).\n";

// False when the stream took not all of the text.
bool writeTo(platform::StandardStream stream, std::string_view text) {
  platform::Platform& os = platform::current();
  return os.writeFile(os.standardHandle(stream), text.data(), text.size()) >= 0;
}

// One write per line, so that a line arrives whole. A message that cannot
// be shown has nowhere else to go.
void say(const std::string& text) {
  (void)writeTo(platform::StandardStream::error, std::string(PROGRAM) + ": " + text + "\n");
}

// What the message of memory running out names, kept where telling it
// needs no memory of its own.
struct OutOfMemoryNote {
  char table[800] = "";  // a name as platform::shownText shows it
  std::size_t curves = 0;
  bool toOutput = false;  // the picture goes to standard output, which may have had part of it
  bool written = false;   // the picture is complete: only warnings or points were still to come
};
OutOfMemoryNote outOfMemoryNote;

void tellOutOfMemory() {
  char line[1024];
  const char* const picture = outOfMemoryNote.written    ? "the picture is written, not all that follows it"
                              : outOfMemoryNote.toOutput ? "the picture on standard output is cut short"
                                                         : "no picture was written";
  const int length = outOfMemoryNote.curves > 0
                         ? std::snprintf(line, sizeof line, "bjt_plot: %s: out of memory for its %llu curves; %s\n",
                                         outOfMemoryNote.table,
                                         static_cast<unsigned long long>(outOfMemoryNote.curves), picture)
                         : std::snprintf(line, sizeof line, "bjt_plot: out of memory; %s\n", picture);
  platform::Platform& os = platform::current();
  (void)os.writeFile(os.standardHandle(platform::StandardStream::error), line,
                     static_cast<std::size_t>(std::min<int>(length, sizeof line - 1)));
}

// The parameter file of the run that made a table: the one beside the file
// the table's name reaches through its links. Named as beside the name
// given where that is the same file.
std::string parameterFileOf(const std::string& table) {
  platform::Platform& os = platform::current();
  const std::string beside = parameterFileBeside(table);
  std::string reached;
  // A way that cannot be followed fails the table's open, which tells why.
  if (!os.followedName(table.c_str(), reached)) return beside;
  const std::string real = parameterFileBeside(reached);
  return real == beside || os.sameFile(beside.c_str(), real.c_str()) ? beside : real;
}

int plotCommand(std::span<const std::string_view> args) {
  platform::Platform& os = platform::current();
  const PlotCommandLine line = readPlotCommandLine(args);
  switch (line.action) {
    case PlotCommandLine::Action::help:
    case PlotCommandLine::Action::version:
      if (writeTo(platform::StandardStream::output,
                  line.action == PlotCommandLine::Action::help ? USAGE : VERSION_TEXT)) {
        return 0;
      }
      say("standard output: cannot write: " + failureReason(os.lastError()));
      return 1;
    case PlotCommandLine::Action::usageError: say(line.problem); return 2;
    case PlotCommandLine::Action::draw: break;
  }
  const PlotOptions& options = line.options;
  const bool fromInput = options.table == STANDARD_STREAM_NAME;
  const bool toOutput = options.picture == STANDARD_STREAM_NAME;
  // As messages name them; the picture's title shows the table's name as it is.
  const std::string table = fromInput ? "standard input" : platform::shownText(options.table);
  const std::string picture = toOutput ? "standard output" : platform::shownText(options.picture);
  std::snprintf(outOfMemoryNote.table, sizeof outOfMemoryNote.table, "%s", table.c_str());
  outOfMemoryNote.toOutput = toOutput;

  // A table reached through a link stands beside the parameters of its own
  // directory, not of the link's.
  const std::string parameterFile = fromInput ? std::string() : parameterFileOf(options.table);
  // The picture would take the table's place, or that of the parameters
  // beside it (beside the name given, too, where that is another file), and
  // they would be lost.
  if (!fromInput && !toOutput && os.sameFile(options.table.c_str(), options.picture.c_str())) {
    say(picture + ": is the table itself; the picture needs another name");
    return 1;
  }
  const std::string besideGiven = fromInput ? std::string() : parameterFileBeside(options.table);
  if (!fromInput && !toOutput &&
      (os.sameFile(parameterFile.c_str(), options.picture.c_str()) ||
       (besideGiven != parameterFile && os.sameFile(besideGiven.c_str(), options.picture.c_str())))) {
    say(picture + ": is the parameter file beside the table; the picture needs another name");
    return 1;
  }

  // Read only and without a hold, so a table another program holds is read
  // as it stands; a FIFO is not opened (the probe never waits for a writer).
  const platform::Handle handle = fromInput ? os.standardHandle(platform::StandardStream::input)
                                            : os.openFile(options.table.c_str(), platform::OpenMode::probe);
  if (handle == platform::INVALID_HANDLE) {
    say(table + ": cannot open: " + failureReason(os.lastError()));
    return 1;
  }
  const OpenFile file(handle, !fromInput);
  // A directory would fail its first read with a reason that names no
  // directory, and a FIFO opened so has no reads at all.
  if (!fromInput && os.fileKind(file.handle()) == platform::FileKind::other) {
    say(isDirectoryName(options.table) ? table + ":1: cannot read: Is a directory"
                                       : table + ": cannot read: not a regular file (a FIFO or a socket)");
    return 1;
  }
  RecordReader records(file.handle());
  TablePicture drawing(options, {fromInput ? table : options.table, table, platform::shownText(parameterFile)});
  const auto tableProblem = [&drawing, &table] {
    const TableProblem& problem = drawing.problem();
    say(table + ":" + std::to_string(problem.line) + ": " + problem.message);
    return 1;
  };
  if (!drawing.readHeader(records)) return tableProblem();
  outOfMemoryNote.curves = drawing.curveCount();
  if (!fromInput) drawing.takeParameterFile(readParameterFile(parameterFile));
  if (!drawing.readRows()) return tableProblem();

  PictureFile output;
  std::string problem = output.open(options.picture);
  if (problem.empty()) {
    drawing.draw(output);
    problem = output.commit();
  }
  if (!problem.empty()) {
    say(picture + ": " + problem);
    return 1;
  }
  outOfMemoryNote.written = true;

  for (const std::string& warning : drawing.warnings()) say(warning);
  if (options.loadLine && !writeTo(platform::StandardStream::output, drawing.operatingPointTable())) {
    say("standard output: cannot write: " + failureReason(os.lastError()));
    return 1;
  }
  return 0;
}

}  // namespace

int runPlotCommand(std::span<const std::string_view> args) {
  outOfMemoryNote = OutOfMemoryNote{};
  // Memory that runs out anywhere ends the run here, every file closed and
  // the unfinished picture removed on the way.
  try {
    return plotCommand(args);
  } catch (const std::bad_alloc&) {
    tellOutOfMemory();
  } catch (const std::length_error&) {
    tellOutOfMemory();
  }
  return 1;
}

}  // namespace plot
