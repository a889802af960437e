// plot/svg_picture.cpp: layout, axes, curves, legend and marks of the picture.
#include "plot/svg_picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "plot/curve_style.h"
#include "plot/power_of_ten.h"
#include "plot/svg_text.h"

namespace plot {

namespace {

constexpr int TITLE_BASELINE = 26;
constexpr int SUBTITLE_BASELINE = 44;
constexpr int NOTE_BASELINE = 58;   // a word on what the table can show, between the subtitle and the plot
constexpr int MARGIN = 8;           // kept free at the picture's edges
constexpr std::string_view TITLE_WORDS = "BJT collector v-i curves: ";
constexpr int LEGEND_GAP = 28;      // between the plot area and the legend
constexpr int LEGEND_ROW = 18;
constexpr int LEGEND_HEADING = 24;  // the "I_B" heading above the entries
constexpr double END_LABEL_GAP = 13.0;  // between the baselines of labels at the curves' ends
constexpr double LEGEND_FONT = 12.0;
constexpr double END_LABEL_FONT = 11.0;
constexpr double CAPTION_FONT = 11.0;
constexpr double NOTE_FONT = 11.0;
constexpr double SMALLEST_FONT = 7.0;   // a label too wide is drawn smaller, down to this
constexpr double POINT_LABEL_FONT = 10.0;
constexpr double POINT_LABEL_OFFSET = 6.0;  // from an operating point to the corner of its label
constexpr double POINT_MARK_REACH = 5.5;    // an operating point's mark, from its centre
// The load line's and the knees' keys, below the legend; below the label of
// the lowest curve's end, at the plot's foot, when the curves are labelled
// at their ends, in closer rows (from the plot's foot).
constexpr int CAPTION_TOP = 8;
constexpr int CAPTION_ROW = 15;
constexpr int END_LABEL_CAPTION_TOP = 18;
constexpr int END_LABEL_CAPTION_ROW = 14;
// Below the plot: the rows of the legend and of the captions, under the
// V_CE title, the swatches in line with the plot's left edge.
constexpr int BELOW_LEGEND_TOP = 52;   // from the plot's foot to the middle of the first row
constexpr int BELOW_LEGEND_ROW = 17;
constexpr int BELOW_END_LABEL_ROW = 15;
constexpr int BELOW_COLUMN_GAP = 12;
constexpr int BELOW_CAPTION_ROW = 16;
constexpr int HEADING_LEADING = 15;    // between the lines of the parameters or the note
constexpr int TICK_LABEL_GAP = 6;      // at the least between two tick labels
constexpr int TICK_LENGTH = 5;
constexpr std::string_view FONT = "DejaVu Sans, Arial, Helvetica, sans-serif";
constexpr std::string_view MARK_COLOUR = "#000000";
constexpr std::string_view KNEE_LINE_COLOUR = "#5f5f5f";
constexpr int HOVER_DIGITS = 4;

// Picture coordinates to the hundredth, without trailing zeros: finer than
// any screen or printer, and short.
void appendCoordinate(std::string& out, double value) {
  const auto hundredths = static_cast<std::int64_t>(std::llround(value * 100.0));
  std::int64_t magnitude = hundredths < 0 ? -hundredths : hundredths;
  if (hundredths < 0) out += '-';
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude / 100).ptr;
  out.append(digits, end);
  const int fraction = static_cast<int>(magnitude % 100);
  if (fraction != 0) {
    out += '.';
    out += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
  }
}

std::string coordinate(double value) {
  std::string text;
  appendCoordinate(text, value);
  return text;
}

// The document as it is made, handed to the sink a chunk at a time.
class Document {
 public:
  explicit Document(SvgSink& sink) : sink_(sink) { text.reserve(SvgSink::CHUNK + SvgSink::CHUNK / 2); }
  std::string text;
  void flushIfFull() {
    if (text.size() >= SvgSink::CHUNK) finish();
  }
  void finish() {
    if (!text.empty()) sink_.write(text);
    text.clear();
  }

