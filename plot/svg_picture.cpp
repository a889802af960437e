// plot/svg_picture.cpp: layout, axes, curves and legend of the picture.
#include "plot/svg_picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "plot/axis_scale.h"
#include "plot/curve_style.h"

namespace plot {

namespace {

constexpr int TITLE_BASELINE = 32;
constexpr int BELOW_PLOT = 64;      // tick labels and the V_CE title
constexpr int LEGEND_GAP = 28;      // between the plot area and the legend
constexpr int LEGEND_ROW = 18;
constexpr int LEGEND_HEADING = 24;  // the "I_B" heading above the entries
constexpr int LEGEND_COLUMN = 116;  // a line sample and "curve 32767 (no point)" at 12 px
constexpr int RIGHT_MARGIN = 16;
constexpr int LEGEND_ROWS = (PLOT_HEIGHT - LEGEND_HEADING) / LEGEND_ROW;
constexpr int TICK_LENGTH = 5;
constexpr std::string_view FONT = "DejaVu Sans, Arial, Helvetica, sans-serif";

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
};

void drawAxes(std::string& out, const Frame& frame) {
  const std::string left = coordinate(PLOT_LEFT), right = coordinate(PLOT_LEFT + PLOT_WIDTH);
  const std::string top = coordinate(PLOT_TOP), bottom = coordinate(PLOT_TOP + PLOT_HEIGHT);

  out += "<g id=\"grid\" stroke=\"#d9d9d9\" stroke-width=\"1\">\n";
  for (double tick : frame.voltage.ticks()) {
    const std::string x = coordinate(frame.x(tick));
    out += "<line x1=\"" + x + "\" y1=\"" + top + "\" x2=\"" + x + "\" y2=\"" + bottom + "\"/>\n";
  }
  for (double tick : frame.current.ticks()) {
    const std::string y = coordinate(frame.y(tick));
    out += "<line x1=\"" + left + "\" y1=\"" + y + "\" x2=\"" + right + "\" y2=\"" + y + "\"/>\n";
  }
  out += "</g>\n";

  out += "<g id=\"axes\" stroke=\"#000000\" stroke-width=\"1\">\n";
  out += "<rect x=\"" + left + "\" y=\"" + top + "\" width=\"" + std::to_string(PLOT_WIDTH) + "\" height=\"" +
         std::to_string(PLOT_HEIGHT) + "\" fill=\"none\"/>\n";
  for (double tick : frame.voltage.ticks()) {
    const std::string x = coordinate(frame.x(tick));
    out += "<line x1=\"" + x + "\" y1=\"" + bottom + "\" x2=\"" + x + "\" y2=\"" +
           coordinate(PLOT_TOP + PLOT_HEIGHT + TICK_LENGTH) + "\"/>\n";
  }
  for (double tick : frame.current.ticks()) {
    const std::string y = coordinate(frame.y(tick));
    out += "<line x1=\"" + coordinate(PLOT_LEFT - TICK_LENGTH) + "\" y1=\"" + y + "\" x2=\"" + left + "\" y2=\"" +
           y + "\"/>\n";
  }
  out += "</g>\n";

  // Each tick label stands at its tick's coordinate (the current labels are
  // shifted by dy to centre on it), so the picture maps back to values.
  out += "<g id=\"voltage-ticks\" font-size=\"12\" text-anchor=\"middle\">\n";
  for (double tick : frame.voltage.ticks()) {
    out += "<text x=\"" + coordinate(frame.x(tick)) + "\" y=\"" + coordinate(PLOT_TOP + PLOT_HEIGHT + 20) + "\">" +
           frame.voltage.label(tick) + "</text>\n";
  }
  out += "</g>\n";
  out += "<g id=\"current-ticks\" font-size=\"12\" text-anchor=\"end\">\n";
  for (double tick : frame.current.ticks()) {
    out += "<text x=\"" + coordinate(PLOT_LEFT - 8) + "\" y=\"" + coordinate(frame.y(tick)) + "\" dy=\"4\">" +
           frame.current.label(tick) + "</text>\n";
  }
  out += "</g>\n";

  out += "<text id=\"voltage-title\" x=\"" + coordinate(PLOT_LEFT + PLOT_WIDTH / 2.0) + "\" y=\"" +
         coordinate(PLOT_TOP + PLOT_HEIGHT + 48) + "\" font-size=\"14\" text-anchor=\"middle\">V_CE (V)</text>\n";
  const std::string titleX = coordinate(24), titleY = coordinate(PLOT_TOP + PLOT_HEIGHT / 2.0);
  out += "<text id=\"current-title\" x=\"" + titleX + "\" y=\"" + titleY + "\" font-size=\"14\" " +
         "text-anchor=\"middle\" transform=\"rotate(-90 " + titleX + " " + titleY + ")\">I_C (mA)</text>\n";
}

void appendStyle(std::string& out, const CurveStyle& style) {
  out += "stroke=\"";
  out += style.colour;
  out += '"';
  if (!style.dash.empty()) {
    out += " stroke-dasharray=\"";
    out += style.dash;
    out += '"';
  }
}

// The curves' lines; returns for each curve whether it has a point.
std::vector<bool> drawCurves(std::string& out, const Frame& frame, const CurveReducer& reducer) {
  std::vector<bool> drawn(reducer.curveCount(), false);
  out += "<g id=\"curves\" fill=\"none\" stroke-width=\"2\" stroke-linejoin=\"round\" stroke-linecap=\"round\">\n";
  for (std::size_t curve = 0; curve < reducer.curveCount(); ++curve) {
    const std::vector<CurvePoint> kept = reducer.points(curve);
    const std::vector<CurvePoint> points =
        keepColumnExtremes(kept, [&frame](double voltage) { return frame.column(voltage); });
    if (points.empty()) continue;
    drawn[curve] = true;
    out += "<path id=\"curve-" + std::to_string(curve + 1) + "\" class=\"curve\" ";
    appendStyle(out, curveStyle(curve));
    out += " d=\"M";
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (i == 1) out += 'L';
      if (i > 1) out += ' ';
      appendCoordinate(out, frame.x(points[i].voltage));
      out += ',';
      appendCoordinate(out, frame.y(points[i].current));
    }
    // A curve of one point is a dot: a line of no length with round caps.
    if (points.size() == 1) {
      out += 'L';
      appendCoordinate(out, frame.x(points[0].voltage));
      out += ',';
      appendCoordinate(out, frame.y(points[0].current));
    }
    out += "\"/>\n";
  }
  out += "</g>\n";
  return drawn;
}

