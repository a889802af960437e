// The picture's layout: lines cut at the plot's edges, the legend in the
// order the curves stand, labels at the ends of many curves, the document
// handed out in pieces.
#include "plot/svg_picture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot/svg_text.h"

namespace plot {
namespace {

// Feeds rows of currents to a CurveReducer, draws them with drawPicture and reads the SVG text
// back with regular expressions. The order is the same throughout: limitVoltages if the voltage is
// cut, then addRow for each voltage, then chooseAxes on the filled reducer, then drawing into this
// sink, which keeps the whole text and the size of each piece. The first tests check coordinates,
// labels and colours. The later ones rebuild a box for each line of text, so that both layouts can
// be checked for overlaps and compared with each other.
struct StringSink final : SvgSink {
  std::string text;
  std::vector<std::size_t> pieces;
  void write(std::string_view bytes) override {
    text += bytes;
    pieces.push_back(bytes.size());
  }
};

// Curve j is named after a base current of 10 j uA, so a label tells its curve: 1990 uA is curve
// 199.
std::vector<CurveName> namesFor(std::size_t curves) {
  std::vector<CurveName> names;
  for (std::size_t j = 0; j < curves; ++j) names.push_back({10.0 * j, std::to_string(10 * j) + " uA"});
  return names;
}

std::string draw(const CurveReducer& reducer, std::optional<double> vceMax = {}, std::optional<double> icMax = {},
                 StringSink* sink = nullptr) {
  StringSink own;
  StringSink& out = sink ? *sink : own;
  const std::vector<CurveName> names = namesFor(reducer.curveCount());
  PictureContent content;
  content.tableName = "t.csv";
  content.names = names;
  content.axes = chooseAxes(reducer, vceMax, icMax);
  drawPicture(content, reducer, out);
  return out.text;
}

// Every "x,y" pair in the path data of the curves.
std::vector<std::pair<double, double>> curveCoordinates(const std::string& svg) {
  std::vector<std::pair<double, double>> all;
  const std::regex path("class=\"curve\"[^>]* d=\"([^\"]*)\"");
  // The M and L before a pair are skipped: M80,544L200,64 gives (80, 544) and (200, 64).
  const std::regex pair("(-?[0-9.]+),(-?[0-9.]+)");
  for (auto p = std::sregex_iterator(svg.begin(), svg.end(), path); p != std::sregex_iterator(); ++p) {
    const std::string d = (*p)[1];
    for (auto q = std::sregex_iterator(d.begin(), d.end(), pair); q != std::sregex_iterator(); ++q) {
      all.push_back({std::stod((*q)[1]), std::stod((*q)[2])});
    }
  }
  return all;
}

std::vector<std::string> legendLabels(const std::string& svg) {
  std::vector<std::string> labels;
  // The quote right before label keeps operating-point-label out. Matches come in document order,
  // which the tests take as the order from top to bottom.
  const std::regex label("class=\"label\"[^>]*>([^<]*)<");
  for (auto m = std::sregex_iterator(svg.begin(), svg.end(), label); m != std::sregex_iterator(); ++m) {
    labels.push_back((*m)[1]);
  }
  return labels;
}

TEST(SvgPicture, LinesAreCutAtTheEdgesOfTheView) {
  // Three curves rising to 20 mA at 20 V, seen up to 5 V and 8 mA.
  CurveReducer reducer(3);
  reducer.limitVoltages(5.0);
  for (double v = 0.0; v <= 20.0; v += 1.0) {
    const double currents[] = {v, v / 2, 100.0 + v};  // the third never in view
    reducer.addRow(v, currents);
  }
  const std::string svg = draw(reducer, 5.0, 8.0);
  const auto coordinates = curveCoordinates(svg);
  ASSERT_FALSE(coordinates.empty());
  for (const auto& [x, y] : coordinates) {
    EXPECT_GE(x, WIDE_LAYOUT.plotLeft - 0.01);
    EXPECT_LE(x, WIDE_LAYOUT.plotLeft + WIDE_LAYOUT.plotWidth + 0.01);
    EXPECT_GE(y, WIDE_LAYOUT.plotTop - 0.01);
    EXPECT_LE(y, WIDE_LAYOUT.plotTop + WIDE_LAYOUT.plotHeight + 0.01);
  }
  // Both visible curves end at the right edge: at 5 mA and 2.5 mA.
  EXPECT_NE(svg.find(" 800,244\"><title>base current 0 uA"), std::string::npos) << svg;
  // The plot spans x from 80 to 800 and y from 544 up to 64, so 8 mA over 480 pixels is 60 pixels
  // a milliampere: 2.5 mA stands at 544 - 150 = 394, and the 5 mA of the check above at 544 - 300
  // = 244.
  EXPECT_NE(svg.find(" 800,394\"><title>base current 10 uA"), std::string::npos);
  EXPECT_EQ(svg.find("id=\"curve-3\""), std::string::npos);
  // The ticks end at the limits.
  EXPECT_NE(svg.find(">5.0</text>"), std::string::npos);
  EXPECT_NE(svg.find(">8</text>"), std::string::npos);
}

TEST(SvgPicture, AViewWithoutPointsStartsAtZero) {
  CurveReducer reducer(1);
  reducer.limitVoltages(2.0);
  const double current = 30.0;
  // The one row lies beyond both limits, at 5 V against 2 and 30 mA against 4, so the axes have
  // only the limits to go by.
  reducer.addRow(5.0, std::span(&current, 1));
  const PictureAxes axes = chooseAxes(reducer, 2.0, 4.0);
  EXPECT_EQ(axes.voltage.low, 0.0);
  EXPECT_EQ(axes.voltage.high, 2.0);
  EXPECT_EQ(axes.current.low, 0.0);
  EXPECT_EQ(axes.current.high, 4.0);
  const std::string svg = draw(reducer, 2.0, 4.0);
  EXPECT_EQ(svg.find("class=\"curve\""), std::string::npos);
  EXPECT_NE(svg.find(">no point in this view</text>"), std::string::npos);
  // The legend still names the curve, and without "(no point)": it has a point, only none in view.
  EXPECT_EQ(legendLabels(svg), std::vector<std::string>{"0 uA"});
}

TEST(SvgPicture, ALineThatLeavesAndComesBackIsDrawnInPieces) {
  CurveReducer reducer(1);
  const double rows[][2] = {{0.0, 0.0}, {1.0, 10.0}, {2.0, 0.0}, {3.0, 10.0}};
  for (const auto& row : rows) reducer.addRow(row[0], std::span(row + 1, 1));
  const std::string svg = draw(reducer, std::nullopt, 5.0);
  const std::regex path("class=\"curve\"[^>]* d=\"([^\"]*)\"");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(svg, m, path));
  // 240 pixels a volt, 96 a milliampere: out at the top at 0.5 V, back in at
  // 1.5 V, out again at 2.5 V.
  EXPECT_EQ(m[1], "M80,544L200,64 M440,64L560,544 680,64");
}

TEST(SvgPicture, TheLegendListsTheCurvesInTheOrderTheyStand) {
  // Falling base currents: the last curve is the lowest; one curve has no point.
  CurveReducer reducer(4);
  for (double v : {0.0, 10.0}) {
    // The NaN column never gives a point, so its curve has no height to be sorted by and is
    // expected last.
    const double currents[] = {3.0 + v, 2.0 + v, 1.0 + v, NAN};
    reducer.addRow(v, currents);
  }
  EXPECT_EQ(legendLabels(draw(reducer)),
            (std::vector<std::string>{"0 uA", "10 uA", "20 uA", "30 uA (no point)"}));
  CurveReducer rising(3);
  const double row[] = {1.0, 5.0, 9.0};
  rising.addRow(1.0, row);
  EXPECT_EQ(legendLabels(draw(rising)), (std::vector<std::string>{"20 uA", "10 uA", "0 uA"}));
}

TEST(SvgPicture, ManyCurvesAreLabelledAtTheirEndsAndEachHasAColourOfItsOwn) {
  constexpr std::size_t CURVES = 200;
  CurveReducer reducer(CURVES);
  std::vector<double> currents(CURVES);
  for (double v : {0.0, 1.0, 20.0}) {
    // The curves meet at 0 V and fan out to 0.4 * 199 * 1.2 = 95.52 mA at 20 V. A label for each,
    // 13 pixels apart, would need about 2600 pixels of the 480 there are, so most must be left
    // out.
    for (std::size_t j = 0; j < CURVES; ++j) currents[j] = v == 0.0 ? 0.0 : 0.4 * j * (1 + v / 100);
    reducer.addRow(v, currents);
  }
  const std::string svg = draw(reducer);
  EXPECT_NE(svg.find("width=\"960\""), std::string::npos);
  const std::vector<std::string> labels = legendLabels(svg);
  EXPECT_EQ(labels.front(), "1990 uA");  // the highest curve at the top
  EXPECT_EQ(labels.back(), "0 uA");
  EXPECT_GT(labels.size(), 20u);
  EXPECT_LT(labels.size(), 40u);
  std::vector<double> ys;
  const std::regex y("class=\"label\" x=\"[0-9.]+\" y=\"([0-9.]+)\"");
  for (auto m = std::sregex_iterator(svg.begin(), svg.end(), y); m != std::sregex_iterator(); ++m) {
    ys.push_back(std::stod((*m)[1]));
  }
  // The labels come from top to bottom, so a label out of order gives a negative difference and
  // fails here too.
  for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_GE(ys[i] - ys[i - 1], 13.0);
  std::set<std::string> colours;
  const std::regex stroke("class=\"curve\" stroke=\"(#[0-9a-f]{6})\"");
  for (auto m = std::sregex_iterator(svg.begin(), svg.end(), stroke); m != std::sregex_iterator(); ++m) {
    colours.insert((*m)[1]);
  }
  // A set drops duplicates, so the count is reached only if each curve is drawn and no two share a
  // colour.
  EXPECT_EQ(colours.size(), CURVES);
  EXPECT_NE(svg.find("<title>base current 1990 uA</title>"), std::string::npos);
}

TEST(SvgPicture, EndLabelsStandAtRoundBaseCurrents) {
  // 200 curves a microampere apart, 0.4 mA apart at the right edge: every
  // tenth curve is labelled, and the highest.
  constexpr std::size_t CURVES = 200;
  CurveReducer reducer(CURVES);
  std::vector<double> currents(CURVES);
  for (double v : {0.0, 20.0}) {
    for (std::size_t j = 0; j < CURVES; ++j) currents[j] = v == 0.0 ? 0.0 : 0.4 * j;
    reducer.addRow(v, currents);
  }
  std::vector<CurveName> names;
  for (std::size_t j = 0; j < CURVES; ++j) names.push_back({1.0 * j, std::to_string(j) + " uA"});
  PictureContent content;
  content.tableName = "t.csv";
  content.names = names;
  content.axes = chooseAxes(reducer, std::nullopt, std::nullopt);
  StringSink sink;
  drawPicture(content, reducer, sink);
  // The highest curve comes first although 199 is not round; 198 to 191 are left out, and 190 down
  // to 0 makes 21 labels in all.
  std::vector<std::string> expected{"199 uA"};
  for (int j = 190; j >= 0; j -= 10) expected.push_back(std::to_string(j) + " uA");
  EXPECT_EQ(legendLabels(sink.text), expected);
}

TEST(SvgPicture, EachOperatingPointIsToldOnceInsideThePlot) {
  CurveReducer reducer(4);
  for (double v : {0.0, 20.0}) {
    const double currents[] = {v, 2 * v, 2 * v, 3 * v};
    reducer.addRow(v, currents);
  }
  const std::vector<CurveName> names = namesFor(4);
  const LoadLine line{20.0, 500.0};
  // The middle two curves meet the line at one point; the last near the
  // right edge, where its label goes to the left of it.
  const OperatingPoint points[] = {{0, {13.333, 13.333}}, {1, {8.0, 16.0}}, {2, {8.0, 16.0}}, {3, {19.9, 0.2}}};
  PictureContent content;
  content.tableName = "t.csv";
  content.names = names;
  content.axes = chooseAxes(reducer, std::nullopt, std::nullopt);
  // content takes a pointer, so the line has to outlive drawPicture. The operating points are
  // handed over ready-made, not computed from it.
  content.loadLine = &line;
  content.operatingPoints = points;
  StringSink sink;
  drawPicture(content, reducer, sink);
  const std::regex label("class=\"operating-point-label\" x=\"([0-9.]+)\" y=\"([0-9.]+)\">([^<]*)<");
  std::vector<std::string> texts;
  for (auto m = std::sregex_iterator(sink.text.begin(), sink.text.end(), label); m != std::sregex_iterator(); ++m) {
    texts.push_back((*m)[3]);
    const double x = std::stod((*m)[1]);
    EXPECT_GE(x, WIDE_LAYOUT.plotLeft);
    // x is the label's left end, so adding its width at size 10 gives the right end. Near 19.9 V
    // there is no room for that to the right of the point.
    EXPECT_LE(x + textWidth((*m)[3].str(), 10), WIDE_LAYOUT.plotLeft + WIDE_LAYOUT.plotWidth) << (*m)[3];
  }
  // The point two curves share first.
  EXPECT_EQ(texts, (std::vector<std::string>{"8 V, 16 mA", "13.3 V, 13.3 mA", "19.9 V, 0.2 mA"}));
}

TEST(SvgPicture, TextsStayInsideThePicture) {
  CurveReducer reducer(2);
  for (double v : {0.0, 20.0}) {
    const double currents[] = {v, NAN};
    reducer.addRow(v, currents);
  }
  const std::string name = std::string(300, 'd') + "/the_end.csv";
  // The literal is split before A because A is a hex digit: in one piece the escape would read on
  // as \xb5A. The two bytes are the micro sign in UTF-8.
  const std::vector<CurveName> names = {{0.0, "0 \xc2\xb5" "A"}, {100.0, "100 \xc2\xb5" "A"}};
  const LoadLine line{13.8, 2212.5};
  PictureContent content;
  content.tableName = name;
  content.names = names;
  content.axes = chooseAxes(reducer, std::nullopt, std::nullopt);
  content.loadLine = &line;
  content.note = "Neighbouring curves lie 0.084 mA apart at 20 V, closer than the table's 0.1 mA shows: drawn from the "
                 "model";
  StringSink sink;
  drawPicture(content, reducer, sink);
  const std::string& svg = sink.text;
  // A long table name keeps its end; the document's own title keeps it whole.
  std::smatch title;
  ASSERT_TRUE(std::regex_search(svg, title, std::regex("id=\"title\"[^>]*>([^<]*)<")));
  EXPECT_TRUE(title[1].str().ends_with("dddd/the_end.csv"));
  EXPECT_LE(textWidth(title[1].str(), 18), WIDE_LAYOUT.pictureWidth - 16);
  EXPECT_NE(svg.find("<title>BJT collector v-i curves: " + name + "</title>"), std::string::npos);
  // "R_C = 2.212 kOhm" on a line of its own below "V_CC = 13.8 V,".
  EXPECT_NE(svg.find(" = 13.8 V, </tspan><tspan x=\"828\" dy=\"15\">R<tspan"), std::string::npos);
  // A label with " (no point)" too wide at 12 is drawn smaller.
  std::smatch none;
  ASSERT_TRUE(std::regex_search(svg, none, std::regex("x=\"([0-9.]+)\" y=\"[0-9.]+\" font-size=\"([0-9.]+)\">"
                                                      "100 \xc2\xb5" "A \\(no point\\)<")));
  // The width is taken at the size the element itself gives, so a label made smaller but not small
  // enough still fails.
  EXPECT_LE(std::stod(none[1]) + textWidth("100 \xc2\xb5" "A (no point)", std::stod(none[2])), WIDE_LAYOUT.pictureWidth - 8);
  EXPECT_NE(svg.find("id=\"resolution-note\""), std::string::npos);
}

TEST(SvgPicture, TheDocumentComesInBoundedPieces) {
  constexpr std::size_t CURVES = 600;
  CurveReducer reducer(CURVES);
  std::vector<double> currents(CURVES);
  for (int k = 0; k < 1000; ++k) {
    const double v = k * 0.01;
    for (std::size_t j = 0; j < CURVES; ++j) currents[j] = std::sin(v * (j + 1)) * j;
    reducer.addRow(v, currents);
  }
  StringSink sink;
  draw(reducer, std::nullopt, std::nullopt, &sink);
  // Shows that the document is not handed out whole. The allowance below is 4 points for each of
  // the 720 pixel columns at 20 bytes a point, 57600 bytes on top of the chunk.
  EXPECT_GT(sink.pieces.size(), 10u);
  // A piece is the chunk and at most one curve more (a curve of at most 4
  // points per pixel column).
  for (std::size_t piece : sink.pieces) EXPECT_LT(piece, SvgSink::CHUNK + 4 * WIDE_LAYOUT.plotWidth * 20);
  EXPECT_TRUE(sink.text.ends_with("</svg>\n"));
}

// --- The narrow layout ---

// About where a line of text stands: by the font's widths at its size, its
// anchor and its rotation, the glyphs from three quarters of the size above
// the baseline to a quarter below.
struct TextBox {
  // Edges in pixels, with y growing downwards, so top is the smaller number.
  double left, top, right, bottom;
  std::string text;
};

std::string attribute(const std::string& tag, const std::string& name) {
  std::smatch m;
  // The space or quote before the name keeps a short name from matching inside a longer one:
  // asking for y does not find dy="15". An absent attribute gives an empty string, which textBoxes
  // takes as not set.
  if (!std::regex_search(tag, m, std::regex("[ \"]" + name + "=\"([^\"]*)\""))) return {};
  return m[1];
}

// One box per line of every text element: its own first line and each
// tspan placed at an x of its own.
std::vector<TextBox> textBoxes(const std::string& svg) {
  struct Style {
    double size = 16;
    std::string anchor = "start";
  };
  // One entry for each open g, text or tspan, over a base entry that stays as long as the tags are
  // balanced.
  std::vector<Style> styles{Style{}};
  std::vector<TextBox> boxes;
  bool inText = false, rotated = false;
  double x = 0, y = 0;
  std::string line;
  Style lineStyle;
  // Closes the line gathered so far. Blank ones leave no box, such as the empty start of a text
  // whose words all stand in placed tspans.
  const auto finish = [&] {
    if (line.find_first_not_of(' ') == std::string::npos) return;
    const double w = textWidth(line, lineStyle.size), s = lineStyle.size;
    const double start = lineStyle.anchor == "middle" ? -w / 2 : lineStyle.anchor == "end" ? -w : 0.0;
    // Turned a quarter to the left about its own position.
    boxes.push_back(rotated ? TextBox{x - 0.76 * s, y - start - w, x + 0.24 * s, y - start, line}
                            : TextBox{x + start, y - 0.76 * s, x + start + w, y + 0.24 * s, line});
  };
  const std::regex token("<[^>]*>|[^<]+");
  for (auto t = std::sregex_iterator(svg.begin(), svg.end(), token); t != std::sregex_iterator(); ++t) {
    const std::string piece = (*t)[0];
    if (piece[0] != '<') {
      // The ampersand entity is undone last. Undone first, an escaped ampersand followed by lt;
      // would turn into a less-than sign that the text does not hold.
      if (inText) line += std::regex_replace(std::regex_replace(piece, std::regex("&lt;"), "<"), std::regex("&amp;"), "&");
      continue;
    }
    const bool closing = piece[1] == '/', empty = piece.ends_with("/>");
    // The search for the name's end starts at 2 to step over the slash of a closing tag, so a
    // group's opening and closing tags both give g.
    const std::string name = piece.substr(closing ? 2 : 1, piece.find_first_of(" >/", 2) - (closing ? 2 : 1));
    // Skips the other elements on closing as well as on opening, which keeps the pushes and pops
    // below in step.
    if (name != "g" && name != "text" && name != "tspan") continue;
    if (closing) {
      if (name == "text") {
        finish();
        inText = false;
      }
      styles.pop_back();
      continue;
    }
    Style style = styles.back();
    if (const std::string size = attribute(piece, "font-size"); !size.empty()) style.size = std::stod(size);
    if (const std::string anchor = attribute(piece, "text-anchor"); !anchor.empty()) style.anchor = anchor;
    // A self-closed element has no closing tag to pop it again.
    if (!empty) styles.push_back(style);
    // A tspan without an x goes on in the current line. Its text is then measured in the style the
    // line began with, whatever size the tspan has itself.
    const std::string at = attribute(piece, "x");
    if (name == "text" || (name == "tspan" && !at.empty())) {
      // The line before must be boxed while x, y and lineStyle still describe it.
      if (name == "tspan") finish();
      const std::string down = attribute(piece, "y"), shift = attribute(piece, "dy");
      // Every text element needs an x, since stod throws on an empty string.
      x = std::stod(at);
      // A y of its own replaces the old one, then dy is added: a tspan with only dy 15 after a
      // line at 100 lands at 115.
      y = (down.empty() ? y : std::stod(down)) + (shift.empty() ? 0.0 : std::stod(shift));
      if (name == "text") {
        rotated = piece.find("rotate(-90") != std::string::npos;
        inText = true;
      }
      line.clear();
      lineStyle = style;
    }
  }
  return boxes;
}

// Every text inside the picture, none over another, and the curves inside
// the plot area.
void expectLegible(const std::string& svg, const std::string& what) {
  // The ASSERT macros need a function returning void and leave only this one, so the caller goes
  // on to the next picture.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(svg, m, std::regex("<svg [^>]*width=\"([0-9]+)\" height=\"([0-9]+)\""))) << what;
  const double width = std::stod(m[1]), height = std::stod(m[2]);
  const std::vector<TextBox> boxes = textBoxes(svg);
  // With few or no boxes found, the loops below would pass with next to nothing checked.
  ASSERT_GT(boxes.size(), 10u) << what;
  for (const TextBox& box : boxes) {
    EXPECT_TRUE(box.left >= 0 && box.right <= width && box.top >= 0 && box.bottom <= height)
        << what << ": \"" << box.text << "\" runs off the picture at " << box.left << "," << box.top << " - "
        << box.right << "," << box.bottom;
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const TextBox &a = boxes[i], &b = boxes[j];
      // Boxes overlap only if they do so both across and down; the strict comparisons let edges
      // that just touch pass.
      EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
          << what << ": \"" << a.text << "\" and \"" << b.text << "\" overlap";
    }
  }
  ASSERT_TRUE(std::regex_search(svg, m, std::regex("<rect x=\"([0-9.]+)\" y=\"([0-9.]+)\" width=\"([0-9]+)\" "
                                                   "height=\"([0-9]+)\" fill=\"none\"/>")))
      << what;
  const double left = std::stod(m[1]), top = std::stod(m[2]);
  const double right = left + std::stod(m[3]), bottom = top + std::stod(m[4]);
  for (const auto& [x, y] : curveCoordinates(svg)) {
    // Stops at the first stray point, where a badly cut curve could otherwise report hundreds.
    ASSERT_TRUE(x >= left - 0.01 && x <= right + 0.01 && y >= top - 0.01 && y <= bottom + 0.01) << what << ": " << x
                                                                                               << "," << y;
  }
}

