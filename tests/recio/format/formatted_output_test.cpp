// WRITE statements through templates: the records they make on files, the
// console and internal buffers, the control descriptors, and their errors.
#include "recio/format/statements/formatted_output.h"

#include <bit>
#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

#include <xmmintrin.h>

#include <gtest/gtest.h>

#include "app/parameter_file.h"
#include "recio/errors/catalogue.h"
#include "recio/format/statements/item_kind.h"
#include "recio/format/templates/template.h"
#include "tests/support/layer_fixture.h"

namespace recio::testing {
using namespace recio::detail;
namespace {

const std::string FILE_NAME = "out.txt";

DataItem reals(const std::vector<double>& values) { return DataItem::real64Array(values.data(), values.size()); }

DataItem integers(const std::vector<std::int32_t>& values) {
  return {ItemShape::array, KIND_INTEGER32, const_cast<std::int32_t*>(values.data()), 0, values.size()};
}

// 0.0, 1.0, 2.0, ... as many as asked.
std::vector<double> counting(int n) {
  std::vector<double> values;
  for (int i = 0; i < n; ++i) values.push_back(i);
  return values;
}

IoStatement statementOn(std::int32_t unit, std::string_view text, std::span<const DataItem> items) {
  return {.unit = UnitDesignation::unit(unit), .format = FormatDesignation::of(text), .items = items};
}

class WriteStatement : public FakeLayer {
 protected:
  // One WRITE on unit 13 connected to a fresh file; the file after CLOSE.
  std::string fileOf(std::string_view text, std::span<const DataItem> items) {
    openStatement(13, FILE_NAME.data(), FILE_NAME.size());
    write(statementOn(13, text, items));
    closeStatement(13);
    return os.files[FILE_NAME].data;
  }
  std::string fileOf(std::string_view text, const DataItem& item) { return fileOf(text, std::span(&item, 1)); }
  std::string fileOf(std::string_view text) { return fileOf(text, std::span<const DataItem>{}); }

  // One WRITE on unit * ; what standard output received.
  std::string consoleOf(std::string_view text, std::span<const DataItem> items) {
    os.standardOutput.clear();
    write({.unit = UnitDesignation::defaultUnit(), .format = FormatDesignation::of(text), .items = items});
    return os.standardOutput;
  }
  std::string consoleOf(std::string_view text, const DataItem& item) { return consoleOf(text, std::span(&item, 1)); }