 private:
  SvgSink& sink_;
};

// The axes in the layout, its plot top moved down where the heading needs it.
struct Frame {
  AxisScale voltage;
  AxisScale current;
  PictureLayout layout;
  int left() const { return layout.plotLeft; }
  int right() const { return layout.plotLeft + layout.plotWidth; }
  int top() const { return layout.plotTop; }
  int bottom() const { return layout.plotTop + layout.plotHeight; }
  double x(double v) const { return layout.plotLeft + voltage.fraction(v) * layout.plotWidth; }
  double y(double i) const { return layout.plotTop + (1.0 - current.fraction(i)) * layout.plotHeight; }
  // The pixel column of a voltage, 0 .. plotWidth - 1.
  int column(double v) const {
    const double at = std::floor(voltage.fraction(v) * layout.plotWidth);
    return static_cast<int>(std::clamp(at, 0.0, static_cast<double>(layout.plotWidth - 1)));
  }
  bool inside(const CurvePoint& p) const {
    return p.voltage >= voltage.low && p.voltage <= voltage.high && p.current >= current.low &&
           p.current <= current.high;
  }
};

void appendPoint(std::string& out, const Frame& frame, const CurvePoint& p) {
  appendCoordinate(out, frame.x(p.voltage));
  out += ',';
  appendCoordinate(out, frame.y(p.current));
}

// Cuts the segment from a to b to the plot area, in the values' own units
// (so no value far beyond the picture is ever scaled to pixels); false when
// none of it is inside.
bool clipToFrame(CurvePoint& a, CurvePoint& b, const Frame& frame) {
  const double dv = b.voltage - a.voltage, di = b.current - a.current;
  double enter = 0.0, leave = 1.0;
  // The part of the segment where p * t <= q.
  const auto within = [&](double p, double q) {
    if (p == 0.0) return q >= 0.0;
    const double t = q / p;
    if (p < 0.0) {
      if (t > leave) return false;
      enter = std::max(enter, t);
    } else {
      if (t < enter) return false;
      leave = std::min(leave, t);
    }
    return true;
  };
  if (!within(-dv, a.voltage - frame.voltage.low) || !within(dv, frame.voltage.high - a.voltage) ||
      !within(-di, a.current - frame.current.low) || !within(di, frame.current.high - a.current)) {
    return false;
  }
  const CurvePoint from = a;
  if (leave < 1.0) b = {from.voltage + leave * dv, from.current + leave * di};
  if (enter > 0.0) a = {from.voltage + enter * dv, from.current + enter * di};
  return true;
}

// Path data of the line through the points, cut at the plot area's edges
// into pieces; a single point is a line of no length (a dot with round
// caps). Empty when nothing of it shows.
std::string pathData(std::span<const CurvePoint> points, const Frame& frame) {
  std::string d;
  if (points.size() == 1) {
    if (frame.inside(points[0])) {
      d += 'M';
      appendPoint(d, frame, points[0]);
      d += 'L';
      appendPoint(d, frame, points[0]);
    }
    return d;
  }
  bool joined = false;  // the last point written ends the piece that goes on
  for (std::size_t i = 1; i < points.size(); ++i) {
    CurvePoint a = points[i - 1], b = points[i];
    if (!clipToFrame(a, b, frame)) {
      joined = false;
      continue;
    }
    const bool goesOn = joined && a == points[i - 1];
    // What is left of a segment that only touches the edge where the line
    // stands already adds nothing.
    if (goesOn && a == b) {
      joined = b == points[i];
      continue;
    }
    if (!goesOn) {
      if (!d.empty()) d += ' ';
      d += 'M';
      appendPoint(d, frame, a);
      d += 'L';
    } else {
      d += ' ';
    }
    appendPoint(d, frame, b);
    joined = b == points[i];
  }
  return d;
}

std::string hoverTitle(std::string_view text) { return "<title>" + xmlText(text) + "</title>"; }

// What a curve is, in words.
std::string curveWords(const CurveName& name) {
  if (name.label.starts_with("curve ")) return name.label + " (its base current is not known)";
  return "base current " + name.label;
}

std::string hoverPoint(const CurvePoint& p) {
  return "V_CE " + formatSignificant(p.voltage, HOVER_DIGITS) + " V, I_C " +
         formatSignificant(p.current, HOVER_DIGITS) + " mA";
}

// The ticks of an axis whose labels stand at least `room` apart: every
// tick, or those at whole multiples of 2, 5, 10, 20 ... steps, so that the
// labels stay round numbers.
std::vector<double> ticksApart(const AxisScale& scale, double pixels, double room) {
  std::vector<double> ticks = scale.ticks();
  const double spacing = scale.step / (scale.high - scale.low) * pixels;
  long long stride = 1;
  for (long long next : {2LL, 5LL}) {
    if (spacing * static_cast<double>(stride) >= room) break;
    stride = next;
  }
  while (spacing * static_cast<double>(stride) < room && stride < (1LL << 50)) stride *= 10;
  if (stride == 1) return ticks;
  std::erase_if(ticks, [&](double tick) { return std::llround(tick / scale.step) % stride != 0; });
  return ticks;
}

void drawAxes(std::string& out, const Frame& frame) {
  const std::string left = coordinate(frame.left()), right = coordinate(frame.right());
  const std::string top = coordinate(frame.top()), bottom = coordinate(frame.bottom());
  std::vector<double> voltageTicks = frame.voltage.ticks(), currentTicks = frame.current.ticks();
  if (frame.layout.below) {
    double widest = 0.0;
    for (double tick : voltageTicks) widest = std::max(widest, textWidth(frame.voltage.label(tick), 12));
    voltageTicks = ticksApart(frame.voltage, frame.layout.plotWidth, widest + TICK_LABEL_GAP);
    currentTicks = ticksApart(frame.current, frame.layout.plotHeight, 12 + TICK_LABEL_GAP);
  }

  out += "<g id=\"grid\" stroke=\"#d9d9d9\" stroke-width=\"1\">\n";
  for (double tick : voltageTicks) {
    const std::string x = coordinate(frame.x(tick));
    out += "<line x1=\"" + x + "\" y1=\"" + top + "\" x2=\"" + x + "\" y2=\"" + bottom + "\"/>\n";
  }
  for (double tick : currentTicks) {
    const std::string y = coordinate(frame.y(tick));
    out += "<line x1=\"" + left + "\" y1=\"" + y + "\" x2=\"" + right + "\" y2=\"" + y + "\"/>\n";
  }
  out += "</g>\n";

  out += "<g id=\"axes\" stroke=\"#000000\" stroke-width=\"1\">\n";
  out += "<rect x=\"" + left + "\" y=\"" + top + "\" width=\"" + std::to_string(frame.layout.plotWidth) +
         "\" height=\"" + std::to_string(frame.layout.plotHeight) + "\" fill=\"none\"/>\n";
  for (double tick : voltageTicks) {
    const std::string x = coordinate(frame.x(tick));
    out += "<line x1=\"" + x + "\" y1=\"" + bottom + "\" x2=\"" + x + "\" y2=\"" +
           coordinate(frame.bottom() + TICK_LENGTH) + "\"/>\n";
  }
  for (double tick : currentTicks) {
    const std::string y = coordinate(frame.y(tick));
    out += "<line x1=\"" + coordinate(frame.left() - TICK_LENGTH) + "\" y1=\"" + y + "\" x2=\"" + left +
           "\" y2=\"" + y + "\"/>\n";
  }
  out += "</g>\n";

  // Each tick label stands at its tick's coordinate (the current labels are
  // shifted by dy to centre on it), so the picture maps back to values.
  out += "<g id=\"voltage-ticks\" font-size=\"12\" text-anchor=\"middle\">\n";
  for (double tick : voltageTicks) {
    out += "<text x=\"" + coordinate(frame.x(tick)) + "\" y=\"" + coordinate(frame.bottom() + 20) + "\">" +
           frame.voltage.label(tick) + "</text>\n";
  }
  out += "</g>\n";
  out += "<g id=\"current-ticks\" font-size=\"12\" text-anchor=\"end\">\n";
  for (double tick : currentTicks) {
    out += "<text x=\"" + coordinate(frame.left() - 8) + "\" y=\"" + coordinate(frame.y(tick)) + "\" dy=\"4\">" +
           frame.current.label(tick) + "</text>\n";
  }
  out += "</g>\n";

  // Below the plot the legend comes closer under the V_CE title.
  const int titleDrop = frame.layout.below ? 42 : 48;
  out += textElement("id=\"voltage-title\" x=\"" + coordinate(frame.left() + frame.layout.plotWidth / 2.0) +
                         "\" y=\"" + coordinate(frame.bottom() + titleDrop) + "\" text-anchor=\"middle\"",
                     "V_{CE} (V)", 14) +
         "\n";
  const std::string titleX = coordinate(frame.layout.currentTitleX);
  const std::string titleY = coordinate(frame.top() + frame.layout.plotHeight / 2.0);
  out += textElement("id=\"current-title\" x=\"" + titleX + "\" y=\"" + titleY +
                         "\" text-anchor=\"middle\" transform=\"rotate(-90 " + titleX + " " + titleY + ")\"",
                     "I_{C} (mA)", 14) +
         "\n";
}

// How each curve is drawn and where its line stands at the right edge.
struct CurveLook {
  std::string colour;
  std::string_view dash;
  bool hasPoint = false;  // any point at all, in view or not
  double endCurrent = 0.0;  // at the right edge of the view, or at the curve's last point before it
  // The highest current up to the right edge: where a curve stands even
  // when its line ends early (its later fields were too wide, or NaN).
  double highestCurrent = 0.0;
};

std::string strokeOf(const CurveLook& look) {
  std::string text = "stroke=\"" + look.colour + "\"";
  if (!look.dash.empty()) text += " stroke-dasharray=\"" + std::string(look.dash) + "\"";
  return text;
}

std::vector<CurveLook> lookAtCurves(const CurveLines& reducer, const Frame& frame, bool onScale) {
  const std::size_t count = reducer.curveCount();
  std::vector<CurveLook> looks(count);
  for (std::size_t curve = 0; curve < count; ++curve) {
    CurveLook& look = looks[curve];
    if (onScale) {
      look.colour = scaleColour(curve, count);
    } else {
      const CurveStyle style = curveStyle(curve);
      look.colour = style.colour;
      look.dash = style.dash;
    }
    const std::vector<CurvePoint> points = reducer.points(curve);
    const std::optional<CurvePoint> beyond = reducer.firstBeyond(curve);
    look.hasPoint = !points.empty() || beyond;
    if (points.empty()) {
      look.endCurrent = beyond ? beyond->current : 0.0;
    } else if (beyond && beyond->voltage > points.back().voltage && points.back().voltage < frame.voltage.high) {
      const CurvePoint& a = points.back();
      const double t = (frame.voltage.high - a.voltage) / (beyond->voltage - a.voltage);
      look.endCurrent = a.current + std::clamp(t, 0.0, 1.0) * (beyond->current - a.current);
    } else {
      look.endCurrent = points.back().current;
    }
    look.highestCurrent = look.endCurrent;
    for (const CurvePoint& point : points) look.highestCurrent = std::max(look.highestCurrent, point.current);
  }
  return looks;
}

// Returns the number of curves with a line in view.
std::size_t drawCurves(Document& doc, const Frame& frame, const CurveLines& reducer,
                       std::span<const CurveName> names, const std::vector<CurveLook>& looks, bool onScale) {
  std::size_t shown = 0;
  doc.text += "<g id=\"curves\" fill=\"none\" stroke-width=\"" + std::string(onScale ? "1.25" : "2") +
              "\" stroke-linejoin=\"round\" stroke-linecap=\"round\">\n";
  for (std::size_t curve = 0; curve < reducer.curveCount(); ++curve) {
    const std::vector<CurvePoint> line = reducer.line(curve);
    const std::vector<CurvePoint> points =
        keepColumnExtremes(line, [&frame](double voltage) { return frame.column(voltage); });
    const std::string d = pathData(points, frame);
    if (d.empty()) continue;
    ++shown;
    doc.text += "<path id=\"curve-" + std::to_string(curve + 1) + "\" class=\"curve\" " + strokeOf(looks[curve]) +
                " d=\"" + d + "\">" + hoverTitle(curveWords(names[curve])) + "</path>\n";
    doc.flushIfFull();
  }
  doc.text += "</g>\n";
  return shown;
}

// The curves in the order their lines stand, the highest first: by their
// highest current, then by where they end at the right edge, then the later
// curve first; curves without a point last.
std::vector<std::size_t> standingOrder(const std::vector<CurveLook>& looks) {
  std::vector<std::size_t> order(looks.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&looks](std::size_t a, std::size_t b) {
    if (looks[a].hasPoint != looks[b].hasPoint) return looks[a].hasPoint;
    if (looks[a].highestCurrent != looks[b].highestCurrent) return looks[a].highestCurrent > looks[b].highestCurrent;
    if (looks[a].endCurrent != looks[b].endCurrent) return looks[a].endCurrent > looks[b].endCurrent;
    return a > b;
  });
  return order;
}

