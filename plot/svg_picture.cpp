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
constexpr double TITLE_FONT = 18.0;
constexpr int LEGEND_GAP = 28;      // between the plot area and the legend
constexpr int LEGEND_LEFT = PLOT_LEFT + PLOT_WIDTH + LEGEND_GAP;
constexpr int LEGEND_ROW = 18;
constexpr int LEGEND_HEADING = 24;  // the "I_B" heading above the entries
constexpr int END_LABEL_LEFT = PLOT_LEFT + PLOT_WIDTH + 6;
constexpr double END_LABEL_GAP = 13.0;  // between the baselines of labels at the curves' ends
constexpr double LEGEND_FONT = 12.0;
constexpr double END_LABEL_FONT = 11.0;
constexpr double CAPTION_FONT = 11.0;
constexpr double SMALLEST_FONT = 7.0;   // a label too wide is drawn smaller, down to this
constexpr double POINT_LABEL_FONT = 10.0;
constexpr double POINT_LABEL_OFFSET = 6.0;  // from an operating point to the corner of its label
constexpr double POINT_MARK_REACH = 5.5;    // an operating point's mark, from its centre
// The load line's and the knees' keys, below the legend; below the label of
// the lowest curve's end, at the plot's foot, when the curves are labelled
// at their ends, in closer rows.
constexpr int CAPTION_TOP = PLOT_TOP + PLOT_HEIGHT + 8;
constexpr int CAPTION_ROW = 15;
constexpr int END_LABEL_CAPTION_TOP = PLOT_TOP + PLOT_HEIGHT + 18;
constexpr int END_LABEL_CAPTION_ROW = 14;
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

