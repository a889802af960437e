// Run-time options: ZEPHRA_RT_FLAGS switches and terminators, TABSIZE.
#include "recio/units/option_reading.h"
#include "recio/units/runtime_options.h"

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

#include "tests/support/layer_fixture.h"
#include "tests/support/param_name.h"

namespace recio::testing {
using namespace recio::detail;
namespace {

// The switches that are on, by name, in declaration order.
std::string switchesOn(const RuntimeOptions& o) {
  const std::pair<bool, const char*> all[] = {
      {o.defaultCarriage, "defaultCarriage"}, {o.vaxNames, "vaxNames"},   {o.noLeadZero, "noLeadZero"},
      {o.printStop, "printStop"},             {o.noUnit9, "noUnit9"},     {o.hexUppercase, "hexUppercase"},
  };
  std::string names;
  for (const auto& [on, name] : all) {
    if (!on) continue;
    if (!names.empty()) names += ' ';
    names += name;
  }
  return names;
}

struct OptionsCase {
  std::optional<std::string> value;  // unset when empty
  std::string switches;
  std::string terminators;  // companion then terminator, as written after a record
  std::string warnings;
};

class OptionParsing : public FakeLayer, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(OptionParsing, SetsTheSwitchesAndTerminatorsAndWarnsOfUnknownTokens) {
  const OptionsCase& c = GetParam();
  if (c.value) os.environment["ZEPHRA_RT_FLAGS"] = *c.value;
  loadRuntimeOptions();
  EXPECT_TRUE(runtimeOptions().loaded);
  EXPECT_EQ(switchesOn(runtimeOptions()), c.switches);
  EXPECT_EQ(std::string({runtimeOptions().terminatorCompanion, runtimeOptions().recordTerminator}), c.terminators);
  EXPECT_EQ(os.standardError, c.warnings);
  EXPECT_EQ(os.writesTo("<stderr>"), static_cast<int>(std::count(c.warnings.begin(), c.warnings.end(), '\n')));
}

const std::string DEFAULTS = "noUnit9";
const std::string CRLF = "\r\n";
const std::string LFCR = "\n\r";
std::string warning(const std::string& token) { return "Warning: unknown runtime option " + token + "\n"; }

INSTANTIATE_TEST_SUITE_P(
    Values, OptionParsing,
    ::testing::Values(
        OptionsCase{std::nullopt, DEFAULTS, CRLF, ""}, OptionsCase{"", DEFAULTS, CRLF, ""},
        OptionsCase{"   -maceol", DEFAULTS, LFCR, ""},
        // Names are case-sensitive.
        OptionsCase{"-MACEOL", DEFAULTS, CRLF, warning("-MACEOL")},
        OptionsCase{"-foo -maceol", DEFAULTS, LFCR, warning("-foo")},
        // The later switch wins.
        OptionsCase{"-maceol -doseol", DEFAULTS, CRLF, ""},
        OptionsCase{"-maceol  -unixeol", DEFAULTS, CRLF, ""},
        // A name needs nothing after it.
        OptionsCase{"-doseol-maceol", DEFAULTS, LFCR, ""},
        OptionsCase{"-doseolx", DEFAULTS, CRLF, warning("x")},
        // Only 0x20 separates: the tab starts a token of its own, shown escaped.
        OptionsCase{"-maceol\t-doseol", DEFAULTS, LFCR, warning("\\x09-doseol")},
        OptionsCase{"a  b ", DEFAULTS, CRLF, warning("a") + warning("b")},
        OptionsCase{"-defaultcarriage -noleadzero -printstop -hex_uppercase",
                    "defaultCarriage noLeadZero printStop noUnit9 hexUppercase", CRLF, ""},
        // Known, and without effect on this layer: no warning.
        OptionsCase{"-fileprompt -reclen32 -qx7nlexts -littleendian -bigendian", DEFAULTS, CRLF, ""},
        OptionsCase{"-connectunit9", "", CRLF, ""},
        OptionsCase{"-connectunit9 -nounit9", DEFAULTS, CRLF, ""},
        OptionsCase{"-vaxnames", "vaxNames noUnit9", CRLF, ""},
        OptionsCase{"-vaxnames -unixnames", DEFAULTS, CRLF, ""},
        // A long value is parsed to its end.
        OptionsCase{"-noleadzero" + std::string(150, ' ') + "-maceol -bad", "noLeadZero noUnit9", LFCR,
                    warning("-bad")}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) {
      const std::optional<std::string>& value = info.param.value;
      if (!value) return std::string("Unset");
      std::string name = testnames::paramName(*value);
      // Leading blanks are part of what some cases show.
      return value->starts_with(' ') ? "Blanks_" + name : name;
    });

// A warning repeats a token as every text from outside is shown, so that it
// cannot act on the terminal and stays one short line: foreign bytes
// escaped, a long token cut with its length said.
TEST(OptionWarnings, ShowTokensEscapedAndCut) {
  struct Case {
    std::string token;
    std::string shown;
  } const cases[] = {
      {"-\x1b]0;owned\x07", "-\\x1b]0;owned\\x07"},
      {std::string("-a\0b", 4), "-a\\x00b"},
      {"-back\\slash", "-back\\slash"},
      {"-caf\xc3\xa9\x7f", "-caf\xc3\xa9\\x7f"},
      {std::string(160, 'x'), std::string(160, 'x')},
      {std::string(161, 'x'), std::string(160, 'x') + "... (161 bytes)"},
      {"-" + std::string(130000, '\x1b'), "-" + [] {
         std::string escaped;
         for (int i = 0; i < 159; ++i) escaped += "\\x1b";
         return escaped;
       }() + "... (130001 bytes)"},
  };
  for (const Case& c : cases) {
    fake::FakePlatform os;
    RuntimeOptions options;
    parseRuntimeOptions(c.token + " -maceol", options);
    EXPECT_EQ(os.standardError, warning(c.shown)) << c.shown;
    EXPECT_EQ(options.recordTerminator, CARRIAGE_RETURN) << "parsing goes on after the token";
  }
}

TEST_F(FakeLayer, OptionsAreReadOncePerProcess) {
  os.environment["ZEPHRA_RT_FLAGS"] = "-noleadzero";
  loadRuntimeOptions();
  os.environment["ZEPHRA_RT_FLAGS"] = "-maceol -printstop";
  loadRuntimeOptions();
  EXPECT_TRUE(runtimeOptions().noLeadZero);
  EXPECT_FALSE(runtimeOptions().printStop);
  EXPECT_EQ(runtimeOptions().recordTerminator, LINE_FEED);
}

TEST_F(FakeLayer, TabSizeFollowsTheVariableOnceRead) {
  struct Case {
    std::optional<std::string> value;
    std::int32_t tabSize;
  };
  const Case cases[] = {
      {std::nullopt, 8},
      {"", 8},
      {"4", 4},
      {"0", 0},
      {"-3", 8},  // negative: the default
      {"+5", 5},
      {"-0", 0},
      {"12x", 12},  // digits up to the first other character
      {"abc", 0},   // not a number: tabs are kept
      {" 4", 0},
      {"-", 0},
      {"2147483647", 2147483647},
      {"2147483648", 8},  // beyond 32 bits: the default
      {"0000000000000000004", 4},
      {"00000000000000000004", 8},  // 20 characters do not fit
  };
  for (const Case& c : cases) {
    forgetRuntimeOptions();
    os.environment.erase("TABSIZE");
    if (c.value) os.environment["TABSIZE"] = *c.value;
    EXPECT_EQ(readTabSize(), c.tabSize) << (c.value ? *c.value : "(unset)");
  }
  os.environment["TABSIZE"] = "3";
  EXPECT_EQ(readTabSize(), 8);  // kept from the first read
}

TEST_F(FakeLayer, AConnectionTakesTheTabSize) {
  os.environment["TABSIZE"] = "4";
  os.files["in.txt"] = fake::FakeFile{"a\tx\n"};
  openOrFail(13, "in.txt");
  EXPECT_EQ(unitNumbered(13)->tabSize, 4);
  RecordBuffer record;
  ASSERT_EQ(readRecord(*unitNumbered(13), record), 0);
  EXPECT_EQ(std::string(record.data.get(), record.length), "a   x");
}

}  // namespace
}  // namespace recio::testing