// A font-size attribute for a label too wide at its group's size, else
// nothing.
std::string fontSizeToFit(std::string_view label, double fontSize, double width) {
  const double size = fittingFontSize(label, fontSize, width, SMALLEST_FONT);
  return size == fontSize ? std::string() : " font-size=\"" + formatSignificant(size, 6) + "\"";
}

struct CurveEnd {
  double y;
  std::size_t curve;
};

// From the top down each label keeps its distance from the one above, and
// the lowest curve's label takes the place of the last one when they would
// touch.
std::vector<CurveEnd> endsApart(const std::vector<CurveEnd>& ends) {
  std::vector<CurveEnd> shown;
  for (const CurveEnd& end : ends) {
    if (shown.empty() || end.y - shown.back().y >= END_LABEL_GAP) shown.push_back(end);
  }
  if (shown.size() > 1 && shown.back().curve != ends.back().curve) shown.back() = ends.back();
  return shown;
}

// The next step of 1, 2 or 5 times a power of ten above `step`.
double nextRoundStep(double step) {
  const double magnitude = powerOfTen(std::floor(std::log10(step)));
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (factor * magnitude > step * (1.0 + 1e-9)) return factor * magnitude;
  }
  return 10.0 * magnitude;
}

// The labels at round base currents: the curves whose base current is a
// whole number of the finest round step (1, 2 or 5 times a power of ten
// microamperes) at which their labels stand apart, with the highest and
// the lowest curve always among them (a round one too near either gives
// way). Empty when the base currents are not all known or no round step
// labels any curve in between.
std::vector<CurveEnd> endsAtRoundCurrents(const std::vector<CurveEnd>& ends, std::span<const CurveName> names) {
  if (ends.size() < 3) return {};
  double finest = INFINITY, lowest = INFINITY, highest = -INFINITY;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const double value = names[i].microamperes;
    if (!std::isfinite(value)) return {};
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
    if (i > 0 && value != names[i - 1].microamperes) finest = std::min(finest, std::fabs(value - names[i - 1].microamperes));
  }
  if (!std::isfinite(finest) || !(finest > 0.0)) return {};
  const CurveEnd top = ends.front(), bottom = ends.back();
  const auto round = [&names](std::size_t curve, double step) {
    const double multiple = names[curve].microamperes / step;
    return std::fabs(multiple - std::round(multiple)) <= 1e-6;
  };
  const double widest = std::max(std::fabs(lowest), std::fabs(highest));
  for (double step = nextRoundStep(finest / (1.0 + 1e-6)); step <= widest; step = nextRoundStep(step)) {
    std::vector<CurveEnd> chosen{top};
    bool apart = true;
    double lastRound = -INFINITY;
    for (std::size_t i = 1; i + 1 < ends.size() && apart; ++i) {
      const CurveEnd& end = ends[i];
      if (!round(end.curve, step)) continue;
      apart = end.y - lastRound >= END_LABEL_GAP;
      lastRound = end.y;
      if (end.y - top.y >= END_LABEL_GAP && bottom.y - end.y >= END_LABEL_GAP) chosen.push_back(end);
    }
    if (!apart) continue;
    if (chosen.size() == 1) return {};
    chosen.push_back(bottom);
    return chosen;
  }
  return {};
}

