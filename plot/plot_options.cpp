// plot/plot_options.cpp: options, their values, the names and their defaults.
#include "plot/plot_options.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/shown_text.h"
#include "plot/path_name.h"

namespace plot {

namespace {

// Turns the argument list into one PlotCommandLine: an action, the options, and the table and
// picture names. A single pass from left to right handles options and gathers names; the names are
// judged only after it, because the default picture name comes from the table's and the load line
// check needs the final picture. The first refusal, or a request for help or the version, ends the
// pass at once.
constexpr std::string_view SEE_USAGE = " (bjt_plot --help shows the usage)";

// A decimal number as a user types one; nothing may follow it.
std::optional<double> number(std::string_view text) {
  // std::from_chars takes no leading plus, so one is dropped here: "+5" gives 5, while "++5" is
  // refused below.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty() || text[0] == '+') return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end must be reached too, since from_chars stops without an error at the V of "12V".
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// from_chars also reads "inf" and "nan" as numbers, so being above 0 is not enough.
bool positiveFinite(const std::optional<double>& value) {
  return value && std::isfinite(*value) && *value > 0.0;
}

}  // namespace

std::string pictureNameFor(std::string_view table) {
  const std::size_t base = baseNameAt(table);
  const std::size_t dot = table.rfind('.');
  // A dot counts only inside the last component, with something on both sides: "a.b/table" has
  // base 4 and dot 1, so it becomes "a.b/table.svg", and "table." becomes "table..svg".
  const bool extension = dot != std::string_view::npos && dot > base && dot + 1 < table.size();
  // A table named ".svg" keeps its name whole: the picture must not take it.
  if (!extension || table.substr(dot) == ".svg") return std::string(table) + ".svg";
  return std::string(table.substr(0, dot)) + ".svg";
}

PlotCommandLine readPlotCommandLine(std::span<const std::string_view> args) {
  PlotCommandLine line;
  // Returns a copy of the line, so a caller must return that result at once to stop the reading.
  const auto refuse = [&line](std::string problem) {
    line.action = PlotCommandLine::Action::usageError;
    line.problem = std::move(problem) + std::string(SEE_USAGE);
    return line;
  };
  std::vector<std::string_view> names;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" is a name, the standard stream; after "--" even "--knee" is one.
    const bool option = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (!option) {
      names.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      line.action = PlotCommandLine::Action::help;
      return line;
    }
    if (arg == "--version") {
      line.action = PlotCommandLine::Action::version;
      return line;
    }
    if (arg == "--knee") {
      line.options.knee = true;
      continue;
    }
    if (arg == "--narrow") {
      line.options.narrow = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    // Without '=' the position is npos, and substr takes the whole argument as the name.
    const std::string_view name = arg.substr(0, equals);
    if (name != "--vce-max" && name != "--ic-max" && name != "--load-line") {
      if (equals != std::string_view::npos && (name == "--knee" || name == "--narrow" || name == "--help" || name == "--version")) {
        return refuse(std::string(name) + " takes no value");
      }
      return refuse("unknown option " + platform::shownText(arg, "\""));
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is the value whatever it looks like, so "--vce-max --knee" is refused
      // for its value.
      value = args[++i];
    } else {
      return refuse(std::string(name) + " needs a value");
    }
    if (name == "--vce-max") {
      const std::optional<double> volts = number(value);
      if (!positiveFinite(volts)) {
        return refuse("--vce-max wants a voltage in V above 0, not " + platform::shownText(value, "\""));
      }
      line.options.vceMax = volts;
    } else if (name == "--ic-max") {
      const std::optional<double> milliamperes = number(value);
      if (!positiveFinite(milliamperes)) {
        return refuse("--ic-max wants a current in mA above 0, not " + platform::shownText(value, "\""));
      }
      line.options.icMax = milliamperes;
    } else {
      const std::size_t comma = value.find(',');
      // Without a comma the resistance stays empty and is refused; "12,1000,5" fails because
      // "1000,5" is no number.
      const std::optional<double> supply = number(value.substr(0, comma));
      std::optional<double> resistance;
      if (comma != std::string_view::npos) resistance = number(value.substr(comma + 1));
      if (!positiveFinite(supply) || !positiveFinite(resistance)) {
        return refuse("--load-line wants VCC,RC (the supply in V and the collector resistor in ohms, both above 0, "
                      "e.g. 12,1000), not " + platform::shownText(value, "\""));
      }
      const LoadLine load{*supply, *resistance};
      // Its end at 0 V is a point of the picture: the line and each
      // crossing with it are computed from it.
      if (!drawable(load.milliamperesAt(0.0))) {
        return refuse("--load-line " + platform::shownText(value, "\"") + " meets V_CE = 0 at more than 1e300 mA, beyond what the "
                      "picture draws");
      }
      line.options.loadLine = load;
    }
  }
  if (names.size() > 2) return refuse("too many arguments");
  for (std::string_view name : names) {
    if (name.empty()) return refuse("an empty name");
  }
  // With no names, the defaults already in the options stand.
  if (!names.empty()) {
    line.options.table = names[0];
    if (names.size() > 1) {
      line.options.picture = names[1];
    } else {
      line.options.picture = names[0] == STANDARD_STREAM_NAME ? std::string(STANDARD_STREAM_NAME)
                                                                : pictureNameFor(names[0]);
    }
  }
  // Checked last, because a table of "-" alone also sends the picture to standard output, where it
  // would mix with the points.
  if (line.options.loadLine && line.options.picture == STANDARD_STREAM_NAME) {
    return refuse("--load-line prints its operating points on standard output, so the picture needs a file name");
  }
  return line;
}

}  // namespace plot