// The elements a picture is made of, counted by their id or class.
std::map<std::string, std::size_t> elements(const std::string& svg) {
  std::map<std::string, std::size_t> counts;
  // A trailing number stays out of the key, so the ids curve-1, curve-2 and so on are counted
  // together as curve-.
  const std::regex named("(id|class)=\"([a-z-]+)[0-9]*\"");
  for (auto m = std::sregex_iterator(svg.begin(), svg.end(), named); m != std::sregex_iterator(); ++m) {
    ++counts[(*m)[2]];
  }
  return counts;
}

std::vector<std::string> texts(const std::string& svg, const std::string& group) {
  std::vector<std::string> found;
  const std::size_t start = svg.find("<g id=\"" + group + "\"");
  if (start == std::string::npos) return found;
  // Ends at the first closing g, so the group asked for must not hold another group.
  const std::string part = svg.substr(start, svg.find("</g>", start) - start);
  const std::regex text("<text[^>]*>([^<]*)<");
  for (auto m = std::sregex_iterator(part.begin(), part.end(), text); m != std::sregex_iterator(); ++m) {
    found.push_back((*m)[1]);
  }
  return found;
}

struct Fixture {
  // The fixtures are written as positional lists, so moving a field or adding one in the middle
  // shifts their values. The fields after voltages may be left out.
  std::string what;
  std::size_t curves;
  std::function<double(std::size_t curve, double volts)> current;  // NaN: no field
  std::vector<double> voltages;
  std::string tableName = "BJT_Transistor_vi.csv";
  bool parameters = false, loadLine = false, knees = false;
  std::string note;
  std::optional<double> vceMax, icMax;
};