void drawLegend(std::string& out, std::span<const std::string> labels, const std::vector<bool>& drawn) {
  const int left = PLOT_LEFT + PLOT_WIDTH + LEGEND_GAP;
  out += "<g id=\"legend\" font-size=\"12\">\n";
  out += "<text x=\"" + coordinate(left) + "\" y=\"" + coordinate(PLOT_TOP + 12) +
         "\" font-size=\"13\" font-weight=\"bold\">I_B</text>\n";
  for (std::size_t curve = 0; curve < labels.size(); ++curve) {
    const int column = static_cast<int>(curve / LEGEND_ROWS);
    const int row = static_cast<int>(curve % LEGEND_ROWS);
    const double x = left + column * LEGEND_COLUMN;
    const double y = PLOT_TOP + LEGEND_HEADING + row * LEGEND_ROW + LEGEND_ROW / 2.0;
    out += "<line x1=\"" + coordinate(x) + "\" y1=\"" + coordinate(y) + "\" x2=\"" + coordinate(x + 26) +
           "\" y2=\"" + coordinate(y) + "\" stroke-width=\"3\" ";
    appendStyle(out, curveStyle(curve));
    out += "/>\n";
    out += "<text class=\"label\" x=\"" + coordinate(x + 32) + "\" y=\"" + coordinate(y + 4) + "\">" +
           xmlText(labels[curve]) + (drawn[curve] ? "" : " (no point)") + "</text>\n";
  }
  out += "</g>\n";
}