// The curves the legend names, with their labels, in the order it lists
// them; beside the plot `y` is where each stands. Of up to LEGEND_ROWS
// curves every one, in the order the lines stand; of more, as many as stand
// apart at the curves' right ends, at round base currents where these are
// known, at their ends.
struct LegendEntry {
  std::size_t curve;
  std::string label;
  double y;
};

std::vector<LegendEntry> legendEntries(const Frame& frame, std::span<const CurveName> names,
                                       const std::vector<CurveLook>& looks, bool onScale) {
  std::vector<LegendEntry> entries;
  if (!onScale) {
    const std::vector<std::size_t> order = standingOrder(looks);
    for (std::size_t row = 0; row < order.size(); ++row) {
      const std::size_t curve = order[row];
      const double y = frame.top() + LEGEND_HEADING + static_cast<double>(row) * LEGEND_ROW + LEGEND_ROW / 2.0;
      entries.push_back({curve, names[curve].label + (looks[curve].hasPoint ? "" : " (no point)"), y});
    }
    return entries;
  }
  std::vector<CurveEnd> ends;
  for (std::size_t curve = 0; curve < looks.size(); ++curve) {
    if (!looks[curve].hasPoint) continue;
    const double current = std::clamp(looks[curve].endCurrent, frame.current.low, frame.current.high);
    ends.push_back({frame.y(current), curve});
  }
  std::stable_sort(ends.begin(), ends.end(), [](const CurveEnd& a, const CurveEnd& b) {
    return a.y != b.y ? a.y < b.y : a.curve > b.curve;
  });
  std::vector<CurveEnd> shown = endsAtRoundCurrents(ends, names);
  if (shown.empty()) shown = endsApart(ends);
  for (const CurveEnd& end : shown) entries.push_back({end.curve, names[end.curve].label, end.y});
  return entries;
}

// How an entry is drawn: each curve its own colour and dash in a wide
// swatch, or, of curves coloured along the scale, a short swatch and the
// label in the curve's colour.
struct EntryStyle {
  double font;
  double swatch;
  std::string_view strokeWidth;
  double labelOffset;
  bool colouredLabel;
  int rowBelow;  // from one row to the next below the plot
};
constexpr EntryStyle LEGEND_ENTRY{LEGEND_FONT, 26, "3", 32, false, BELOW_LEGEND_ROW};
constexpr EntryStyle END_LABEL_ENTRY{END_LABEL_FONT, 10, "2", 14, true, BELOW_END_LABEL_ROW};

// The swatch at x and the label after it, centred on y; the label is drawn
// smaller where it would be wider than `room`.
void drawEntry(std::string& out, const EntryStyle& style, const LegendEntry& entry, double x, double y, double room,
               const std::vector<CurveLook>& looks) {
  const std::string at = coordinate(y);
  out += "<line x1=\"" + coordinate(x) + "\" y1=\"" + at + "\" x2=\"" + coordinate(x + style.swatch) + "\" y2=\"" +
         at + "\" stroke-width=\"" + std::string(style.strokeWidth) + "\" " + strokeOf(looks[entry.curve]) + "/>\n";
  out += "<text class=\"label\" x=\"" + coordinate(x + style.labelOffset) + "\" y=\"" + coordinate(y + 4) + "\"" +
         fontSizeToFit(entry.label, style.font, room) +
         (style.colouredLabel ? " fill=\"" + scaleColour(entry.curve, looks.size(), false) + "\"" : std::string()) +
         ">" + xmlText(entry.label) + "</text>\n";
}

std::string legendHeading(double x, double y) {
  return textElement("x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" font-weight=\"bold\"", "I_{B}", 13) +
         "\n";
}