  // The message line of the report that ended the program.
  std::string reportedMessage() const {
    const std::size_t first = os.standardError.find("\r\n? ");
    if (first == std::string::npos) return "";
    const std::size_t end = os.standardError.find("\r\n", first + 4);
    return os.standardError.substr(first + 4, end - first - 4);
  }
};

// ---------------------------------------------------------------- records

// The program's own parameter-file template, with its tabs and blanks.
const std::string_view PARAMETER_TEMPLATE = bjt::parameterWriteTemplate();

TEST_F(WriteStatement, ParameterFileIsTenRecordsEndingWithAnEmptyOne) {
  const double beta = 350.0, resistance = 45.0, early = 100.0, ic0 = 200.0, delta = 10.0, step = 1.0, max = 20.0;
  const std::int32_t curves = 6;
  const DataItem items[] = {DataItem::real64(beta), DataItem::real64(resistance), DataItem::real64(early),
                            DataItem::real64(ic0),  DataItem::real64(delta),      DataItem::integer32(curves),
                            DataItem::real64(step), DataItem::real64(max)};
  EXPECT_EQ(fileOf(PARAMETER_TEMPLATE, items),
            "Data file for BJT model and v-i courve plotter\r\n"
            "     350.000000000000    ,beta\r\n"
            "     45.0000000000000    ,Saturation_Resistance, Ohms; typically 100 Ohms or less\r\n"
            "     100.000000000000    ,Early voltage, typically 50 Volts to 100 Volts\r\n"
            "     200.000000000000    ,IC0, picoamps; collector leakage current\r\n"
            "     10.0000000000000    ,IBDelta, microamps; difference in base currents for v-i plots\r\n"
            "                        6,NIBasee, number of v-i plots; IBase = i*IBDelta+VTransistion, i=0,NIBase\r\n"
            "     1.00000000000000    ,V_CEDelta, Volts; plot granularity in constant current region\r\n"
            "     20.0000000000000    ,V_CEMax, Volts; maximum drain voltage for v-i plots\r\n"
            "\r\n");
}

// The curve-table header: V_CE V, then ",<F4.1> uA" per item.
std::string headerRecord(int from, int to) {
  std::string text;
  for (int i = from; i < to; ++i) text += (i < 10 ? ", " : ",") + std::to_string(i) + ".0 uA";
  return text;
}

TEST_F(WriteStatement, HeaderTemplateStopsAtTheColonAndRevertsToItsGroup) {
  const std::string header = "1000(\"V_CE V\"20(:\",\",f4.1,\" uA\"))";
  struct Case {
    int items;
    std::string file;
  };
  const Case cases[] = {
      {7, "V_CE V" + headerRecord(0, 7) + "\r\n"},
      // The group is used up exactly: the template's end starts no record.
      {20, "V_CE V" + headerRecord(0, 20) + "\r\n"},
      {21, "V_CE V" + headerRecord(0, 20) + "\r\n" + headerRecord(20, 21) + "\r\n"},
      {41, "V_CE V" + headerRecord(0, 20) + "\r\n" + headerRecord(20, 40) + "\r\n" + headerRecord(40, 41) + "\r\n"},
  };
  for (const Case& c : cases) {
    const std::vector<double> values = counting(c.items);
    os.files.clear();
    EXPECT_EQ(fileOf(header, reals(values)), c.file) << c.items << " items";
  }
}

TEST_F(WriteStatement, TemplatesEndTheirRecordsAtSlashesEndsAndTheStatementEnd) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> items;
    std::string file;
  };
  const Case cases[] = {
      // A template with no group starts over for each record.
      {"(i2,i2)", {1, 2, 3, 4, 5}, " 1 2\r\n 3 4\r\n 5\r\n"},
      {"(i2,'|')", {1, 2}, " 1|\r\n 2|\r\n"},
      // The slash's count ends as many records; a trailing slash leaves an empty one.
      {"(i2,3/)", {7}, " 7\r\n\r\n\r\n\r\n"},
      {"('a',i2/'b')", {7}, "a 7\r\nb\r\n"},
      // Reversion goes to the last top-level group, not the first one.
      {"('<'2(i2)'>'3(i2))", {1, 2, 3, 4, 5, 6, 7}, "< 1 2> 3 4 5\r\n 6 7\r\n"},
      // A repeated data descriptor still owed a repeat stops the controls after the last item.
      {"(3i2,'x')", {1, 2}, " 1 2\r\n"},
      // No items: the leading controls, up to a data descriptor, a colon or the end.
      {"('title'/'second',i3,'after')", {}, "title\r\nsecond\r\n"},
      {"('a',2/)", {}, "a\r\n\r\n\r\n"},
      {"(:'x')", {}, "\r\n"},
      {"()", {}, "\r\n"},
  };
  for (const Case& c : cases) {
    os.files.clear();
    const std::string file = c.items.empty() ? fileOf(c.text) : fileOf(c.text, integers(c.items));
    EXPECT_EQ(file, c.file) << c.text;
  }
}

TEST_F(WriteStatement, AStatementSplitOverCallsKeepsItsWalkAndRecord) {
  const std::string text = "(i2,'|',i2)";
  const std::int32_t one = 1, two = 2, three = 3;
  openStatement(13, FILE_NAME.data(), FILE_NAME.size());
  ASSERT_EQ(executeWrite({.begin = true, .end = false, .unit = UnitDesignation::unit(13),
                          .format = FormatDesignation::of(text)}), 0);
  for (const std::int32_t* value : {&one, &two, &three}) {
    const DataItem item = DataItem::integer32(*value);
    ASSERT_EQ(executeWrite({.begin = false, .end = false, .unit = UnitDesignation::unit(13),
                            .format = FormatDesignation::of(text), .items = std::span(&item, 1)}), 0);
  }
  ASSERT_EQ(executeWrite({.begin = false, .end = true, .unit = UnitDesignation::unit(13),
                          .format = FormatDesignation::of(text)}), 0);
  EXPECT_EQ(os.lockDepth(), 0);
  closeStatement(13);
  EXPECT_EQ(os.files[FILE_NAME].data, " 1| 2\r\n 3|\r\n");
}

