// The fast roads held against the general ones: F's direct road against the
// digit string (editRealFromDigitString), a kept template's compiled first
// pass against the walk, and the one-statement row (writeWithoutBlanks)
// against the internal WRITE, blank removal and "(a)" WRITE it stands for.
//
// The values cover every binade, subnormals, both zeros, x.x5 ties at every
// decimal position a field shows, the neighbours of each power of ten and
// of each field's asterisk boundary, INF and NaN. RECIO_DIFFERENTIAL_VALUES
// sets how many random values each class gets, and a hundredth of it how
// many each binade gets (default 100 and 1, sized to seconds in a sanitized
// build); the counts of comparisons made are printed.
#include <algorithm>
#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "recio/errors/catalogue.h"
#include "recio/format/editing/fixed_direct.h"
#include "recio/format/statements/format_program.h"
#include "recio/format/statements/formatted_output.h"
#include "recio/format/statements/kept_format.h"
#include "recio/format/editing/real_editing.h"
#include "recio/format/statements/statement_sequence.h"
#include "recio/format/statements/write_roads.h"
#include "tests/recio/format/output_editing_cases.h"
#include "tests/support/layer_fixture.h"

namespace recio::testing {
using namespace recio::detail;
namespace {

using test::descriptor;
using test::fromBits;
using test::text;

std::size_t valuesPerClass() {
  const char* knob = std::getenv("RECIO_DIFFERENTIAL_VALUES");
  return knob != nullptr ? std::strtoull(knob, nullptr, 10) : 100;
}

// Values at every edge F can meet, for fields up to `maxDecimals` decimals
// and `maxWidth` columns.
std::vector<double> edgeValues(std::size_t perClass, int maxWidth, int maxDecimals) {
  std::mt19937_64 random(20240611);
  std::vector<double> v = {0.0, -0.0, INFINITY, -INFINITY, fromBits(0x7FF8000000000000), fromBits(0xFFF8000000000000),
                           fromBits(0x7FF0000000000001), DBL_MAX, DBL_MIN, DBL_TRUE_MIN, fromBits(0x000FFFFFFFFFFFFF)};
  auto withNeighbours = [&](double x) {
    v.push_back(x);
    v.push_back(std::nextafter(x, 0.0));
    v.push_back(std::nextafter(x, INFINITY));
  };
  // Every binade, a few random significands each.
  const std::size_t perBinade = std::max<std::size_t>(1, perClass / 100);
  for (std::uint64_t exponent = 0; exponent < 2047; ++exponent) {
    for (std::size_t i = 0; i < perBinade; ++i) v.push_back(fromBits((exponent << 52) | (random() & 0xFFFFFFFFFFFFF)));
  }
  for (std::size_t i = 0; i < perClass; ++i) {
    v.push_back(fromBits(random() & 0x000FFFFFFFFFFFFF));           // subnormal
    v.push_back(fromBits(random() & 0x7FFFFFFFFFFFFFFF));           // anything, INF and NaN among them
    v.push_back(static_cast<double>(random() % 40000) / 1000.0);    // table currents and voltages
    v.push_back(std::ldexp(static_cast<double>(random() % (1u << 20)), -static_cast<int>(random() % 40)));
    // x.x5 ties at every decimal position, and the binary values beside them.
    const int position = static_cast<int>(random() % (maxDecimals + 2));
    const double tie = (static_cast<double>(random() % 100000) + 0.5) / std::pow(10.0, position);
    withNeighbours(tie);
  }
  for (int k = -30; k <= 30; ++k) withNeighbours(std::pow(10.0, k));
  // Asterisk boundaries: the largest value F(w,d) still shows, rounded up.
  for (int room = 1; room <= maxWidth; ++room) {
    for (int d = 0; d <= maxDecimals; ++d) withNeighbours(std::pow(10.0, room) - 0.5 * std::pow(10.0, -d));
  }
  const std::size_t n = v.size();
  for (std::size_t i = 0; i < n; ++i) v.push_back(-v[i]);
  return v;
}

std::vector<EditingState> allModes() {
  std::vector<EditingState> modes;
  for (bool noLeadZero : {false, true}) {
    for (bool plus : {false, true}) {
      EditingState s;
      s.noLeadZero = noLeadZero;
      s.plusSign = plus;
      modes.push_back(s);
    }
  }
  return modes;
}

std::string withoutBlanks(std::string s) {
  std::erase(s, ' ');
  return s;
}

TEST(FastRoads, FixedDirectRoadWritesTheDigitStringsText) {
  const std::vector<double> values = edgeValues(valuesPerClass(), 17, 9);
  // Every field up to 8 columns with up to 3 decimals (the table's F4.1 and
  // F5.1 among them), wide ones with many decimals, and wide ones with one
  // (the tenths road reaches to F17.1).
  std::vector<std::pair<int, int>> fields = {{10, 7}, {12, 5}, {14, 9}, {17, 16}, {25, 15},
                                             {9, 1},  {12, 1}, {16, 1}, {17, 1}, {18, 1}};
  for (int w = 1; w <= 8; ++w) {
    for (int d = 0; d <= std::min(w + 1, 3); ++d) fields.emplace_back(w, d);
  }
  std::size_t compared = 0;
  for (const auto& [w, d] : fields) {
    {
      const EditDescriptor desc = descriptor("F" + std::to_string(w) + "." + std::to_string(d));
      for (const EditingState& state : allModes()) {
        for (double value : values) {
          RecordBuffer direct, general, blankless;
          ASSERT_EQ(editReal(desc, value, state, direct), 0);
          ASSERT_EQ(editRealFromDigitString(desc, value, state, general), 0);
          ASSERT_EQ(editFixedWithoutBlanks(desc, value, state, blankless), 0);
          const std::string expected = text(general);
          ASSERT_EQ(text(direct), expected) << "F" << w << "." << d << " of " << std::hexfloat << value
                                            << " noLeadZero " << state.noLeadZero << " plus " << state.plusSign;
          ASSERT_EQ(text(blankless), withoutBlanks(expected)) << "F" << w << "." << d << " of " << std::hexfloat
                                                              << value;
          ++compared;
        }
      }
    }
  }
  std::printf("[ counts   ] F direct road: %zu values x descriptors x modes compared\n", compared);
}

// Inside a record (a field written over by T or TL) the direct road has no
// scratch past the field: the same text, and no byte beyond the field's w
// columns touched.
TEST(FastRoads, FixedDirectRoadWithoutScratchStaysInItsField) {
  const std::vector<double> values = edgeValues(valuesPerClass(), 8, 2);
  std::size_t compared = 0;
  for (const auto& [w, d] : std::vector<std::pair<int, int>>{{3, 1}, {4, 1}, {5, 1}, {6, 1}, {8, 1}, {17, 1}, {6, 2}}) {
    const EditDescriptor desc = descriptor("F" + std::to_string(w) + "." + std::to_string(d));
    for (const EditingState& state : allModes()) {
      for (bool blankless : {false, true}) {
        for (double value : values) {
          std::string field(static_cast<std::size_t>(w) + FIXED_DIRECT_SLACK, '#');
          const std::int32_t length = writeFixedDirect(field.data(), value, w, d, state, blankless, false);
          if (length < 0) continue;  // the digit string's
          RecordBuffer general;
          ASSERT_EQ(editRealFromDigitString(desc, value, state, general), 0);
          const std::string expected = blankless ? withoutBlanks(text(general)) : text(general);
          ASSERT_EQ(field.substr(0, static_cast<std::size_t>(length)), expected)
              << "F" << w << "." << d << " of " << std::hexfloat << value;
          ASSERT_EQ(field.substr(static_cast<std::size_t>(w)), std::string(FIXED_DIRECT_SLACK, '#'))
              << "F" << w << "." << d << " of " << std::hexfloat << value;
          ++compared;
        }
      }
    }
  }
  std::printf("[ counts   ] F direct road without scratch: %zu values x descriptors x modes compared\n", compared);
}

// F(w,1) takes its rounded tenths from the exact value except within a
// small window around each half, where the digits of the scaled value
// decide. Values walked across that window's edges, on both sides of the
// halves of tenths (those exactly representable among them, like 10.25,
// where the scaling's roundings decide the digit), up to the largest
// magnitude the window applies to and beyond it.
TEST(FastRoads, TenthsBesideAHalfFollowTheScaledDigits) {
  std::mt19937_64 random(20261222);
  std::vector<double> halves;
  for (std::size_t i = 0; i < 5 * valuesPerClass(); ++i) {
    halves.push_back((static_cast<double>(random() % 12000) + 0.5) / 10.0);
  }
  for (double quarter = 0.25; quarter < 1100.0; quarter += 0.5 + 2.0 * static_cast<double>(random() % 20)) {
    halves.push_back(quarter);
  }
  std::vector<double> values;
  for (double half : halves) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(half);
    values.push_back(half);
    for (int k = 0; k <= 26; ++k) {
      values.push_back(std::bit_cast<double>(bits + (std::uint64_t{1} << k)));
      values.push_back(std::bit_cast<double>(bits - (std::uint64_t{1} << k)));
    }
  }
  std::size_t compared = 0;
  for (int w : {5, 9}) {
    const EditDescriptor desc = descriptor("F" + std::to_string(w) + ".1");
    for (const EditingState& state : allModes()) {
      for (double magnitude : values) {
        for (double value : {magnitude, -magnitude}) {
          RecordBuffer direct, general;
          ASSERT_EQ(editReal(desc, value, state, direct), 0);
          ASSERT_EQ(editRealFromDigitString(desc, value, state, general), 0);
          ASSERT_EQ(text(direct), text(general)) << "F" << w << ".1 of " << std::hexfloat << value;
          ++compared;
        }
      }
    }
  }
  std::printf("[ counts   ] F(w,1) beside a half: %zu values x descriptors x modes compared\n", compared);
}

// A kept template's compiled pass, the walk and the one-statement row, on
// internal files and on a file unit.
class FastStatements : public FakeLayer {
 protected:
  // One WRITE into an internal record of `length` characters.
  std::string internalWrite(std::string_view templateText, const ParsedFormat& parsed, const FormatProgram* program,
                            std::span<const DataItem> items, std::size_t length) {
    std::string buffer(length, '?');
    write({.unit = UnitDesignation::internal(buffer.data(), buffer.size()),
           .format = FormatDesignation::of(templateText, &parsed, program),
           .items = items});
    return buffer;
  }
};

struct TemplateCase {
  const char* text;
  int maxItems;
};

// The program's templates (all curves on one record), the same with the
// repeat count of 20 after which they revert, and forms with the steps the
// compiler knows in other places: sign modes, colons after the field,
// nested groups, A fields.
const TemplateCase TEMPLATES[] = {
    {"1000(f5.1,32767(:\",\",f5.1))", 45},
    {"1000(\"V_CE V\"32767(:\",\",f4.1,\" uA\"))", 45},
    {"1000(f5.1,20(:\",\",f5.1))", 45},
    {"1000(\"V_CE V\"20(:\",\",f4.1,\" uA\"))", 45},
    {"(sp,f6.2,3(' x',f3.0,:' y'),ss,2f7.3)", 8},
    // The table's loops under SP, and back to the default modes after it.
    {"(sp,f5.1,20(:\",\",f5.1))", 22},
    {"(sp,2(f4.1,:','),ss,3(:';',f6.1))", 6},
    {"(2(' [',2(f4.1,', '),'] '),f9.4)", 12},
    {"(s,'<',4(f12.5),'>',:,'z')", 6},
    // F fields before a group of the same F, folded into its step.
    {"(2f4.1,3(:' ;',f4.1,' x'))", 6},
    {"(' a',f6.2,2(f6.2,:','),sp,f6.2)", 5},
    {"(f12.5,2(' (',f12.5,')'))", 4},
    {"(f1.0,f2.1,f0.1)", 3},  // F0.1 is the walk's
    {"()", 0},
};

TEST_F(FastStatements, CompiledPassWritesWhatTheWalkWrites) {
  const std::vector<double> pool = edgeValues(valuesPerClass() / 10, 8, 4);
  std::mt19937_64 random(7);
  std::size_t compared = 0;
  for (bool noLeadZero : {false, true}) {
    resetRecordLayer();
    if (noLeadZero) os.environment["ZEPHRA_RT_FLAGS"] = "-noleadzero";
    for (const TemplateCase& c : TEMPLATES) {
      ParsedFormat parsed;
      ASSERT_EQ(parseTemplate(c.text, parsed), 0) << c.text;
      const FormatProgram program = compileProgram(parsed);
      for (int n = 0; n <= c.maxItems; ++n) {
        for (int trial = 0; trial < 20; ++trial) {
          std::vector<double> values(static_cast<std::size_t>(n));
          for (double& x : values) x = pool[random() % pool.size()];
          std::vector<DataItem> items;
          if (n > 0) items.push_back(DataItem::real64(values[0]));
          if (n > 1) items.push_back(DataItem::real64Array(values.data() + 1, values.size() - 1));
          const std::string walked = internalWrite(c.text, parsed, nullptr, items, 600);
          const std::string compiled = internalWrite(c.text, parsed, &program, items, 600);
          ASSERT_EQ(compiled, walked) << c.text << " with " << n << " items";
          ++compared;
        }
      }
    }
  }
  std::printf("[ counts   ] compiled pass against the walk: %zu statements\n", compared);
}

TEST_F(FastStatements, ItemsOfAnotherKindOrBeyondThePassGoTheWalksWay) {
  ParsedFormat parsed;
  ASSERT_EQ(parseTemplate("(f5.1,2(:',',a))", parsed), 0);
  const FormatProgram program = compileProgram(parsed);
  ASSERT_TRUE(program.compiled());
  EXPECT_EQ(program.firstPassItems(), 3u);
  const double v = 2.5;
  const std::int32_t i = 7;
  const DataItem mixed[] = {DataItem::real64(v), DataItem::character("ab c"), DataItem::integer32(i)};
  // An integer under A is refused the same way by both.
  for (const FormatProgram* road : {&program, static_cast<const FormatProgram*>(nullptr)}) {
    std::string buffer(40, '?');
    EXPECT_EQ(executeWrite({.unit = UnitDesignation::internal(buffer.data(), buffer.size()),
                            .format = FormatDesignation::of("(f5.1,2(:',',a))", &parsed, road),
                            .items = mixed}),
              TYPE_MISMATCH);
  }
  // Four items: the template reverts to its group, the walk's work.
  const DataItem four[] = {DataItem::real64(v), DataItem::character("x"), DataItem::character("y"),
                           DataItem::character("z")};
  EXPECT_EQ(internalWrite("(f5.1,2(:',',a))", parsed, &program, four, 20),
            internalWrite("(f5.1,2(:',',a))", parsed, nullptr, four, 20));
  // Templates the steps cannot express are not compiled.
  for (const char* text : {"(i5)", "(f5.1/f5.1)", "(t3,f5.1)", "(f)", "(2p,f5.1)", "(e10.3)", "(3())"}) {
    ParsedFormat other;
    ASSERT_EQ(parseTemplate(text, other), 0) << text;
    EXPECT_FALSE(compileProgram(other).compiled()) << text;
  }
}

// The differential tests above see only bytes, the same on every road: a
// road that stopped being taken would go unnoticed there. The road each
// statement takes, and whether the steps keep it to its end.
// A row a statement: {template, items, road}.
TEST(WriteRoads, EachStatementTakesTheRoadItsPreconditionsGive) {
  const double values[] = {1.5, -2.25, 30.0, 0.04};
  const DataItem reals[] = {DataItem::real64(values[0]), DataItem::real64Array(values + 1, 3)};
  const DataItem mixed[] = {DataItem::real64(values[0]), DataItem::character("ab")};
  const std::int32_t integer = 7;
  const DataItem withInteger[] = {DataItem::real64(values[0]), DataItem::integer32(integer)};
  struct Case {
    const char* text;
    std::span<const DataItem> items;
    bool withoutBlanks;
    WriteRoad road;
  };
  const Case cases[] = {
      {"1000(f5.1,32767(:\",\",f5.1))", reals, true, WriteRoad::joinedFields},
      {"1000(f5.1,32767(:\",\",f5.1))", reals, false, WriteRoad::compiledPass},
      {"(9(2f6.1,3(:' ;',f6.1)))", reals, true, WriteRoad::joinedFields},
      {"(32767(:\",\",f5.1))", reals, true, WriteRoad::joinedFields},
      {"(f2.1,3(:',',f2.1))", reals, true, WriteRoad::joinedFields},
      // A text after the field, none before the colon, another width: the compiled pass.
      {"1000(f5.1,20(:\",\",f5.1,'x'))", reals, true, WriteRoad::compiledPass},
      {"1000(f5.1,20(\",\",f5.1))", reals, true, WriteRoad::compiledPass},
      {"1000(f4.1,20(:\",\",f5.1))", reals, true, WriteRoad::compiledPass},
      {"1000(f5.2,20(:\",\",f5.2))", reals, true, WriteRoad::compiledPass},
      {"1000(f5.1,20(:\",\",f5.1))", mixed, true, WriteRoad::compiledPass},
      // More items than the pass takes, an integer, a template that does not compile.
      {"(f5.1,2(:',',f5.1))", reals, true, WriteRoad::walk},
      {"(f5.1,20(:',',f5.1))", withInteger, false, WriteRoad::walk},
      {"(i5,20(:',',f5.1))", reals, false, WriteRoad::walk},
  };
  for (const Case& c : cases) {
    KeptFormat kept(c.text);
    const IoStatement statement{.unit = UnitDesignation::unit(11), .format = kept.designation(), .items = c.items};
    EXPECT_EQ(chooseWriteRoad(statement, c.withoutBlanks), c.road) << c.text;
    IoStatement split = statement;
    split.end = false;
    EXPECT_EQ(chooseWriteRoad(split, c.withoutBlanks), WriteRoad::walk) << c.text;
  }
  const IoStatement list{.format = FormatDesignation::listDirected(), .items = reals};
  EXPECT_EQ(chooseWriteRoad(list, false), WriteRoad::listDirected);

  // The steps keep a statement whose items fit them to its end.
  ParsedFormat parsed;
  ASSERT_EQ(parseTemplate("(sp,f6.2,3(' x',f3.0,:' y'),ss,2f7.3)", parsed), 0);
  const FormatProgram program = compileProgram(parsed);
  EditingState editing;
  RecordBuffer record;
  ProgramRun run;
  ASSERT_EQ(runProgram(program, reals, editing, record, run), 0);
  EXPECT_TRUE(run.taken);
  // Under SP 30 is too wide for F3.0; 0.04 rounds to a zero without sign.
  EXPECT_EQ(text(record), " +1.50 x-2. y x*** y x 0.");
}

// The table row: one statement on the unit against the three it stands for,
// the same bytes in the same platform writes, over enough rows to fill
// several buffer loads; with no curves, with more than 20, and with an
// internal record too short for the row (the long way, which keeps what fits).
// The table's row and its near relatives: fields joined by a text after a
// colon (also in several passes of an outer group, with leading fields and
// a text with blanks), and forms that are not (a text after the field, no
// colon, a wider field). Under -noleadzero and without it; a record one
// shorter than the row refuses the compiled pass and goes the long way.
TEST_F(FastStatements, RowWithoutBlanksWritesWhatTheThreeStatementsWrite) {
  const std::vector<double> pool = edgeValues(valuesPerClass() / 20, 6, 2);
  // Values a table holds, some beside the halves of tenths: rows of them
  // alone, where no value leaves the tenths road, come every other time.
  std::mt19937_64 random(11);
  std::vector<double> tableValues;
  for (int i = 0; i < 2000; ++i) {
    const double x = static_cast<double>(random() % 11000) / 10.0 + (i % 2 == 0 ? 0.05 : 0.0);
    tableValues.push_back(i % 4 == 1 ? std::nextafter(x, 0.0) : x);
  }
  const char* const templates[] = {
      "1000(f5.1,32767(:\",\",f5.1))", "1000(f5.1,20(:\",\",f5.1))", "(9(2f6.1,3(:' ;',f6.1)))",
      "(32767(:\",\",f5.1))",          "1000(f5.1,20(:\",\",f5.1,'x'))", "1000(f5.1,20(\",\",f5.1))",
      "1000(f9.1,20(:\",\",f9.1))",
  };
  std::size_t rows = 0;
  for (const char* text : templates) {
    for (bool noLeadZero : {false, true}) {
      for (int curves : {0, 1, 7, 20, 21, 40}) {
        // The row's length with its blanks, the same for any values: the
        // record length it just fits, one less, and more.
        std::size_t full = 0;
        {
          ParsedFormat parsed;
          ASSERT_EQ(parseTemplate(text, parsed), 0);
          const std::vector<double> zeros(static_cast<std::size_t>(curves) + 1, 0.0);
          const DataItem items[] = {DataItem::real64(zeros[0]),
                                    DataItem::real64Array(zeros.data() + 1, zeros.size() - 1)};
          const std::string laidOut = internalWrite(text, parsed, nullptr, items, 600);
          full = laidOut.find_last_not_of(' ') + 1;
        }
        for (std::size_t length : {full - 1, full, std::size_t{600}}) {
          std::vector<std::vector<double>> table;
          for (int row = 0; row < 300; ++row) {
            const std::vector<double>& from = row % 2 == 0 ? pool : tableValues;
            std::vector<double> values(static_cast<std::size_t>(curves) + 1);
            for (double& x : values) x = from[random() % from.size()];
            table.push_back(values);
          }
          std::string files[2];
          std::vector<std::size_t> writes[2];
          for (int road = 0; road < 2; ++road) {
            resetRecordLayer();
            os.files.clear();
            os.writes.clear();
            os.environment.erase("ZEPHRA_RT_FLAGS");
            if (noLeadZero) os.environment["ZEPHRA_RT_FLAGS"] = "-noleadzero";
            KeptFormat kept(text);
            openStatement(11, "t.csv", 5);
            {
              const StatementSequence sequence;
              for (const std::vector<double>& values : table) {
                const DataItem items[] = {DataItem::real64(values[0]),
                                          DataItem::real64Array(values.data() + 1, values.size() - 1)};
                FormatDesignation format = kept.designation();
                if (road == 1) format.program = nullptr;  // the long way
                recio::writeWithoutBlanks({.unit = UnitDesignation::unit(11), .format = format, .items = items}, length);
                ++rows;
              }
            }
            closeStatement(11);
            files[road] = os.files["t.csv"].data;
            for (const fake::WriteCall& call : os.writes) writes[road].push_back(call.bytes);
          }
          ASSERT_EQ(files[0], files[1]) << text << ", " << curves << " curves, record of " << length;
          EXPECT_EQ(writes[0], writes[1]);
          EXPECT_EQ(files[0].find(' '), std::string::npos);
        }
      }
    }
  }
  std::printf("[ counts   ] rows without blanks against the three statements: %zu rows\n", rows);
}

TEST_F(FastStatements, ASequenceUnderAnotherModeLeavesTheStatementsTheirOwn) {
  KeptFormat kept("(f5.1)");
  // 0.15 scales to 1.5 rounded to nearest (" 0.2"), to just below 1.5
  // rounded down (" 0.1").
  const double value = fromBits(0x3FC3333333333333);
  const DataItem item = DataItem::real64(value);
  std::string buffer(5, '?');
  const int caller = std::fegetround();
  std::fesetround(FE_DOWNWARD);
  {
    const StatementSequence sequence;
    write({.unit = UnitDesignation::internal(buffer.data(), buffer.size()), .format = kept.designation(),
           .items = std::span(&item, 1)});
    EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
  }
  EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
  std::fesetround(caller);
  EXPECT_EQ(buffer, "  0.2");
}

// The floating-point mode is each thread's own, and so is a sequence: one
// held by this thread spares no statement of another its mode.
TEST_F(FastStatements, ASequenceOfOneThreadLeavesAnotherThreadsStatementsTheirMode) {
  KeptFormat kept("(f5.1)");
  const double value = fromBits(0x3FC3333333333333);  // 0.15, as above
  const DataItem item = DataItem::real64(value);
  std::string buffer(5, '?');
  const StatementSequence sequence;
  std::thread other([&] {
    std::fesetround(FE_DOWNWARD);
    write({.unit = UnitDesignation::internal(buffer.data(), buffer.size()), .format = kept.designation(),
           .items = std::span(&item, 1)});
  });
  other.join();
  EXPECT_EQ(buffer, "  0.2");
}

// A row of writeWithoutBlanks, under a sequence, takes the unit the last
// statement found: never one closed since.
TEST_F(FastStatements, AUnitClosedAndOpenedAgainIsFoundAnew) {
  KeptFormat kept("(f5.1)");
  const double value = 1.5;
  const DataItem item = DataItem::real64(value);
  const StatementSequence sequence;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    openStatement(11, name, 5);
    write({.unit = UnitDesignation::unit(11), .format = kept.designation(), .items = std::span(&item, 1)});
    recio::writeWithoutBlanks({.unit = UnitDesignation::unit(11), .format = kept.designation(), .items = std::span(&item, 1)},
                              5);
    closeStatement(11);
  }
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(os.files[name].data, "  1.5\r\n1.5\r\n") << name;
}

}  // namespace
}  // namespace recio::testing