// Beside the plot: the legend's rows from the top, or the labels at the
// curves' ends.
void drawLegendBeside(Document& doc, const Frame& frame, const std::vector<LegendEntry>& entries,
                      const std::vector<CurveLook>& looks, bool onScale) {
  const EntryStyle& style = onScale ? END_LABEL_ENTRY : LEGEND_ENTRY;
  const double x = onScale ? frame.right() + 6 : frame.right() + LEGEND_GAP;
  doc.text += "<g id=\"legend\" font-size=\"" + formatSignificant(style.font, 6) + "\">\n";
  doc.text += legendHeading(x, onScale ? frame.top() - 8 : frame.top() + 12);
  for (const LegendEntry& entry : entries) {
    drawEntry(doc.text, style, entry, x, entry.y, frame.layout.pictureWidth - MARGIN - (x + style.labelOffset), looks);
  }
  doc.text += "</g>\n";
}

// Below the plot: the entries in columns as wide as the widest entry, as
// many as the picture's width holds, each filled from the top down in the
// order the curves stand; the heading at the left of the first row. Returns
// the legend's markup; `bottom` becomes the foot of its last row.
std::string legendBelow(const Frame& frame, const std::vector<LegendEntry>& entries,
                        const std::vector<CurveLook>& looks, bool onScale, double& bottom) {
  const EntryStyle& style = onScale ? END_LABEL_ENTRY : LEGEND_ENTRY;
  const double left = frame.left();
  const double room = frame.layout.pictureWidth - MARGIN - left;
  double widest = 0.0;
  for (const LegendEntry& entry : entries) widest = std::max(widest, textWidth(entry.label, style.font));
  const double column = style.labelOffset + widest + BELOW_COLUMN_GAP;
  const std::size_t fit = static_cast<std::size_t>(std::max(1.0, std::floor((room + BELOW_COLUMN_GAP) / column)));
  const std::size_t columns = std::max<std::size_t>(1, std::min(fit, entries.size()));
  const std::size_t rows = (entries.size() + columns - 1) / columns;
  const double first = frame.bottom() + BELOW_LEGEND_TOP;
  std::string out = "<g id=\"legend\" font-size=\"" + formatSignificant(style.font, 6) + "\">\n";
  out += legendHeading(MARGIN + 4, first + 4);
  const double labelRoom = columns == 1 ? room - style.labelOffset : column - BELOW_COLUMN_GAP - style.labelOffset;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const double x = left + static_cast<double>(k / rows) * column;
    const double y = first + static_cast<double>(k % rows) * style.rowBelow;
    drawEntry(out, style, entries[k], x, y, labelRoom, looks);
  }
  out += "</g>\n";
  bottom = first + (static_cast<double>(std::max<std::size_t>(rows, 1)) - 0.5) * style.rowBelow;
  return out;
}

void drawKnees(Document& doc, const Frame& frame, std::span<const CurvePoint> knees,
               std::span<const CurveName> names) {
  std::vector<CurvePoint> line;
  for (const CurvePoint& knee : knees) {
    if (!std::isnan(knee.voltage)) line.push_back(knee);
  }
  std::stable_sort(line.begin(), line.end(),
                   [](const CurvePoint& a, const CurvePoint& b) { return a.voltage < b.voltage; });
  doc.text += "<g id=\"knees\">\n";
  const std::string d = pathData(line, frame);
  if (!d.empty()) {
    doc.text += "<path fill=\"none\" stroke=\"" + std::string(KNEE_LINE_COLOUR) +
                "\" stroke-width=\"1\" stroke-dasharray=\"4,3\" d=\"" + d + "\">" +
                hoverTitle("the knees: where the curves leave saturation") + "</path>\n";
  }
  for (std::size_t curve = 0; curve < knees.size(); ++curve) {
    const CurvePoint& knee = knees[curve];
    if (std::isnan(knee.voltage) || !frame.inside(knee)) continue;
    doc.text += "<circle class=\"knee\" cx=\"" + coordinate(frame.x(knee.voltage)) + "\" cy=\"" +
                coordinate(frame.y(knee.current)) + "\" r=\"2.5\" fill=\"" + std::string(MARK_COLOUR) + "\">" +
                hoverTitle("knee of " + curveWords(names[curve]) + ": " + hoverPoint(knee)) + "</circle>\n";
    doc.flushIfFull();
  }
  doc.text += "</g>\n";
}

std::string loadLineWords(const LoadLine& line) {
  return "VCC " + formatWithPrefix(line.supplyVolts, "V") + ", RC " + formatWithPrefix(line.collectorOhms, OHM);
}