struct Frame {
  AxisScale voltage;
  AxisScale current;
  double x(double v) const { return PLOT_LEFT + voltage.fraction(v) * PLOT_WIDTH; }
  double y(double i) const { return PLOT_TOP + (1.0 - current.fraction(i)) * PLOT_HEIGHT; }
  // The pixel column of a voltage, 0 .. PLOT_WIDTH - 1.
  int column(double v) const {
    const double at = std::floor(voltage.fraction(v) * PLOT_WIDTH);
    return static_cast<int>(std::clamp(at, 0.0, static_cast<double>(PLOT_WIDTH - 1)));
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

void drawAxes(std::string& out, const Frame& frame) {
  const std::string left = coordinate(PLOT_LEFT), right = coordinate(PLOT_LEFT + PLOT_WIDTH);
  const std::string top = coordinate(PLOT_TOP), bottom = coordinate(PLOT_TOP + PLOT_HEIGHT);
  const std::vector<double> voltageTicks = frame.voltage.ticks(), currentTicks = frame.current.ticks();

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
  out += "<rect x=\"" + left + "\" y=\"" + top + "\" width=\"" + std::to_string(PLOT_WIDTH) + "\" height=\"" +
         std::to_string(PLOT_HEIGHT) + "\" fill=\"none\"/>\n";
  for (double tick : voltageTicks) {
    const std::string x = coordinate(frame.x(tick));
    out += "<line x1=\"" + x + "\" y1=\"" + bottom + "\" x2=\"" + x + "\" y2=\"" +
           coordinate(PLOT_TOP + PLOT_HEIGHT + TICK_LENGTH) + "\"/>\n";
  }
  for (double tick : currentTicks) {
    const std::string y = coordinate(frame.y(tick));
    out += "<line x1=\"" + coordinate(PLOT_LEFT - TICK_LENGTH) + "\" y1=\"" + y + "\" x2=\"" + left + "\" y2=\"" +
           y + "\"/>\n";
  }
  out += "</g>\n";

  // Each tick label stands at its tick's coordinate (the current labels are
  // shifted by dy to centre on it), so the picture maps back to values.
  out += "<g id=\"voltage-ticks\" font-size=\"12\" text-anchor=\"middle\">\n";
  for (double tick : voltageTicks) {
    out += "<text x=\"" + coordinate(frame.x(tick)) + "\" y=\"" + coordinate(PLOT_TOP + PLOT_HEIGHT + 20) + "\">" +
           frame.voltage.label(tick) + "</text>\n";
  }
  out += "</g>\n";
  out += "<g id=\"current-ticks\" font-size=\"12\" text-anchor=\"end\">\n";
  for (double tick : currentTicks) {
    out += "<text x=\"" + coordinate(PLOT_LEFT - 8) + "\" y=\"" + coordinate(frame.y(tick)) + "\" dy=\"4\">" +
           frame.current.label(tick) + "</text>\n";
  }
  out += "</g>\n";

  out += textElement("id=\"voltage-title\" x=\"" + coordinate(PLOT_LEFT + PLOT_WIDTH / 2.0) + "\" y=\"" +
                         coordinate(PLOT_TOP + PLOT_HEIGHT + 48) + "\" text-anchor=\"middle\"",
                     "V_{CE} (V)", 14) +
         "\n";
  const std::string titleX = coordinate(24), titleY = coordinate(PLOT_TOP + PLOT_HEIGHT / 2.0);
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

void drawLegend(Document& doc, std::span<const CurveName> names, const std::vector<CurveLook>& looks) {
  doc.text += "<g id=\"legend\" font-size=\"" + formatSignificant(LEGEND_FONT, 6) + "\">\n";
  doc.text += textElement("x=\"" + coordinate(LEGEND_LEFT) + "\" y=\"" + coordinate(PLOT_TOP + 12) +
                              "\" font-weight=\"bold\"",
                          "I_{B}", 13) +
              "\n";
  const std::vector<std::size_t> order = standingOrder(looks);
  for (std::size_t row = 0; row < order.size(); ++row) {
    const std::size_t curve = order[row];
    const double x = LEGEND_LEFT;
    const double y = PLOT_TOP + LEGEND_HEADING + static_cast<double>(row) * LEGEND_ROW + LEGEND_ROW / 2.0;
    doc.text += "<line x1=\"" + coordinate(x) + "\" y1=\"" + coordinate(y) + "\" x2=\"" + coordinate(x + 26) +
                "\" y2=\"" + coordinate(y) + "\" stroke-width=\"3\" " + strokeOf(looks[curve]) + "/>\n";
    const std::string label = names[curve].label + (looks[curve].hasPoint ? "" : " (no point)");
    doc.text += "<text class=\"label\" x=\"" + coordinate(x + 32) + "\" y=\"" + coordinate(y + 4) + "\"" +
                fontSizeToFit(label, LEGEND_FONT, PICTURE_WIDTH - MARGIN - (x + 32)) + ">" + xmlText(label) +
                "</text>\n";
  }
  doc.text += "</g>\n";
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

// Labels at the curves' right ends, as many as stand apart, at round base
// currents where these are known.
void drawEndLabels(Document& doc, const Frame& frame, std::span<const CurveName> names,
                   const std::vector<CurveLook>& looks) {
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
  doc.text += "<g id=\"legend\" font-size=\"" + formatSignificant(END_LABEL_FONT, 6) + "\">\n";
  doc.text += textElement("x=\"" + coordinate(END_LABEL_LEFT) + "\" y=\"" + coordinate(PLOT_TOP - 8) +
                              "\" font-weight=\"bold\"",
                          "I_{B}", 13) +
              "\n";
  for (const CurveEnd& end : shown) {
    const std::string y = coordinate(end.y);
    doc.text += "<line x1=\"" + coordinate(END_LABEL_LEFT) + "\" y1=\"" + y + "\" x2=\"" +
                coordinate(END_LABEL_LEFT + 10) + "\" y2=\"" + y + "\" stroke-width=\"2\" " +
                strokeOf(looks[end.curve]) + "/>\n";
    const std::string& label = names[end.curve].label;
    doc.text += "<text class=\"label\" x=\"" + coordinate(END_LABEL_LEFT + 14) + "\" y=\"" + coordinate(end.y + 4) +
                "\"" + fontSizeToFit(label, END_LABEL_FONT, PICTURE_WIDTH - MARGIN - (END_LABEL_LEFT + 14)) +
                " fill=\"" + scaleColour(end.curve, looks.size(), false) + "\">" + xmlText(label) + "</text>\n";
  }
  doc.text += "</g>\n";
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
    bool inside() const {
      return left >= PLOT_LEFT && right <= PLOT_LEFT + PLOT_WIDTH && top >= PLOT_TOP && bottom <= PLOT_TOP + PLOT_HEIGHT;
    }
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
      if (!box.inside() || std::any_of(taken.begin(), taken.end(), [&box](const Box& b) { return box.meets(b); })) {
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

// The keys of the load line and the knees, below the legend.
void drawCaptions(Document& doc, const PictureContent& content, bool endLabels) {
  const int top = endLabels ? END_LABEL_CAPTION_TOP : CAPTION_TOP;
  const int rowHeight = endLabels ? END_LABEL_CAPTION_ROW : CAPTION_ROW;
  if (!content.loadLine && content.knees.empty()) return;
  doc.text += "<g id=\"captions\" font-size=\"" + formatSignificant(CAPTION_FONT, 6) + "\">\n";
  // A line of the caption in its markup, smaller where it is too wide.
  const auto fitted = [](const std::string& text, double width) {
    const double size = fittingFontSize(text, CAPTION_FONT, width, SMALLEST_FONT);
    if (size == CAPTION_FONT) return richText(text, size);
    return "<tspan font-size=\"" + formatSignificant(size, 6) + "\">" + richText(text, size) + "</tspan>";
  };
  int row = 0;
  const auto y = [&row, top, rowHeight](double shift) { return coordinate(top + row * rowHeight + shift); };
  if (content.loadLine) {
    doc.text += "<line x1=\"" + coordinate(LEGEND_LEFT) + "\" y1=\"" + y(-4) + "\" x2=\"" +
                coordinate(LEGEND_LEFT + 26) + "\" y2=\"" + y(-4) + "\" stroke=\"" + std::string(MARK_COLOUR) +
                "\" stroke-width=\"1.5\" stroke-dasharray=\"7,4\"/>\n";
    doc.text += "<text x=\"" + coordinate(LEGEND_LEFT + 32) + "\" y=\"" + y(0) + "\">load line</text>\n";
    ++row;
    // On two lines where one would run past the picture's edge.
    const std::string supply = "V_{CC} = " + formatWithPrefix(content.loadLine->supplyVolts, "V") + ", ";
    const std::string resistor = "R_{C} = " + formatWithPrefix(content.loadLine->collectorOhms, OHM);
    const double width = PICTURE_WIDTH - MARGIN - LEGEND_LEFT;
    const bool oneLine = textWidth(supply + resistor, CAPTION_FONT) <= width;
    std::string caption = "<text xml:space=\"preserve\" id=\"load-line-caption\" x=\"" + coordinate(LEGEND_LEFT) +
                          "\" y=\"" + y(0) + "\">";
    if (oneLine) {
      caption += richText(supply + resistor, CAPTION_FONT);
    } else {
      caption += fitted(supply, width) + "<tspan x=\"" + coordinate(LEGEND_LEFT) + "\" dy=\"" +
                 std::to_string(rowHeight) + "\">" + fitted(resistor, width) + "</tspan>";
      ++row;
    }
    doc.text += caption + "</text>\n";
    ++row;
  }
  if (!content.knees.empty()) {
    doc.text += "<circle cx=\"" + coordinate(LEGEND_LEFT + 13) + "\" cy=\"" + y(-4) + "\" r=\"2.5\" fill=\"" +
                std::string(MARK_COLOUR) + "\"/>\n";
    doc.text += "<text x=\"" + coordinate(LEGEND_LEFT + 32) + "\" y=\"" + y(0) + "\">knees</text>\n";
  }
  doc.text += "</g>\n";
}

std::string parameterLine(const TransistorParameters& p) {
  return std::string(BETA) + " = " + formatSignificant(p.beta, 6) + ", R_{sat} = " +
         formatWithPrefix(p.Saturation_Resistance, OHM) + ", V_{A} = " + formatWithPrefix(p.Early_Voltage, "V") +
         ", I_{C0} = " + formatWithPrefix(p.IC0, "A");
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
  const Frame frame{content.axes.voltage, content.axes.current};
  const bool onScale = reducer.curveCount() > LEGEND_ROWS;
  const std::vector<CurveLook> looks = lookAtCurves(reducer, frame, onScale);
  const std::string title = xmlText(std::string(TITLE_WORDS) + std::string(content.tableName));
  const std::string width = std::to_string(PICTURE_WIDTH), height = std::to_string(PICTURE_HEIGHT);

  Document doc(sink);
  doc.text += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
  doc.text += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + width + "\" height=\"" + height +
              "\" viewBox=\"0 0 " + width + " " + height + "\" font-family=\"" + std::string(FONT) + "\">\n";
  doc.text += "<title>" + title + "</title>\n";
  // A white ground, so the picture reads the same on a dark page.
  doc.text += "<rect x=\"0\" y=\"0\" width=\"" + width + "\" height=\"" + height + "\" fill=\"#ffffff\"/>\n";
  // A table's name too long for the line keeps its end, where the file's own name is.
  const double lineWidth = PICTURE_WIDTH - 2 * MARGIN;
  const double nameWidth = lineWidth - textWidth(TITLE_WORDS, TITLE_FONT);
  doc.text += "<text id=\"title\" x=\"" + coordinate(PICTURE_WIDTH / 2.0) + "\" y=\"" + coordinate(TITLE_BASELINE) +
              "\" font-size=\"" + formatSignificant(TITLE_FONT, 6) + "\" text-anchor=\"middle\">" +
              xmlText(std::string(TITLE_WORDS) + cutToFit(content.tableName, TITLE_FONT, nameWidth)) + "</text>\n";
  const auto centred = [&doc](std::string_view id, double centre, double width, int baseline,
                              const std::string& label, double size, std::string_view more) {
    doc.text += textElement("id=\"" + std::string(id) + "\" x=\"" + coordinate(centre) + "\" y=\"" +
                                coordinate(baseline) + "\" text-anchor=\"middle\"" + std::string(more),
                            label, fittingFontSize(label, size, width, SMALLEST_FONT)) +
                "\n";
  };
  if (content.parameters) {
    centred("parameters", PICTURE_WIDTH / 2.0, lineWidth, SUBTITLE_BASELINE, parameterLine(*content.parameters), 13,
            "");
  }
  // Over the plot, clear of the heading of the labels at the curves' ends.
  if (!content.note.empty()) {
    centred("resolution-note", PLOT_LEFT + PLOT_WIDTH / 2.0, PLOT_WIDTH, NOTE_BASELINE, std::string(content.note), 11,
            " fill=\"#5f5f5f\"");
  }
  drawAxes(doc.text, frame);
  const std::size_t shown = drawCurves(doc, frame, reducer, content.names, looks, onScale);
  if (!content.knees.empty()) drawKnees(doc, frame, content.knees, content.names);
  if (content.loadLine) drawLoadLine(doc, frame, *content.loadLine, content.operatingPoints, content.names, looks);
  if (shown == 0) {
    const bool anyPoint = std::any_of(looks.begin(), looks.end(), [](const CurveLook& look) { return look.hasPoint; });
    doc.text += "<text x=\"" + coordinate(PLOT_LEFT + PLOT_WIDTH / 2.0) + "\" y=\"" +
                coordinate(PLOT_TOP + PLOT_HEIGHT / 2.0) +
                "\" font-size=\"16\" text-anchor=\"middle\" fill=\"#5f5f5f\">" +
                (anyPoint ? "no point in this view" : "no point to draw") + "</text>\n";
  }
  if (onScale) {
    drawEndLabels(doc, frame, content.names, looks);
  } else {
    drawLegend(doc, content.names, looks);
  }
  drawCaptions(doc, content, onScale);
  doc.text += "</svg>\n";
  doc.finish();
}

}  // namespace plot