// Appends the UTF-8 sequence at text[i], or U+FFFD when there is none;
// returns the bytes taken.
std::size_t appendUtf8(std::string& out, std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  const std::size_t length = lead >= 0xf0 && lead <= 0xf4   ? 4
                             : lead >= 0xe0 && lead <= 0xef ? 3
                             : lead >= 0xc2 && lead <= 0xdf ? 2
                                                            : 0;  // a stray continuation or an invalid lead
  bool valid = length > 0 && i + length <= text.size();
  for (std::size_t k = 1; valid && k < length; ++k) valid = (byte(i + k) & 0xc0) == 0x80;
  if (valid) {
    // Overlong forms, surrogates and code points beyond U+10FFFF.
    const unsigned char second = byte(i + 1);
    if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) || (lead == 0xf0 && second < 0x90) ||
        (lead == 0xf4 && second > 0x8f)) {
      valid = false;
    }
    // U+FFFE and U+FFFF are not XML characters.
    if (lead == 0xef && second == 0xbf && (byte(i + 2) == 0xbe || byte(i + 2) == 0xbf)) valid = false;
  }
  if (!valid) {
    out += "\xef\xbf\xbd";
    return 1;
  }
  out.append(text.substr(i, length));
  return length;
}

}  // namespace

std::string xmlText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      i += appendUtf8(out, text, i);
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // Control characters other than tab are not XML characters at all.
        if (byte < 0x20 && c != '\t') {
          out += "\xef\xbf\xbd";
        } else {
          out += c;
        }
    }
    ++i;
  }
  return out;
}

std::string drawPicture(std::string_view tableName, std::span<const std::string> labels,
                        const CurveReducer& reducer) {
  const Frame frame{chooseAxisScale(reducer.voltages().low, reducer.voltages().high),
                    chooseAxisScale(reducer.currents().low, reducer.currents().high)};
  const int legendColumns = labels.empty() ? 1 : static_cast<int>((labels.size() + LEGEND_ROWS - 1) / LEGEND_ROWS);
  const int width = PLOT_LEFT + PLOT_WIDTH + LEGEND_GAP + legendColumns * LEGEND_COLUMN + RIGHT_MARGIN;
  const int height = PLOT_TOP + PLOT_HEIGHT + BELOW_PLOT;
  const std::string title = "BJT collector v-i curves: " + xmlText(tableName);

  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
         std::to_string(height) + "\" font-family=\"" + std::string(FONT) + "\">\n";
  out += "<title>" + title + "</title>\n";
  // A white ground, so the picture reads the same on a dark page.
  out += "<rect x=\"0\" y=\"0\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
         "\" fill=\"#ffffff\"/>\n";
  out += "<text id=\"title\" x=\"" + coordinate(width / 2.0) + "\" y=\"" + coordinate(TITLE_BASELINE) +
         "\" font-size=\"18\" text-anchor=\"middle\">" + title + "</text>\n";
  drawAxes(out, frame);
  const std::vector<bool> drawn = drawCurves(out, frame, reducer);
  if (std::none_of(drawn.begin(), drawn.end(), [](bool d) { return d; })) {
    out += "<text x=\"" + coordinate(PLOT_LEFT + PLOT_WIDTH / 2.0) + "\" y=\"" +
           coordinate(PLOT_TOP + PLOT_HEIGHT / 2.0) +
           "\" font-size=\"16\" text-anchor=\"middle\" fill=\"#5f5f5f\">no point to draw</text>\n";
  }
  drawLegend(out, labels, drawn);
  out += "</svg>\n";
  return out;
}

}  // namespace plot
