// Template parsing: every written form, the program's templates, every error.
#include "recio/format/templates/template.h"

#include <string>

#include <gtest/gtest.h>

#include "recio/errors/catalogue.h"
#include "tests/recio/format/format_text.h"

namespace recio::detail {
namespace {

// Folds both outcomes of a parse into one string, the error number or the described elements. A
// case that fails in the wrong way therefore prints what the parser did give instead of only a
// mismatch.
std::string parsed(const std::string& text) {
  ParsedFormat format;
  std::int32_t rc = parseTemplate(text, format);
  if (rc != 0) return std::string("error ") + std::to_string(rc);
  return test::describe(format);
}

// The expected text is the notation of test::describe: elements parted by blanks, a group as "20(
// ... )", a literal between single quotes with its inner quotes not doubled, and "END>n" last,
// where n is the index of the element at which reversion resumes.
struct ParseCase {
  const char* text;
  const char* elements;
};

TEST(ParseTemplate, ProgramTemplates) {
  // The digits before the first parenthesis leave no element. To check an END number, count from
  // 0, with each group's opening and closing as elements of their own: in the third template "/"
  // is 0, "5(" to ")" are 1 to 4, I25.1 is 5, "/" is 6, so the last outer group opens at 7.
  // Without a group the number is 0, the template's start.
  const ParseCase cases[] = {
      {"1000(f5.1,20(:\",\",f5.1))", "F5.1 20( : ',' F5.1 ) END>1"},
      {"1000(\"V_CE V\"20(:\",\",f4.1,\" uA\"))", "'V_CE V' 20( : ',' F4.1 ' uA' ) END>1"},
      {"2000(/5(g25.15/),i25/2(g25.15/))", "/ 5( G25.15E2 / ) I25.1 / 2( G25.15E2 / ) END>7"},
      {"2000(a)", "A END>0"},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(parsed(c.text), c.elements) << c.text;
}

TEST(ParseTemplate, ParameterFileTemplateLeavesNoTraceOfItsWhitespace) {
  ParsedFormat format;
  ASSERT_EQ(parseTemplate(test::parameterFileTemplate(), format), 0);
  // One title literal, eight items of three elements each (slash, data descriptor, literal) and a
  // closing slash make 26.
  ASSERT_EQ(format.size(), 27u);  // 26 elements and the template end
  EXPECT_EQ(test::describe(format, format[0]), "'Data file for BJT model and v-i courve plotter'");
  for (int item = 0; item < 8; ++item) {
    // Item 5 starts at 1 + 3 * 5 = 16, so its I25.1 is at 17 and its literal at 18, the one
    // compared in full below.
    const std::size_t at = 1 + 3 * static_cast<std::size_t>(item);
    EXPECT_EQ(test::describe(format, format[at]), "/");
    EXPECT_EQ(test::describe(format, format[at + 1]), item == 5 ? "I25.1" : "G25.15E2");
    // The comma must come first: a blank kept from the template's layout would show up ahead of
    // it.
    EXPECT_EQ(format.literalText(format[at + 2]).substr(0, 1), ",");
  }
  EXPECT_EQ(format.literalText(format[18]),
            ",NIBasee, number of v-i plots; IBase = i*IBDelta+VTransistion, i=0,NIBase");
  EXPECT_EQ(test::describe(format, format[25]), "/");
  EXPECT_EQ(test::describe(format, format[26]), "END>0");
}

TEST(ParseTemplate, UsageNotesTemplateKeepsDoubledSlashesAndReducesDoubledQuotes) {
  ParsedFormat format;
  ASSERT_EQ(parseTemplate(test::usageNotesTemplate(), format), 0);
  // Searching the joined description checks neighbouring elements together: "/ /" shows that a
  // doubled slash stays two elements, which end two records when walked.
  std::string all = test::describe(format);
  EXPECT_NE(all.find("'There are no warranties on this program, express or implied.' / /"), std::string::npos);
  EXPECT_NE(all.find("'type \"XY (scatter)\", of type \"data points connected by lines' /"), std::string::npos);
  EXPECT_NE(all.find("'without markers.\"' / END>0"), std::string::npos);
}

TEST(ParseTemplate, WrittenForms) {
  // The expected side also pins the defaults: I5 gains ".1", E12.4 gains "E2", and X and P count
  // as 1. Width 0 drops width and decimals for E and G, yet F0.3 keeps its zero. Blanks vanish
  // inside descriptors, so "T 1 2" is T12, but stay inside a Hollerith text. In the nested case
  // the reversion point is the outer group of the last pair, element 3, not the inner one.
  const ParseCase cases[] = {
      // separators, blanks and tabs, case
      {"(3X,A)", "3X A END>0"},
      {"(3X A)", "3X A END>0"},
      {"  (\ti 5 ,\t2 0 x)", "I5.1 20X END>0"},
      {"(2I5)", "2I5.1 END>0"},
      {"()", "END>0"},
      {"(2(,I5))", "2( I5.1 ) END>0"},
      {"(I5)trailing ' text", "I5.1 END>0"},
      {"123(A)", "A END>0"},
      // integer forms
      {"(I,I0,I7.3,B8.8,O,Z4,2z12.0)", "I I0.1 I7.3 B8.8 O Z4.1 2Z12.0 END>0"},
      // real forms
      {"(F0.3,f10.4,E12.4,e12.4e3,E12.4D3,D9.2,d9.2E3)", "F0.3 F10.4 E12.4E2 E12.4E3 E12.4D3 D9.2E2 D9.2E3 END>0"},
      {"(ES10.3,es10.3e1,EN11.2,E N11.2E4,G25.15,g10.3d3,Q20.10)",
       "ES10.3E2 ES10.3E1 EN11.2E2 EN11.2E4 G25.15E2 G10.3D3 Q20.10 END>0"},
      {"(F,E,D,G,ES,EN,E0.5,G0.5)", "F E D G ES EN E G END>0"},
      {"(L,L3,A,A0,A12,3A2)", "L L3 A A0 A12 3A2 END>0"},
      // literals
      {"('it''s',\"say \"\"hi\"\"\",'a\"b',\"c'd\")", "'it's' 'say \"hi\"' 'a\"b' 'c'd' END>0"},
      {"(3Habc,2H  ,1H')", "'abc' '  ' ''' END>0"},
      {"('' \"\")", "'' '' END>0"},
      // control descriptors
      {"(/,3/,:,X,5X,T10,TL3,tr4,T 1 2)", "/ 3/ : 1X 5X T10 TL3 TR4 T12 END>0"},
      {"(P,2P,-2P,0P,+1P,S,SP,SS,BN,BZ,$,\\,Q)", "1P 2P -2P 0P 1P S SP SS BN BZ $ $ Q END>0"},
      {"(S)", "S END>0"},
      {"(1PE12.4,-2PF6.2,2PG25.15)", "1P E12.4E2 -2P F6.2 2P G25.15E2 END>0"},
      // groups and the reversion point
      {"(I5,2(A,3(F5.1)),'x',4(L2))", "I5.1 2( A 3( F5.1 ) ) 'x' 4( L2 ) END>8"},
      {"('a',2(),(('b')))", "'a' 2(hollow ) 1( 1( 'b' ) ) END>3"},
      // numbers up to the limit
      {"(32767I127.127,E127.127E127)", "32767I127.127 E127.127E127 END>0"},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(parsed(c.text), c.elements) << c.text;
}

struct ErrorCase {
  const char* text;
  std::int32_t code;
};

TEST(ParseTemplate, ErrorsAndTheirNumbers) {
  // Neighbouring cases fix which error wins. In "abc"" the last two quotes read as one quote
  // within the text, so the literal never closes. 5H finds only four characters, the parenthesis
  // included. A count with nothing to repeat, as in "(I5,2)", is an illegal repeat count, and the
  // twenty-digit count must be refused without wrapping to a small one. 2S and 2BN are both
  // refused, but under different numbers.
  const ErrorCase cases[] = {
      {"(1X,'a)", FORMAT_UNMATCHED_QUOTES},
      {"(\"abc\"\"", FORMAT_UNMATCHED_QUOTES},
      {"1X,A)", FORMAT_MISSING_OPEN_PAREN},
      {"", FORMAT_MISSING_OPEN_PAREN},
      {"1000 ", FORMAT_MISSING_OPEN_PAREN},
      {"((A)", FORMAT_UNMATCHED_PARENS},
      {"(I5", FORMAT_UNMATCHED_PARENS},
      {"(I5,", FORMAT_UNMATCHED_PARENS},
      {"(2'ab')", NON_REPEATABLE_DESCRIPTOR},
      {"(2\"ab\")", NON_REPEATABLE_DESCRIPTOR},
      {"(2:)", NON_REPEATABLE_DESCRIPTOR},
      {"(2$)", NON_REPEATABLE_DESCRIPTOR},
      {"(2S)", NON_REPEATABLE_DESCRIPTOR},
      {"(2SP)", NON_REPEATABLE_DESCRIPTOR},
      {"(2T5)", NON_REPEATABLE_DESCRIPTOR},
      {"(2Q)", NON_REPEATABLE_DESCRIPTOR},
      {"(0I5)", ILLEGAL_REPEAT_COUNT},
      {"(32768I5)", ILLEGAL_REPEAT_COUNT},
      {"(-2X)", ILLEGAL_REPEAT_COUNT},
      {"(0/)", ILLEGAL_REPEAT_COUNT},
      {"(I5,2)", ILLEGAL_REPEAT_COUNT},
      {"(2BN)", ILLEGAL_REPEAT_COUNT},
      {"(2BZ)", ILLEGAL_REPEAT_COUNT},
      {"(0H)", ILLEGAL_REPEAT_COUNT},
      {"(99999999999999999999I5)", ILLEGAL_REPEAT_COUNT},
      {"(5Habc)", HOLLERITH_COUNT_EXCEEDS},
      {"(F5)", FORMAT_STRING_ERROR},
      {"(F5.)", FORMAT_STRING_ERROR},
      {"(G25)", FORMAT_STRING_ERROR},
      {"(E10.3E)", FORMAT_STRING_ERROR},
      {"(I5.)", FORMAT_STRING_ERROR},
      {"(W5)", FORMAT_STRING_ERROR},
      {"(D0.5)", FORMAT_STRING_ERROR},
      {"(L0)", FORMAT_STRING_ERROR},
      {"(T)", FORMAT_STRING_ERROR},
      {"(TL)", FORMAT_STRING_ERROR},
      {"(SX)", FORMAT_STRING_ERROR},
      {"(H)", FORMAT_STRING_ERROR},
      {"(I5,,I5)", FORMAT_STRING_ERROR},
      {"(,I5)", FORMAT_STRING_ERROR},  // the template's own parenthesis is no element
      {"(+X)", FORMAT_STRING_ERROR},
      {"(F32768.1)", FORMAT_STRING_ERROR},
      {"(F5.99999999999)", FORMAT_STRING_ERROR},
      {"(E10.3E40000)", FORMAT_STRING_ERROR},
      {"(40000P)", FORMAT_STRING_ERROR},
  };
  for (const ErrorCase& c : cases) EXPECT_EQ(parsed(c.text), std::string("error ") + std::to_string(c.code)) << c.text;
}

TEST(ParseTemplate, AFailedParseLeavesTheTargetAsItWas) {
  ParsedFormat format;
  ASSERT_EQ(parseTemplate("(I5)", format), 0);
  // The error shows only after I5 has been read, so elements stored in the target as they are
  // parsed would already have overwritten the old ones.
  EXPECT_EQ(parseTemplate("(I5", format), FORMAT_UNMATCHED_PARENS);
  EXPECT_EQ(test::describe(format), "I5.1 END>0");
  EXPECT_TRUE(format.hasDataDescriptor());
  // A successful parse into a used object must replace everything, the data flag too: one left
  // over from "(I5)" would still say true here.
  ASSERT_EQ(parseTemplate("('x',/)", format), 0);
  EXPECT_FALSE(format.hasDataDescriptor());
}

}  // namespace
}  // namespace recio::detail