// Each operating point in view told by its values beside it, once for
// curves that meet the line at one point (in saturation), the points most
// curves share first: at the first of its four corners, from the upper
// right, where the label stays inside the plot and covers neither another
// label nor a mark; left out where none does.
void drawOperatingPointLabels(Document& doc, const Frame& frame, std::span<const OperatingPoint> operatingPoints) {
  struct Box {
    double left, top, right, bottom;
    bool meets(const Box& other) const {
      return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
  };
  const auto inside = [&frame](const Box& box) {
    return box.left >= frame.left() && box.right <= frame.right() && box.top >= frame.top() &&
           box.bottom <= frame.bottom();
  };
  std::vector<Box> taken;
  for (const OperatingPoint& op : operatingPoints) {
    if (!frame.inside(op.point)) continue;
    const double x = frame.x(op.point.voltage), y = frame.y(op.point.current);
    taken.push_back({x - POINT_MARK_REACH, y - POINT_MARK_REACH, x + POINT_MARK_REACH, y + POINT_MARK_REACH});
  }
  // Each distinct point once, those most curves share first.
  struct Told {
    std::string label;
    CurvePoint point;
    std::size_t curves;
  };
  std::vector<Told> told;
  for (const OperatingPoint& op : operatingPoints) {
    if (!frame.inside(op.point)) continue;
    std::string label = formatSignificant(op.point.voltage, 3) + " V, " + formatSignificant(op.point.current, 3) + " mA";
    const auto same = std::find_if(told.begin(), told.end(), [&label](const Told& t) { return t.label == label; });
    if (same != told.end()) {
      ++same->curves;
    } else {
      told.push_back({std::move(label), op.point, 1});
    }
  }
  std::stable_sort(told.begin(), told.end(), [](const Told& a, const Told& b) { return a.curves > b.curves; });
  doc.text += "<g id=\"operating-point-labels\" font-size=\"" + formatSignificant(POINT_LABEL_FONT, 6) + "\">\n";
  for (const Told& one : told) {
    const std::string& label = one.label;
    const double x = frame.x(one.point.voltage), y = frame.y(one.point.current);
    const double width = textWidth(label, POINT_LABEL_FONT), height = POINT_LABEL_FONT;
    for (const auto& [right, above] : {std::pair{true, true}, {false, true}, {true, false}, {false, false}}) {
      const double left = right ? x + POINT_LABEL_OFFSET : x - POINT_LABEL_OFFSET - width;
      const double baseline = above ? y - POINT_LABEL_OFFSET : y + POINT_LABEL_OFFSET + height;
      const Box box{left, baseline - height, left + width, baseline};
      if (!inside(box) || std::any_of(taken.begin(), taken.end(), [&box](const Box& b) { return box.meets(b); })) {
        continue;
      }
      taken.push_back(box);
      doc.text += "<text class=\"operating-point-label\" x=\"" + coordinate(left) + "\" y=\"" + coordinate(baseline) +
                  "\">" + xmlText(label) + "</text>\n";
      doc.flushIfFull();
      break;
    }
  }
  doc.text += "</g>\n";
}

void drawLoadLine(Document& doc, const Frame& frame, const LoadLine& line,
                  std::span<const OperatingPoint> operatingPoints, std::span<const CurveName> names,
                  const std::vector<CurveLook>& looks) {
  const CurvePoint ends[] = {{0.0, line.milliamperesAt(0.0)}, {line.supplyVolts, 0.0}};
  const std::string d = pathData(ends, frame);
  if (!d.empty()) {
    doc.text += "<path id=\"load-line\" fill=\"none\" stroke=\"" + std::string(MARK_COLOUR) +
                "\" stroke-width=\"1.5\" stroke-dasharray=\"7,4\" d=\"" + d + "\">" +
                hoverTitle("load line: " + loadLineWords(line)) + "</path>\n";
  }
  doc.text += "<g id=\"operating-points\" fill=\"#ffffff\" stroke-width=\"2\">\n";
  for (const OperatingPoint& op : operatingPoints) {
    if (!frame.inside(op.point)) continue;
    doc.text += "<circle class=\"operating-point\" cx=\"" + coordinate(frame.x(op.point.voltage)) + "\" cy=\"" +
                coordinate(frame.y(op.point.current)) + "\" r=\"4.5\" stroke=\"" + looks[op.curve].colour + "\">" +
                hoverTitle("operating point of " + curveWords(names[op.curve]) + ": " + hoverPoint(op.point)) +
                "</circle>\n";
    doc.flushIfFull();
  }
  doc.text += "</g>\n";
  drawOperatingPointLabels(doc, frame, operatingPoints);
}

// The keys of the load line and of the knees: a swatch at x, the word at
// x + 32, on the baseline y.
std::string loadLineKey(double x, double y) {
  return "<line x1=\"" + coordinate(x) + "\" y1=\"" + coordinate(y - 4) + "\" x2=\"" + coordinate(x + 26) +
         "\" y2=\"" + coordinate(y - 4) + "\" stroke=\"" + std::string(MARK_COLOUR) +
         "\" stroke-width=\"1.5\" stroke-dasharray=\"7,4\"/>\n<text x=\"" + coordinate(x + 32) + "\" y=\"" +
         coordinate(y) + "\">load line</text>\n";
}

std::string kneesKey(double x, double y) {
  return "<circle cx=\"" + coordinate(x + 13) + "\" cy=\"" + coordinate(y - 4) + "\" r=\"2.5\" fill=\"" +
         std::string(MARK_COLOUR) + "\"/>\n<text x=\"" + coordinate(x + 32) + "\" y=\"" + coordinate(y) +
         "\">knees</text>\n";
}

// The load line's values at x on the baseline y, on two lines (the second
// `rowHeight` lower) where one would be wider than `width`, each line
// smaller where it is still too wide. `lines` becomes 1 or 2.
std::string loadLineCaption(const LoadLine& line, double x, double y, double width, int rowHeight, int& lines) {
  // A line of the caption in its markup, smaller where it is too wide.
  const auto fitted = [](const std::string& text, double room) {
    const double size = fittingFontSize(text, CAPTION_FONT, room, SMALLEST_FONT);
    if (size == CAPTION_FONT) return richText(text, size);
    return "<tspan font-size=\"" + formatSignificant(size, 6) + "\">" + richText(text, size) + "</tspan>";
  };
  const std::string supply = "V_{CC} = " + formatWithPrefix(line.supplyVolts, "V") + ", ";
  const std::string resistor = "R_{C} = " + formatWithPrefix(line.collectorOhms, OHM);
  const bool oneLine = textWidth(supply + resistor, CAPTION_FONT) <= width;
  lines = oneLine ? 1 : 2;
  std::string caption = "<text xml:space=\"preserve\" id=\"load-line-caption\" x=\"" + coordinate(x) + "\" y=\"" +
                        coordinate(y) + "\">";
  if (oneLine) {
    caption += richText(supply + resistor, CAPTION_FONT);
  } else {
    caption += fitted(supply, width) + "<tspan x=\"" + coordinate(x) + "\" dy=\"" + std::to_string(rowHeight) + "\">" +
               fitted(resistor, width) + "</tspan>";
  }
  return caption + "</text>\n";
}

std::string captionsGroup() { return "<g id=\"captions\" font-size=\"" + formatSignificant(CAPTION_FONT, 6) + "\">\n"; }

// The keys of the load line and the knees, below the legend beside the plot.
void drawCaptionsBeside(Document& doc, const PictureContent& content, const Frame& frame, bool endLabels) {
  const int top = frame.bottom() + (endLabels ? END_LABEL_CAPTION_TOP : CAPTION_TOP);
  const int rowHeight = endLabels ? END_LABEL_CAPTION_ROW : CAPTION_ROW;
  if (!content.loadLine && content.knees.empty()) return;
  const double left = frame.right() + LEGEND_GAP;
  doc.text += captionsGroup();
  int row = 0;
  const auto y = [&row, top, rowHeight] { return static_cast<double>(top + row * rowHeight); };
  if (content.loadLine) {
    doc.text += loadLineKey(left, y());
    ++row;
    int lines = 1;
    doc.text += loadLineCaption(*content.loadLine, left, y(), frame.layout.pictureWidth - MARGIN - left, rowHeight,
                                lines);
    row += lines;
  }
  if (!content.knees.empty()) doc.text += kneesKey(left, y());
  doc.text += "</g>\n";
}

// Below the legend, in line with it: the load line's key with its values
// after it, or under it where they do not fit; the knees' key on a row of
// its own. Returns the markup; `bottom` becomes the foot of the last row.
std::string captionsBelow(const PictureContent& content, const Frame& frame, double& bottom) {
  if (!content.loadLine && content.knees.empty()) return {};
  const double left = frame.left(), right = frame.layout.pictureWidth - MARGIN;
  double y = bottom + BELOW_CAPTION_ROW + 2;
  std::string out = captionsGroup();
  if (content.loadLine) {
    out += loadLineKey(left, y);
    const double after = left + 32 + textWidth("load line", CAPTION_FONT) + 8;
    int lines = 1;
    std::string caption = loadLineCaption(*content.loadLine, after, y, right - after, BELOW_CAPTION_ROW, lines);
    if (lines > 1) {
      y += BELOW_CAPTION_ROW;
      caption = loadLineCaption(*content.loadLine, left + 32, y, right - (left + 32), BELOW_CAPTION_ROW, lines);
    }
    out += caption;
    y += lines * BELOW_CAPTION_ROW;
  }
  if (!content.knees.empty()) {
    out += kneesKey(left, y);
    y += BELOW_CAPTION_ROW;
  }
  bottom = y - BELOW_CAPTION_ROW + 4;
  return out + "</g>\n";
}

std::string parameterLine(const TransistorParameters& p) {
  return std::string(BETA) + " = " + formatSignificant(p.beta, 6) + ", R_{sat} = " +
         formatWithPrefix(p.Saturation_Resistance, OHM) + ", V_{A} = " + formatWithPrefix(p.Early_Voltage, "V") +
         ", I_{C0} = " + formatWithPrefix(p.IC0, "A");
}

// The label in lines that fit `width` at the font size, broken after a
// separator; a piece too wide for a line stands on one of its own.
std::vector<std::string> wrapped(std::string_view label, std::string_view separator, double size, double width) {
  const auto trimmed = [](std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
  };
  std::vector<std::string> lines;
  std::string line;
  while (!label.empty()) {
    const std::size_t at = label.find(separator);
    const std::string_view piece = label.substr(0, at == std::string_view::npos ? label.size() : at + separator.size());
    label.remove_prefix(piece.size());
    if (!line.empty() && textWidth(trimmed(line + std::string(piece)), size) > width) {
      lines.push_back(trimmed(line));
      line.clear();
    }
    line += piece;
  }
  if (!line.empty()) lines.push_back(trimmed(line));
  return lines;
}

// Lines centred on `centre`, the first on the baseline and each further
// one HEADING_LEADING below, all smaller where one is wider than `width`.
std::string centredLines(const std::string& attributes, double centre, double baseline,
                         const std::vector<std::string>& lines, double size, double width, std::string_view more = "") {
  double fitted = size;
  for (const std::string& line : lines) fitted = std::min(fitted, fittingFontSize(line, size, width, SMALLEST_FONT));
  std::string out = "<text xml:space=\"preserve\" " + attributes + " x=\"" + coordinate(centre) + "\" y=\"" +
                    coordinate(baseline) + "\" text-anchor=\"middle\"" + std::string(more) + " font-size=\"" +
                    formatSignificant(fitted, 6) + "\">";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string text = richText(lines[i], fitted);
    if (i == 0) {
      out += text;
    } else {
      out += "<tspan x=\"" + coordinate(centre) + "\" y=\"" + coordinate(baseline + i * HEADING_LEADING) + "\">" +
             text + "</tspan>";
    }
  }
  return out + "</text>\n";
}