TEST_F(WriteStatement, AKeptParsedFormStartsEveryStatementAtItsBeginning) {
  const std::string text = "(i2,'|',i2)";
  ParsedFormat parsed;
  ASSERT_EQ(parseTemplate(text, parsed), 0);
  openStatement(13, FILE_NAME.data(), FILE_NAME.size());
  for (const std::int32_t value : {1, 2}) {
    const DataItem item = DataItem::integer32(value);
    write({.unit = UnitDesignation::unit(13), .format = FormatDesignation::of(text, &parsed),
           .items = std::span(&item, 1)});
  }
  closeStatement(13);
  EXPECT_EQ(os.files[FILE_NAME].data, " 1|\r\n 2|\r\n");
}

// A KeptFormat parses its text once, when it is made; a text that does not
// parse is handed to every statement as text, each failing as the text
// alone fails.
TEST_F(WriteStatement, AKeptTemplateIsParsedOnceAndOneThatDoesNotParseFailsEachStatement) {
  KeptFormat kept("(i2,'|')");
  const FormatDesignation first = kept.designation();
  ASSERT_NE(first.parsed, nullptr);
  EXPECT_EQ(kept.designation().parsed, first.parsed);

  KeptFormat broken("(i2,'|)");
  const std::int32_t value = 1;
  const DataItem item = DataItem::integer32(value);
  const std::int32_t expected = executeWrite({.unit = UnitDesignation::defaultUnit(),
                                              .format = FormatDesignation::of("(i2,'|)"), .items = std::span(&item, 1)});
  ASSERT_NE(expected, 0);
  for (int statement = 0; statement < 2; ++statement) {
    EXPECT_EQ(broken.designation().parsed, nullptr);
    EXPECT_EQ(executeWrite({.unit = UnitDesignation::defaultUnit(), .format = broken.designation(),
                            .items = std::span(&item, 1)}),
              expected);
  }
  EXPECT_EQ(os.standardOutput, "");
}

// ------------------------------------------------------ control descriptors

TEST_F(WriteStatement, MovesLeaveBlanksOnlyWhereTextFollows) {
  const std::string abc = "abc";
  struct Case {
    const char* text;
    std::string file;
  };
  const Case cases[] = {
      {"(a,t2,'X')", "aXc\r\n"},
      {"(a,tl1,'X')", "abX\r\n"},
      {"(a,tl9,'X')", "Xbc\r\n"},  // not before the first column
      {"(a,2x,'X')", "abc  X\r\n"},
      {"(a,tr2,'X')", "abc  X\r\n"},
      {"(t5,a)", "    abc\r\n"},
      {"(a,5x)", "abc\r\n"},       // a gap at the end is no part of the record
      {"(a,t9)", "abc\r\n"},
      {"(a,t1,'X',t7,'Y')", "Xbc   Y\r\n"},
      // A move past the first buffer's size, before and after text.
      {"(t1500,a)", std::string(1499, ' ') + "abc\r\n"},
      {"(a,t9000,'X')", "abc" + std::string(8996, ' ') + "X\r\n"},
  };
  for (const Case& c : cases) {
    os.files.clear();
    EXPECT_EQ(fileOf(c.text, DataItem::character(abc)), c.file) << c.text;
  }
}

