// Text that goes into the picture stays well-formed XML whatever its bytes.
#include "plot/svg_picture.h"

#include <gtest/gtest.h>

namespace plot {
namespace {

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
  for (const auto& c : cases) EXPECT_EQ(xmlText(c.text), c.xml) << c.text;
}

}  // namespace
}  // namespace plot