struct Heading {
  std::string markup;
  double last = 0.0;  // the baseline of its last line
};

// The title, the parameters and the note over a wide plot: each on one
// line, smaller where it is too wide.
void drawHeadingBeside(Document& doc, const PictureContent& content, const PictureLayout& layout) {
  // A table's name too long for the line keeps its end, where the file's own name is.
  const double lineWidth = layout.pictureWidth - 2 * MARGIN;
  const double nameWidth = lineWidth - textWidth(TITLE_WORDS, layout.titleFont);
  doc.text += "<text id=\"title\" x=\"" + coordinate(layout.pictureWidth / 2.0) + "\" y=\"" +
              coordinate(TITLE_BASELINE) + "\" font-size=\"" + formatSignificant(layout.titleFont, 6) +
              "\" text-anchor=\"middle\">" +
              xmlText(std::string(TITLE_WORDS) + cutToFit(content.tableName, layout.titleFont, nameWidth)) +
              "</text>\n";
  if (content.parameters) {
    doc.text += centredLines("id=\"parameters\"", layout.pictureWidth / 2.0, SUBTITLE_BASELINE,
                             {parameterLine(*content.parameters)}, layout.subtitleFont, lineWidth);
  }
  // Over the plot, clear of the heading of the labels at the curves' ends.
  if (!content.note.empty()) {
    doc.text += centredLines("id=\"resolution-note\"", layout.plotLeft + layout.plotWidth / 2.0, NOTE_BASELINE,
                             {std::string(content.note)}, NOTE_FONT, layout.plotWidth, " fill=\"#5f5f5f\"");
  }
}