TEST_F(WriteStatement, SignAndScaleModesActUntilChangedAndNeverLeakIntoTheNextStatement) {
  const std::vector<std::int32_t> signs = {1, 2, 3, 4};
  EXPECT_EQ(consoleOf("(sp,i3,ss,i3,sp,i3,s,i3)", integers(signs)), " +1  2 +3  4\r\n");
  const std::vector<double> value = {1.5, 1.5};
  EXPECT_EQ(consoleOf("(2p,f8.2,0p,f8.2)", reals(value)), "  150.00    1.50\r\n");

  // The next statement starts with no sign, no scale factor and its terminator.
  const double one = 1.5;
  EXPECT_EQ(consoleOf("(sp,2p,$,f8.2)", DataItem::real64(one)), " +150.00");
  EXPECT_EQ(consoleOf("(f8.2)", DataItem::real64(one)), "    1.50\r\n");
  EXPECT_EQ(consoleOf("(i3)", DataItem::integer32(signs[0])), "  1\r\n");
}

TEST_F(WriteStatement, DollarSuppressesTheTerminatorOfEveryRecordOfTheStatement) {
  const std::int32_t seven = 7;
  EXPECT_EQ(consoleOf("('a',i2,$)", DataItem::integer32(seven)), "a 7");
  EXPECT_EQ(consoleOf("('a',\\/'b')", std::span<const DataItem>{}), "ab");
  os.files.clear();
  EXPECT_EQ(fileOf("('prompt: ',$)"), "prompt: ");
}

// ------------------------------------------------------- internal buffers

// A buffer of `length` characters with a sentinel after it.
struct InternalBuffer {
  explicit InternalBuffer(std::size_t length) : length(length), text(length + 4, '#') {}
  UnitDesignation unit() { return UnitDesignation::internal(text.data(), length); }
  std::string record() const { return text.substr(0, length); }
  std::string sentinel() const { return text.substr(length); }
  std::size_t length;
  std::string text;
};

TEST_F(WriteStatement, RowBufferHoldsOneRecordFilledUpWithBlanks) {
  const std::string row = "1000(f5.1,20(:\",\",f5.1))";
  InternalBuffer buffer(1024);
  const std::vector<double> eight = counting(8);
  const DataItem item = reals(eight);
  write({.unit = buffer.unit(), .format = FormatDesignation::of(row), .items = std::span(&item, 1)});
  const std::string first = "  0.0,  1.0,  2.0,  3.0,  4.0,  5.0,  6.0,  7.0";
  ASSERT_EQ(first.size(), 47u);
  EXPECT_EQ(buffer.record(), first + std::string(977, ' '));
  EXPECT_EQ(buffer.sentinel(), "####");

  // After reversion the second record finds no room and is dropped quietly.
  const std::vector<double> many = counting(30);
  const DataItem all = reals(many);
  write({.unit = buffer.unit(), .format = FormatDesignation::of(row), .items = std::span(&all, 1)});
  std::string twentyOne = "  0.0";
  for (int i = 1; i <= 20; ++i) twentyOne += (i < 10 ? ",  " : ", ") + std::to_string(i) + ".0";
  EXPECT_EQ(buffer.record(), twentyOne + std::string(1024 - twentyOne.size(), ' '));
  EXPECT_EQ(buffer.sentinel(), "####");
  EXPECT_EQ(os.standardError, "");
}

TEST_F(WriteStatement, InternalRecordLongerThanTheBufferKeepsWhatFits) {
  InternalBuffer buffer(5);
  const std::string text = "BJT_input_data.txt";
  const DataItem item = DataItem::character(text);
  write({.unit = buffer.unit(), .format = FormatDesignation::of("('>',a,'<')"), .items = std::span(&item, 1)});
  EXPECT_EQ(buffer.record(), ">BJT_");
  EXPECT_EQ(buffer.sentinel(), "####");
}

TEST_F(WriteStatement, ArrayBufferTakesOneRecordPerElement) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
    std::string buffer;  // three elements of four characters, then the sentinel
  };
  const Case cases[] = {
      {"(a)", {"ab", "cd"}, "ab  cd  ####" "####"},
      // Records beyond the last element are dropped.
      {"(a)", {"ab", "cd", "ef", "gh"}, "ab  cd  ef  ####"},
      // A record longer than an element goes on into the next ones.
      {"(a)", {"abcdef", "xy"}, "abcdef  xy  ####"},
      {"(a,/,a)", {"a", "b"}, "a   b   ########"},
      {"('1234567890123456')", {}, "123456789012####"},
      {"()", {}, "    ############"},
  };
  for (const Case& c : cases) {
    std::string text(16, '#');
    std::vector<DataItem> items;
    for (const std::string& s : c.items) items.push_back(DataItem::character(s));
    write({.unit = UnitDesignation::internalArray(text.data(), 4, 3), .format = FormatDesignation::of(c.text),
           .items = items});
    EXPECT_EQ(text, c.buffer) << c.text;
  }
}