// The same picture in both layouts.
std::pair<std::string, std::string> drawBoth(const Fixture& f) {
  CurveReducer reducer(f.curves);
  std::vector<double> row(f.curves);
  std::vector<CurvePoint> knees;
  if (f.vceMax) reducer.limitVoltages(*f.vceMax);
  for (double v : f.voltages) {
    for (std::size_t j = 0; j < f.curves; ++j) row[j] = f.current(j, v);
    reducer.addRow(v, row);
  }
  // The knees are set on the curves, 0.05 V further along for each. In the view cut at 4.5 mA
  // those of the last two curves, at about 5.6 and 6.7 mA, fall outside.
  for (std::size_t j = 0; j < f.curves && f.knees; ++j) knees.push_back({0.05 * j, f.current(j, 0.05 * j)});
  const std::vector<CurveName> names = namesFor(f.curves);
  const TransistorParameters parameters{};
  const LoadLine line{13.8, 2212.5};
  std::vector<OperatingPoint> points;
  // Walks up in steps of 0.01 V to the first place where the curve reaches the falling load line,
  // and takes the line's current there. A curve at 0 mA stays under the line up to 13.8 V, and NaN
  // compares false, so such curves get no operating point.
  for (std::size_t j = 0; j < f.curves && f.loadLine; ++j) {
    for (double v = 0; v < 13.8; v += 0.01) {
      if (f.current(j, v) >= line.milliamperesAt(v)) {
        points.push_back({j, {v, line.milliamperesAt(v)}});
        break;
      }
    }
  }
  PictureContent content;
  content.tableName = f.tableName;
  content.names = names;
  content.parameters = f.parameters ? &parameters : nullptr;
  content.axes = chooseAxes(reducer, f.vceMax, f.icMax);
  content.knees = knees;
  content.loadLine = f.loadLine ? &line : nullptr;
  content.operatingPoints = points;
  content.note = f.note;
  StringSink wide, narrow;
  drawPicture(content, reducer, wide);
  // Only the layout changes; the reducer, axes and points are shared, so a difference between the
  // two texts comes from the layout alone.
  content.layout = NARROW_LAYOUT;
  drawPicture(content, reducer, narrow);
  return {wide.text, narrow.text};
}

