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
#include "plot/curve_names.h"
#include "plot/curve_reducer.h"
#include "plot/curve_table_reader.h"
#include "plot/directory_name.h"
#include "plot/failure_reason.h"
#include "plot/knee_run.h"
#include "plot/load_line.h"
#include "plot/open_file.h"
#include "plot/parameter_file.h"
#include "plot/picture_file.h"
#include "plot/plot_options.h"
#include "plot/record_reader.h"
#include "plot/shown_text.h"
#include "plot/svg_picture.h"
#include "plot/svg_text.h"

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
    "  -h, --help          print this text;  --version  print the version\n"
    "The title shows beta, R_sat, V_A and I_C0 when the parameter file\n"
    "BJT_input_data.txt beside the table made it.\n"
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
  char table[800] = "";  // a name as shownName shows it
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

std::string plural(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// What the fields left out were: each kind with its count.
std::string leftOutWords(const LeftOutFields& leftOut) {
  const std::uint64_t unreadable = leftOut.count - leftOut.tooLarge;
  const std::string tooLarge = plural(leftOut.tooLarge, "field", "fields") + " too large to draw (beyond 1e300)";
  if (unreadable == 0) return tooLarge;
  const std::string words = plural(unreadable, "field", "fields") + " of asterisks, NaN or INF";
  return leftOut.tooLarge == 0 ? words : words + " and " + tooLarge;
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
  return os.sameFile(beside.c_str(), real.c_str()) ? beside : real;
}

// The parameters of the run that made the table, when the file beside it
// gives its header; a file that stands there but does not is told.
std::optional<TransistorParameters> parametersBeside(const std::string& name,
                                                     std::span<const HeaderCurrent> header,
                                                     std::vector<std::string>& warnings) {
  const ParameterFileRead read = readParameterFile(name);
  if (read.status == ParameterFileRead::Status::absent) return std::nullopt;
  if (read.status == ParameterFileRead::Status::unreadable) {
    warnings.push_back(shownName(name) + ": warning: " + read.why + "; the picture shows no parameters");
    return std::nullopt;
  }
  if (!parametersMatchHeader(read.parameters, header)) {
    warnings.push_back(shownName(name) + ": warning: its base currents are not the table's (edited since?); the picture " +
                       "shows no parameters");
    return std::nullopt;
  }
  return read.parameters;
}

// The operating points as CSV on standard output: one row per curve that
// meets the load line.
std::string operatingPointTable(std::span<const OperatingPoint> points, std::span<const CurveName> names) {
  std::string csv = "I_B (uA),V_CE (V),I_C (mA)\n";
  for (const OperatingPoint& op : points) {
    const double base = names[op.curve].microamperes;
    csv += (base == base ? formatSignificant(base, 12) : std::string()) + "," +
           formatSignificant(op.point.voltage, 6) + "," + formatSignificant(op.point.current, 6) + "\n";
  }
  return csv;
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
  const std::string table = fromInput ? "standard input" : shownName(options.table);
  const std::string picture = toOutput ? "standard output" : shownName(options.picture);
  std::snprintf(outOfMemoryNote.table, sizeof outOfMemoryNote.table, "%s", table.c_str());
  outOfMemoryNote.toOutput = toOutput;

  // A table reached through a link stands beside the parameters of its own
  // directory, not of the link's.
  const std::string parameterFile = fromInput ? std::string() : parameterFileOf(options.table);
  // The picture would take the table's place, or that of the parameters
  // beside it (beside the name given, too), and they would be lost.
  if (!fromInput && !toOutput && os.sameFile(options.table.c_str(), options.picture.c_str())) {
    say(picture + ": is the table itself; the picture needs another name");
    return 1;
  }
  if (!fromInput && !toOutput &&
      (os.sameFile(parameterFile.c_str(), options.picture.c_str()) ||
       os.sameFile(parameterFileBeside(options.table).c_str(), options.picture.c_str()))) {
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
  CurveTableReader reader(records);
  const auto tableProblem = [&reader, &table] {
    const TableProblem& problem = reader.problem();
    say(table + ":" + std::to_string(problem.line) + ": " + problem.message);
    return 1;
  };
  if (!reader.readHeader()) return tableProblem();
  const std::size_t curves = reader.curveCount();
  outOfMemoryNote.curves = curves;

  std::vector<std::string> warnings;
  const std::optional<TransistorParameters> parameters =
      fromInput ? std::nullopt : parametersBeside(parameterFile, reader.baseCurrents(), warnings);
  const std::vector<CurveName> names = nameCurves(reader.baseCurrents(), parameters);

  CurveReducer reducer(curves);
  KneeRun knees(curves);
  std::optional<OperatingPointFinder> finder;
  if (options.loadLine) finder.emplace(*options.loadLine, curves);
  std::optional<double> voltageLimit = options.vceMax;
  if (voltageLimit) reducer.limitVoltages(*voltageLimit);
  while (reader.nextRow()) {
    reducer.addRow(reader.voltage(), reader.currents());
    if (finder) finder->addRow(reader.voltage(), reader.currents());
    // The knee rows come before the grid: once they are in, the view of
    // the saturation region knows where it ends.
    if (knees.addRow(reader.voltage(), reader.currents()) && options.knee && !voltageLimit && knees.lastKnee()) {
      voltageLimit = chooseAxisScale(reducer.voltages().low, 2.0 * *knees.lastKnee()).high;
      reducer.limitVoltages(*voltageLimit);
    }
  }
  if (reader.failed()) return tableProblem();
  if (options.knee && knees.knees().empty()) {
    warnings.push_back(table + ": warning: no knee rows (a 0 V row, then one row per curve): --knee shows " +
                       "the whole table");
  }

  std::vector<OperatingPoint> operatingPoints;
  std::uint64_t missed = 0;
  if (finder) {
    for (std::size_t curve = 0; curve < curves; ++curve) {
      const OperatingPointFinder::Result result = finder->operatingPoint(curve);
      std::optional<CurvePoint> point;
      if (result.meeting == OperatingPointFinder::Meeting::found) {
        point = result.point;
      } else if (result.meeting == OperatingPointFinder::Meeting::severalCrossings) {
        point = crossingOnLine(*options.loadLine, reducer.line(curve));
      }
      if (point) {
        operatingPoints.push_back({curve, *point});
      } else {
        ++missed;
      }
    }
    if (missed > 0) {
      warnings.push_back(table + ": warning: " +
                         plural(missed, "curve does", "curves do") + " not meet the load line within the table");
    }
  }

  PictureContent content;
  content.tableName = fromInput ? table : options.table;
  content.names = names;
  content.parameters = parameters ? &*parameters : nullptr;
  content.axes = chooseAxes(reducer, voltageLimit, options.icMax);
  if (options.knee) content.knees = knees.knees();
  content.loadLine = options.loadLine ? &*options.loadLine : nullptr;
  content.operatingPoints = operatingPoints;

  PictureFile output;
  std::string problem = output.open(options.picture);
  if (problem.empty()) {
    drawPicture(content, reducer, output);
    problem = output.commit();
  }
  if (!problem.empty()) {
    say(picture + ": " + problem);
    return 1;
  }
  outOfMemoryNote.written = true;

  const LeftOutFields& leftOut = reader.leftOut();
  if (leftOut.count > 0) {
    std::string text = table + ": warning: " + leftOutWords(leftOut) + " left out of the curves (the first on line " +
                       std::to_string(leftOut.firstLine) + ")";
    if (leftOut.voltages > 0) {
      text += "; " + plural(leftOut.voltages, "was a voltage, whose row is", "were voltages, whose rows are") +
              " not drawn";
    }
    say(text);
  } else if (!reducer.hasPoints()) {
    say(table + ": warning: the table has no point to draw");
  }
  for (const std::string& warning : warnings) say(warning);

  if (finder && !writeTo(platform::StandardStream::output, operatingPointTable(operatingPoints, names))) {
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