// The heading over a narrow plot: the table's name on a line of its own
// where the title is too wide for one, the parameters broken between them
// and the note between words, as many lines as they need.
Heading stackedHeading(const PictureContent& content, const PictureLayout& layout) {
  Heading heading;
  const double lineWidth = layout.pictureWidth - 2 * MARGIN;
  const double centre = layout.pictureWidth / 2.0;
  const double font = layout.titleFont;
  const std::string name(content.tableName);
  heading.last = TITLE_BASELINE;
  heading.markup = "<text id=\"title\" x=\"" + coordinate(centre) + "\" y=\"" + coordinate(TITLE_BASELINE) +
                   "\" font-size=\"" + formatSignificant(font, 6) + "\" text-anchor=\"middle\">" +
                   xmlText(std::string(TITLE_WORDS));
  if (cutToFit(name, font, lineWidth - textWidth(TITLE_WORDS, font)) == name) {
    heading.markup += xmlText(name);
  } else {
    heading.last += font + 3;
    heading.markup += "<tspan x=\"" + coordinate(centre) + "\" y=\"" + coordinate(heading.last) + "\">" +
                      xmlText(cutToFit(name, font, lineWidth)) + "</tspan>";
  }
  heading.markup += "</text>\n";
  const auto add = [&](std::string_view id, const std::vector<std::string>& lines, double size, double gap,
                       std::string_view more) {
    heading.markup += centredLines("id=\"" + std::string(id) + "\"", centre, heading.last + gap, lines, size,
                                   lineWidth, more);
    heading.last += gap + static_cast<double>(lines.size() - 1) * HEADING_LEADING;
  };
  if (content.parameters) {
    add("parameters", wrapped(parameterLine(*content.parameters), ", ", layout.subtitleFont, lineWidth),
        layout.subtitleFont, 18, "");
  }
  if (!content.note.empty()) {
    add("resolution-note", wrapped(content.note, " ", NOTE_FONT, lineWidth), NOTE_FONT, HEADING_LEADING,
        " fill=\"#5f5f5f\"");
  }
  return heading;
}

}  // namespace

PictureAxes chooseAxes(const CurveReducer& reducer, std::optional<double> voltageLimit,
                       std::optional<double> currentLimit) {
  return chooseAxes(reducer.voltages(), reducer.currents(), voltageLimit, currentLimit);
}

PictureAxes chooseAxes(const ValueRange& v, const ValueRange& i, std::optional<double> voltageLimit,
                       std::optional<double> currentLimit) {
  // No point below a limit: the axis starts at 0.
  const auto lowest = [](const ValueRange& range) { return range.empty() ? 0.0 : range.low; };
  return {voltageLimit ? chooseAxisScaleTo(lowest(v), *voltageLimit) : chooseAxisScale(v.low, v.high),
          currentLimit ? chooseAxisScaleTo(lowest(i), *currentLimit) : chooseAxisScale(i.low, i.high)};
}

void drawPicture(const PictureContent& content, const CurveLines& reducer, SvgSink& sink) {
  const PictureLayout& layout = content.layout;
  const Heading heading = layout.below ? stackedHeading(content, layout) : Heading{};
  PictureLayout placed = layout;
  if (layout.below) {
    placed.plotTop = std::max(layout.plotTop, static_cast<int>(std::ceil(heading.last)) + 14);
    // The plot gives way to long current labels, which would run into the I_C title.
    double widest = 0.0;
    for (double tick : content.axes.current.ticks()) {
      widest = std::max(widest, textWidth(content.axes.current.label(tick), 12));
    }
    const int left = std::max(layout.plotLeft, layout.currentTitleX + 14 + static_cast<int>(std::ceil(widest)));
    placed.plotWidth -= left - layout.plotLeft;
    placed.plotLeft = left;
  }
  const Frame frame{content.axes.voltage, content.axes.current, placed};
  const bool onScale = reducer.curveCount() > LEGEND_ROWS;
  const std::vector<CurveLook> looks = lookAtCurves(reducer, frame, onScale);
  // Below the plot the legend names the curves it would name beside the
  // wide one: its labels need not stand apart at the curves' ends.
  const Frame wideFrame{content.axes.voltage, content.axes.current, WIDE_LAYOUT};
  const std::vector<LegendEntry> entries =
      legendEntries(layout.below ? wideFrame : frame, content.names, looks, onScale);
  // Below the plot the picture is as tall as what it holds.
  std::string legend, captions;
  int pictureHeight = layout.pictureHeight;
  if (layout.below) {
    double bottom = 0.0;
    legend = legendBelow(frame, entries, looks, onScale, bottom);
    captions = captionsBelow(content, frame, bottom);
    pictureHeight = std::max(pictureHeight, static_cast<int>(std::ceil(bottom)) + MARGIN);
  }
  const std::string title = xmlText(std::string(TITLE_WORDS) + std::string(content.tableName));
  const std::string width = std::to_string(layout.pictureWidth), height = std::to_string(pictureHeight);

  Document doc(sink);
  doc.text += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
  doc.text += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + width + "\" height=\"" + height +
              "\" viewBox=\"0 0 " + width + " " + height + "\" font-family=\"" + std::string(FONT) + "\">\n";
  doc.text += "<title>" + title + "</title>\n";
  // A white ground, so the picture reads the same on a dark page.
  doc.text += "<rect x=\"0\" y=\"0\" width=\"" + width + "\" height=\"" + height + "\" fill=\"#ffffff\"/>\n";
  if (layout.below) {
    doc.text += heading.markup;
  } else {
    drawHeadingBeside(doc, content, layout);
  }
  drawAxes(doc.text, frame);
  const std::size_t shown = drawCurves(doc, frame, reducer, content.names, looks, onScale);
  if (!content.knees.empty()) drawKnees(doc, frame, content.knees, content.names);
  if (content.loadLine) drawLoadLine(doc, frame, *content.loadLine, content.operatingPoints, content.names, looks);
  if (shown == 0) {
    const bool anyPoint = std::any_of(looks.begin(), looks.end(), [](const CurveLook& look) { return look.hasPoint; });
    doc.text += "<text x=\"" + coordinate(frame.left() + layout.plotWidth / 2.0) + "\" y=\"" +
                coordinate(frame.top() + layout.plotHeight / 2.0) +
                "\" font-size=\"16\" text-anchor=\"middle\" fill=\"#5f5f5f\">" +
                (anyPoint ? "no point in this view" : "no point to draw") + "</text>\n";
  }
  if (layout.below) {
    doc.text += legend + captions;
  } else {
    drawLegendBeside(doc, frame, entries, looks, onScale);
    drawCaptionsBeside(doc, content, frame, onScale);
  }
  doc.text += "</svg>\n";
  doc.finish();
}

}  // namespace plot
