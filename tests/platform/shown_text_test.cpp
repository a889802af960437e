// Text from outside as messages show it: foreign bytes escaped, UTF-8 kept,
// a long text cut with its length.
#include "platform/shown_text.h"

#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

// Runs byte strings through escapedText and shownText and compares the results with exact expected
// text. The first test takes escaping alone: a byte outside a well-formed character becomes \x and
// two lowercase hex digits, while its valid neighbours stay. The second takes the limit, the
// optional quote and the length note that shownText adds.
TEST(ShownText, ForeignBytesAreEscapedAndCharactersKept) {
  struct Case {
    const char* what;
    // A std::string and not a char pointer, because the control case holds a zero byte and gives
    // its length of 9 explicitly.
    std::string text;
    std::string shown;
  } const cases[] = {
      {"printable ASCII", "a b~\\/", "a b~\\/"},
      {"controls and DEL", std::string("\x1b[2J\r\n\t\0\x7f", 9), "\\x1b[2J\\x0d\\x0a\\x09\\x00\\x7f"},
      {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"U+00A0, the first kept", "\xc2\xa0", "\xc2\xa0"},
      {"a C1 control (CSI)", "\xc2\x9b" "31m", "\\xc2\\x9b31m"},
      {"a lone 8-bit CSI", "\x9b" "31m", "\\x9b31m"},
      {"Latin-1", "caf\xe9", "caf\\xe9"},
      {"overlong", "\xc0\xaf\xe0\x80\xaf", "\\xc0\\xaf\\xe0\\x80\\xaf"},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"cut short", "x\xe2\x82", "x\\xe2\\x82"},
      {"a character after a cut one", "\xe2\xc3\xa9", "\\xe2\xc3\xa9"},
  };
  for (const Case& c : cases) EXPECT_EQ(escapedText(c.text), c.shown) << c.what;
}

TEST(ShownText, ALongTextIsCutAfterTheLimitWithItsLengthAfterTheQuote) {
  const std::string limit(SHOWN_TEXT_LIMIT, 'x');
  // Exactly at the limit nothing is cut, and without a second argument no quote is put around the
  // text.
  EXPECT_EQ(shownText(limit), limit);
  // 161 is the limit of 160 bytes plus the "y".
  EXPECT_EQ(shownText(limit + "y", "'"), "'" + limit + "'... (161 bytes)");
  // The bytes are counted as they come, before they are escaped.
  EXPECT_EQ(shownText(std::string(SHOWN_TEXT_LIMIT + 1, '\x1b'), "\""),
            "\"" + [] {
              std::string escaped;
              // Each kept byte is shown as four characters, so 160 bytes become 640 while the note
              // still says 161.
              for (std::size_t i = 0; i < SHOWN_TEXT_LIMIT; ++i) escaped += "\\x1b";
              return escaped;
            }() + "\"... (161 bytes)");
  EXPECT_EQ(shownText("", "\""), "\"\"");
}

}  // namespace
}  // namespace platform