// ---------------------------------------------------------------- console

TEST_F(WriteStatement, ConsoleUnitsComeIntoBeingOnFirstUseAndWriteEachRecordAtOnce) {
  const std::string text = "('a'/'b'/'c')";
  write({.unit = UnitDesignation::defaultUnit(), .format = FormatDesignation::of(text)});
  EXPECT_EQ(tableNumbers(), (std::vector<std::int32_t>{STDIN_UNIT, STDOUT_UNIT}));
  EXPECT_EQ(os.standardOutput, "a\r\nb\r\nc\r\n");
  EXPECT_EQ(os.writesTo("<stdout>"), 3);

  write(statementOn(6, "('six')", {}));
  EXPECT_EQ(os.standardOutput, "a\r\nb\r\nc\r\nsix\r\n");
  EXPECT_EQ(tableNumbers(), (std::vector<std::int32_t>{STDIN_UNIT, STDOUT_UNIT}));

  write(statementOn(0, "('zero')", {}));
  EXPECT_EQ(os.standardError, "zero\r\n");
  EXPECT_EQ(tableNumbers(), (std::vector<std::int32_t>{STDIN_UNIT, STDOUT_UNIT, STDERR_UNIT}));
  EXPECT_EQ(os.lockDepth(), 0);
}

TEST_F(WriteStatement, AnUnconnectedNumberIsConnectedToItsDefaultFile) {
  const std::int32_t value = 42;
  write(statementOn(7, "(i3)", {}));
  const DataItem item = DataItem::integer32(value);
  write(statementOn(7, "(i3)", std::span(&item, 1)));
  closeStatement(7);
  EXPECT_EQ(os.files["fort.7"].data, "\r\n 42\r\n");
}

// ----------------------------------------------------------------- errors