const std::vector<Fixture>& fixtures() {
  // A steep rise of 1 mA per 0.045 V, then a flat part of 3.5 mA times the curve's index, tilted
  // by 1 % a volt: curve 2 bends near 0.315 V and reaches 7 * 1.2 = 8.4 mA at 20 V.
  const auto transistor = [](std::size_t j, double v) { return std::min(v / 0.045, 3.5 * j) * (1 + v / 100); };
  std::vector<double> grid{0.0};
  for (double v = 0.05; v <= 20.0; v += 0.05) grid.push_back(v);
  // Static because a reference to it is returned. The cases strain different parts: curves too
  // close for a label each, a title and a note too long for one line, a curve of NaN, ticks with
  // six digits or tiny fractions, and a view so small that only about ten rows of the grid fall in
  // it.
  static const std::vector<Fixture> all{
      {"seven curves, their parameters, a load line and the knees", 7, transistor, grid, "BJT_Transistor_vi.csv",
       true, true, true},
      {"two hundred curves and a load line", 200, [](std::size_t j, double v) { return std::min(v, 0.4 * j); }, grid,
       "t.csv", false, true},
      {"a long name, a note and a curve without a point", 3,
       [](std::size_t j, double v) { return j == 2 ? NAN : v * (j + 1); }, {0.0, 20.0},
       std::string(300, 'd') + "/the_end.csv", true, false, false,
       "Neighbouring curves lie 0.084 mA apart at 20 V, closer than the table's 0.1 mA shows: drawn from the model"},
      {"labels of many digits", 4, [](std::size_t j, double v) { return 4.2e-4 * j * v / 123456.0; },
       {0.0, 61728.0, 123456.0}},
      {"a view cut at both axes", 7, transistor, grid, "BJT_Transistor_vi.csv", true, false, true, "", 0.45, 4.5},
  };
  return all;
}

