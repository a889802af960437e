// Text that goes into the picture stays well-formed XML whatever its bytes;
// the program's labels get their subscripts and numbers their forms.
#include "plot/svg_text.h"

#include <cmath>

#include <gtest/gtest.h>

namespace plot {
namespace {

// These tests pin how text reaches an SVG picture: bytes become XML-safe text, label markup
// becomes tspans or plain text, and numbers become short strings. Widths are then measured on that
// same label markup, and font size or a cut is chosen from them. Expected values are exact strings
// wherever the output is markup, so a change in spacing or attribute order fails here.
TEST(XmlText, EscapesMarkupAndReplacesWhatIsNoXmlCharacter) {
  struct {
    std::string_view text;
    std::string_view xml;
  } const cases[] = {
      {"BJT_Transistor_vi.csv", "BJT_Transistor_vi.csv"},
      {"a&b<c>\"d\"'e'", "a&amp;b&lt;c&gt;&quot;d&quot;&apos;e&apos;"},
      {"Kennlinie_\xc3\xa4\xe2\x82\xac\xf0\x9f\x93\x88.csv", "Kennlinie_\xc3\xa4\xe2\x82\xac\xf0\x9f\x93\x88.csv"},
      {"tab\there", "tab\there"},
      {"bell\x07", "bell\xef\xbf\xbd"},
      {std::string_view("nul\0x", 5), "nul\xef\xbf\xbdx"},
      {"latin1 \xe4.csv", "latin1 \xef\xbf\xbd.csv"},           // a lone lead byte
      {"cut \xe2\x82", "cut \xef\xbf\xbd\xef\xbf\xbd"},         // a sequence cut short
      {"overlong \xc0\xaf", "overlong \xef\xbf\xbd\xef\xbf\xbd"},
      {"surrogate \xed\xa0\x80", "surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"nonchar \xef\xbf\xbf", "nonchar \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"too high \xf4\x90\x80\x80", "too high \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
  };
  // Each byte that cannot stand gets its own U+FFFD, so the three bytes of a surrogate give three.
  // U+FFFF is well-formed UTF-8 but no XML character, and is replaced the same way.
  for (const auto& c : cases) EXPECT_EQ(xmlText(c.text), c.xml) << c.text;
}

TEST(RichText, SubscriptsGoDownAndTheTextAfterThemBackUp) {
  // The second tspan undoes the shift, because dy moves all text that follows it. Both sizes
  // tested fit a quarter of the font size: 15 gives 3.75, written 3.8, and 12 gives 3.
  EXPECT_EQ(richText("I_{C} (mA)", 15),
            "I<tspan font-size=\"10\" dy=\"3.8\">C</tspan><tspan dy=\"-3.8\"> (mA)</tspan>");
  EXPECT_EQ(richText("I_{B}", 15), "I<tspan font-size=\"10\" dy=\"3.8\">B</tspan>");
  EXPECT_EQ(richText("a<b & R_{sat} = 45", 15),
            "a&lt;b &amp; R<tspan font-size=\"10\" dy=\"3.8\">sat</tspan><tspan dy=\"-3.8\"> = 45</tspan>");
  // Only a complete _{...} is markup; a bare underscore or an unclosed brace stays literal.
  EXPECT_EQ(richText("no subscript_ here_{", 15), "no subscript_ here_{");
  EXPECT_EQ(plainText("V_{CE} = 5 V, I_{C}"), "VCE = 5 V, IC");
  EXPECT_EQ(textElement("x=\"1\"", "I_{C}", 12),
            "<text xml:space=\"preserve\" x=\"1\" font-size=\"12\">I<tspan font-size=\"8\" dy=\"3\">C</tspan></text>");
}

TEST(NumberForms, SignificantFixedAndPrefixed) {
  EXPECT_EQ(formatSignificant(30.000000000000004, 12), "30");
  EXPECT_EQ(formatSignificant(-0.0, 6), "0");
  EXPECT_EQ(formatSignificant(0.527027027, 6), "0.527027");
  // Rounding leaves a negative zero, whose sign must not show.
  EXPECT_EQ(formatFixed(-0.04, 1), "0.0");
  EXPECT_EQ(formatFixed(2.25, 1), "2.2");  // binary 2.25 exactly: to even, as printf
  struct {
    double value;
    const char* unit;
    const char* text;
  } const cases[] = {
      {2e-7, "A", "200 nA"},           {45.0, "\xce\xa9", "45 \xce\xa9"}, {2200.0, "\xce\xa9", "2.2 k\xce\xa9"},
      {1e-5, "A", "10 \xc2\xb5" "A"}, {999.96e-9, "A", "1 \xc2\xb5" "A"},  {100.0, "V", "100 V"},
      {0.0, "V", "0 V"},              {1e-15, "A", "0.001 pA"},          {5e12, "\xce\xa9", "5000 G\xce\xa9"},
      {-0.012, "A", "-12 mA"},         {INFINITY, "V", "inf V"},
  };
  // The prefix follows the rounded value: 999.96 nA would round to 1000 nA, so it reads 1 µA.
  // Beyond p and G the number itself shrinks or grows.
  for (const auto& c : cases) EXPECT_EQ(formatWithPrefix(c.value, c.unit), c.text) << c.value;
}

TEST(TextWidth, DejaVuSansAdvancesAndTheCutThatKeepsTheEnd) {
  // At size 2048, the font's units per em, widths equal the raw advances.
  EXPECT_DOUBLE_EQ(textWidth("0", 2048), 1303);
  EXPECT_DOUBLE_EQ(textWidth("I_{C}", 2048), 604 + 1430 * 2.0 / 3.0);  // a subscript at two thirds
  EXPECT_DOUBLE_EQ(textWidth("\xc2\xb5", 2048), 2100);                  // beyond ASCII: the widest
  EXPECT_EQ(fittingFontSize("abc", 12, 1000, 7), 12);
  // The minimum of 7 wins even though the text still overflows.
  EXPECT_EQ(fittingFontSize(std::string(100, 'm'), 12, 100, 7), 7);
  const double size = fittingFontSize("100 \xc2\xb5" "A (no point)", 12, 96, 7);
  EXPECT_LT(size, 12);
  EXPECT_LE(textWidth("100 \xc2\xb5" "A (no point)", size), 96);
  const std::string cut = cutToFit("runs/\xc3\xa4\xc3\xa4\xc3\xa4/BJT_Transistor_vi.csv", 10, 120);
  EXPECT_TRUE(cut.starts_with("\xe2\x80\xa6"));
  EXPECT_TRUE(cut.ends_with("BJT_Transistor_vi.csv"));
  EXPECT_LE(textWidth(cut, 10), 120);
  // A split ä would leave a stray byte, which xmlText would replace, making the two differ.
  EXPECT_EQ(xmlText(cut), cut);  // cut between characters, never inside one
  EXPECT_EQ(cutToFit("short.csv", 10, 120), "short.csv");
}

}  // namespace
}  // namespace plot