TEST_F(WriteStatement, RefusedStatementsAndItemsReturnTheirCodes) {
  const double real = 1.0;
  const std::int32_t integer = 1;
  const std::string text = "abc";
  struct Case {
    const char* name;
    IoStatement statement;
    DataItem item;
    std::int32_t code;
  };
  auto template_ = [](const char* t) { return FormatDesignation::of(t); };
  const DataItem unknownClass{ItemShape::single, kindWord(7, 32), const_cast<std::int32_t*>(&integer), 0, 1};
  const DataItem classZero{ItemShape::single, kindWord(0, 32), const_cast<std::int32_t*>(&integer), 0, 1};
  const DataItem unknownShape{static_cast<ItemShape>(9), KIND_INTEGER32, const_cast<std::int32_t*>(&integer), 0, 1};
  const DataItem real128{ItemShape::single, kindWord(TYPE_REAL, 128), const_cast<double*>(&real), 0, 1};
  const DataItem integer24{ItemShape::single, kindWord(TYPE_INTEGER, 24), const_cast<std::int32_t*>(&integer), 0, 1};
  const DataItem integer0{ItemShape::single, kindWord(TYPE_INTEGER, 0), const_cast<std::int32_t*>(&integer), 0, 1};
  const std::vector<std::int32_t> three = {1, 2, 3};
  const Case cases[] = {
      {"unit below -1", {.unit = UnitDesignation::unit(-2), .format = template_("(i3)")}, DataItem::integer32(integer),
       ILLEGAL_UNIT},
      {"unit -7", {.unit = UnitDesignation::unit(-7), .format = template_("(i3)")}, DataItem::integer32(integer),
       ILLEGAL_UNIT},
      {"standard input", {.unit = UnitDesignation::unit(5), .format = template_("(i3)")}, DataItem::integer32(integer),
       FILE_NOT_OPEN_FOR_WRITE},
      {"type class 7", {.unit = UnitDesignation::unit(6), .format = template_("(i3)")}, unknownClass, INTERNAL_ERROR},
      {"type class 0", {.unit = UnitDesignation::unit(6), .format = template_("(i3)")}, classZero, INTERNAL_ERROR},
      {"unknown shape", {.unit = UnitDesignation::unit(6), .format = template_("(i3)")}, unknownShape, INTERNAL_ERROR},
      {"character under F", {.unit = UnitDesignation::unit(6), .format = template_("(f5.1)")},
       DataItem::character(text), TYPE_MISMATCH},
      {"real under I", {.unit = UnitDesignation::unit(6), .format = template_("(i5)")}, DataItem::real64(real),
       TYPE_MISMATCH},
      {"128-bit real", {.unit = UnitDesignation::unit(6), .format = template_("(f5.1)")}, real128, TYPE_MISMATCH},
      {"24-bit integer", {.unit = UnitDesignation::unit(6), .format = template_("(i5)")}, integer24, TYPE_MISMATCH},
      {"0-bit integer", {.unit = UnitDesignation::unit(6), .format = template_("(i5)")}, integer0, TYPE_MISMATCH},
      // Items and no data descriptor: stopped instead of reverting for ever.
      {"literal only", {.unit = UnitDesignation::unit(6), .format = template_("('x')")}, DataItem::integer32(integer),
       FORMAT_STRING_ERROR},
      {"reversion to a group without data",
       {.unit = UnitDesignation::unit(6), .format = template_("(i2,('x'/))")}, integers(three),
       FORMAT_STRING_ERROR},
      {"parse error", {.unit = UnitDesignation::unit(6), .format = template_("(i3,'x)")}, DataItem::integer32(integer),
       FORMAT_UNMATCHED_QUOTES},
  };
  for (const Case& c : cases) {
    resetRecordLayer();
    IoStatement statement = c.statement;
    statement.items = std::span(&c.item, 1);
    EXPECT_EQ(executeWrite(statement), c.code) << c.name;
  }
}

// A caller that flushes subnormals to zero (a host built for speed) does not
// carry that into a statement: the smallest negative subnormal is a value
// other than zero, with its sign; the caller's mode is whole afterwards.
TEST_F(WriteStatement, SubnormalsAreEditedAsSuchWhateverTheCallerFlushes) {
  constexpr unsigned FLUSHING = 0x8000 | 0x0040;  // flush-to-zero, denormals-are-zero
  const double value = std::bit_cast<double>(std::uint64_t{0x8000000000000001});
  const unsigned saved = _mm_getcsr();
  _mm_setcsr(saved | FLUSHING);
  const std::string written = fileOf("(E12.4)", DataItem::real64(value));
  const unsigned after = _mm_getcsr();
  _mm_setcsr(saved);
  EXPECT_EQ(written, " -0.0000E+00\r\n");
  EXPECT_EQ(after & FLUSHING, FLUSHING);
}

// A statement that returns its code instead of reporting it gives back the
// lock and the caller's floating-point mode: a second statement must not
// wait for a lock nobody will release.
TEST_F(WriteStatement, AStatementThatReturnsItsCodeReleasesWhatItTook) {
  const double value = 1.0;
  const DataItem item = DataItem::real64(value);
  const int callerRounding = std::fegetround();
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  EXPECT_EQ(executeWrite(statementOn(6, "100(f12.4,%)", std::span(&item, 1))), FORMAT_STRING_ERROR);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  std::fesetround(callerRounding);
  EXPECT_EQ(os.lockDepth(), 0);

  // A failure in the middle of a statement split over calls: the calls left
  // do nothing and return the statement's code, its end call too, and the
  // lock is released once.
  const std::string character = "x";
  const DataItem wrongItem = DataItem::character(character);
  ASSERT_EQ(executeWrite({.begin = true, .end = false, .unit = UnitDesignation::unit(6),
                          .format = FormatDesignation::of("(f4.1)")}), 0);
  EXPECT_EQ(executeWrite({.begin = false, .end = false, .unit = UnitDesignation::unit(6),
                          .format = FormatDesignation::of("(f4.1)"), .items = std::span(&wrongItem, 1)}),
            TYPE_MISMATCH);
  EXPECT_EQ(executeWrite({.begin = false, .end = true, .unit = UnitDesignation::unit(6),
                          .format = FormatDesignation::of("(f4.1)"), .items = std::span(&item, 1)}),
            TYPE_MISMATCH);
  EXPECT_EQ(os.lockDepth(), 0);
  EXPECT_EQ(os.standardOutput, "");

  EXPECT_EQ(consoleOf("(f4.1)", item), " 1.0\r\n");
  EXPECT_EQ(os.lockDepth(), 0);
}