TEST(SvgPicture, TheNarrowLayoutIsLegibleAndDrawsWhatTheWideOneDraws) {
  for (const Fixture& f : fixtures()) {
    const auto [wide, narrow] = drawBoth(f);
    expectLegible(wide, "wide: " + f.what);
    expectLegible(narrow, "narrow: " + f.what);
    EXPECT_NE(narrow.find("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"400\""),
              std::string::npos);
    std::map<std::string, std::size_t> drawn = elements(narrow), wideDrawn = elements(wide);
    // Reading a missing key with [] adds it with 0, so pictures without such labels compare 0 with
    // 0; the erasures then take the key out of both maps before they are compared.
    EXPECT_LE(drawn["operating-point-label"], wideDrawn["operating-point-label"]);
    drawn.erase("operating-point-label");
    wideDrawn.erase("operating-point-label");
    EXPECT_EQ(drawn, wideDrawn) << f.what;
    EXPECT_EQ(legendLabels(narrow), legendLabels(wide)) << f.what;
    // Of the operating points' labels those that fit the smaller plot.
    const std::vector<std::string> told = texts(wide, "operating-point-labels");
    std::size_t next = 0;
    for (const std::string& label : texts(narrow, "operating-point-labels")) {
      next = std::find(told.begin() + static_cast<std::ptrdiff_t>(next), told.end(), label) - told.begin();
      EXPECT_LT(next++, told.size()) << f.what << ": " << label;
    }
    // The ticks thinned, at the same values.
    for (const std::string group : {"voltage-ticks", "current-ticks"}) {
      const std::vector<std::string> all = texts(wide, group), shown = texts(narrow, group);
      EXPECT_GE(shown.size(), 3u) << f.what;
      // std::includes needs both lists ascending under the comparison it is given. As numbers the
      // ticks are; as text, 10 would sort before 5.
      EXPECT_TRUE(std::includes(all.begin(), all.end(), shown.begin(), shown.end(), [](auto& a, auto& b) {
        return std::stod(a) < std::stod(b);
      })) << f.what;
    }
  }
}

}  // namespace
}  // namespace plot
