// plot/plot_command.cpp: from the command line to the picture on disk.
#include "plot/plot_command.h"

#include <string>
#include <vector>

#include "platform/platform.h"
#include "plot/curve_reducer.h"
#include "plot/curve_table_reader.h"
#include "plot/directory_name.h"
#include "plot/failure_reason.h"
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

// The table, open for reading, closed on every way out. Nothing is lost
// when closing a file that was only read, so a failed close is not told.
class OpenTable {
 public:
  explicit OpenTable(platform::Handle handle) : handle_(handle) {}
  OpenTable(const OpenTable&) = delete;
  OpenTable& operator=(const OpenTable&) = delete;
  ~OpenTable() { (void)platform::current().closeFile(handle_); }
  platform::Handle handle() const { return handle_; }

 private:
  platform::Handle handle_;
};

std::string plural(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

int runPlotCommand(std::span<const std::string_view> args) {
  platform::Platform& os = platform::current();
  std::vector<std::string> names;
  bool optionsEnded = false;
  for (std::string_view arg : args) {
    if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      if (writeTo(platform::StandardStream::output, USAGE)) return 0;
      say("standard output: cannot write: " + failureReason(os.lastError()));
      return 1;
    }
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      say("unknown option " + std::string(arg) + " (bjt_plot --help shows the usage)");
      return 1;
    }
    names.emplace_back(arg);
  }
  if (names.size() > 2) {
    say("too many arguments (bjt_plot --help shows the usage)");
    return 1;
  }
  const std::string table = names.size() > 0 ? names[0] : std::string(DEFAULT_TABLE);
  const std::string picture = names.size() > 1 ? names[1] : std::string(DEFAULT_PICTURE);

  // The picture would take the table's place, and the table would be lost.
  if (os.sameFile(table.c_str(), picture.c_str())) {
    say(picture + ": is the table itself; the picture needs another name");
    return 1;
  }

  // Read only and without a hold, so a table another program holds is read
  // as it stands; a FIFO is not opened (the probe never waits for a writer).
  const platform::Handle handle = os.openFile(table.c_str(), platform::OpenMode::probe);
  if (handle == platform::INVALID_HANDLE) {
    say(table + ": cannot open: " + failureReason(os.lastError()));
    return 1;
  }
  const OpenTable file(handle);
  // A directory would fail its first read with a reason that names no
  // directory, and a FIFO opened so has no reads at all.
  if (os.fileKind(file.handle()) == platform::FileKind::other) {
    say(isDirectoryName(table) ? table + ":1: cannot read: Is a directory"
                               : table + ": cannot read: not a regular file (a FIFO or a socket)");
    return 1;
  }
  RecordReader records(file.handle());
  CurveTableReader reader(records);
  if (reader.readHeader()) {
    CurveReducer reducer(reader.curveCount());
    while (reader.nextRow()) reducer.addRow(reader.voltage(), reader.currents());
    if (!reader.failed()) {
      const std::string problem = replaceFileWhole(picture, drawPicture(table, reader.labels(), reducer));
      if (!problem.empty()) {
        say(picture + ": " + problem);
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
        say(text);
      } else if (reducer.voltages().empty()) {
        say(table + ": warning: the table has no point to draw");
      }
      return 0;
    }
  }
  const TableProblem& problem = reader.problem();
  say(table + ":" + std::to_string(problem.line) + ": " + problem.message);
  return 1;
}

}  // namespace plot