TEST_F(WriteStatement, ParseErrorIsReportedBeforeAnyRecordIsWritten) {
  const std::vector<std::int32_t> values = {1, 2};
  const DataItem item = integers(values);
  EXPECT_EQ(exitStatusOf([&] { consoleOf("(i3/i3/'abc)", item); }), -1);
  EXPECT_EQ(os.standardOutput, "");
  EXPECT_EQ(os.standardError,
            "? MERIDEX Runtime Error:\r\n"
            "? Format string has unmatched quotes\r\n"
            "? WRITE(UNIT=*,...\n");
}

TEST_F(WriteStatement, TheReportNamesTheStatementsUnit) {
  const std::string text = "abc";
  const DataItem item = DataItem::character(text);
  char buffer[8];
  EXPECT_EQ(exitStatusOf([&] {
              write({.unit = UnitDesignation::internal(buffer, sizeof buffer), .format = FormatDesignation::of("(f5.1)"),
                     .items = std::span(&item, 1)});
            }),
            -1);
  EXPECT_EQ(os.standardError,
            "? MERIDEX Runtime Error:\r\n"
            "? Variable type or size does not match edit descriptor\r\n"
            "? WRITE(UNIT=INTERNAL,...\n");

  resetRecordLayer();
  os.standardError.clear();
  EXPECT_EQ(exitStatusOf([&] { write(statementOn(-5, "(a)", std::span(&item, 1))); }), -1);
  EXPECT_EQ(os.standardError,
            "? MERIDEX Runtime Error:\r\n"
            "? Unconnected or illegal unit specified\r\n"
            "? WRITE(UNIT=-5,...\n");
}

TEST_F(WriteStatement, GroupOverflowIsFoundAfterTheRecordsBeforeItWereWritten) {
  // A device is written as it is, so what was written stays after the report.
  os.files[FILE_NAME] = fake::FakeFile{"", false, false, platform::FileKind::character};
  const std::string text = "('first'/" + std::string(21, '(') + "i3" + std::string(21, ')') + ")";
  const std::int32_t value = 1;
  EXPECT_EQ(exitStatusOf([&] { fileOf(text, DataItem::integer32(value)); }), -1);
  EXPECT_EQ(reportedMessage(), "Format group table overflow");
  EXPECT_EQ(os.files[FILE_NAME].data, "first\r\n");

  // Twenty levels are fine.
  resetRecordLayer();
  os.files.clear();
  os.standardError.clear();
  const std::string twenty = "('first'/" + std::string(20, '(') + "i3" + std::string(20, ')') + ")";
  EXPECT_EQ(fileOf(twenty, DataItem::integer32(value)), "first\r\n  1\r\n");
}

TEST_F(WriteStatement, TemplateWithoutDataDescriptorEndsTheProgramAfterWhatWasWritten) {
  // A device is written as it is, so what was written stays after the report.
  os.files[FILE_NAME] = fake::FakeFile{"", false, false, platform::FileKind::character};
  const std::vector<std::int32_t> values = {1, 2};
  EXPECT_EQ(exitStatusOf([&] { fileOf("(i2,('x'/))", integers(values)); }), -1);
  EXPECT_EQ(reportedMessage(), "Error in format string");
  EXPECT_EQ(os.files[FILE_NAME].data, " 1x\r\n\r\nx\r\n");
}

}  // namespace
}  // namespace recio::testing
