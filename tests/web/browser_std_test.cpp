// The standard library's missing pieces in the WebAssembly build, held to what the native builds' library does.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace {

// Each text as the native library reads it: the error, the characters
// taken, and the value (left alone on an error).
TEST(BrowserStd, FromCharsTakesWhatTheNativeLibraryTakes) {
  // An error must leave the value alone, so getting this seed back shows that nothing was stored;
  // no row parses to -7.
  constexpr double UNTOUCHED = -7;
  const double inf = HUGE_VAL;
  // The rows probe the edges of double: 2e-324 is below half the smallest subnormal (about
  // 2.47e-324) and would round to zero, while 3e-324 is above that half and rounds up to the
  // subnormal.
  struct {
    const char* text;
    std::errc error;
    // A number out of range is still taken whole (5 for 1e400); text that is no number takes 0.
    int used;
    double value;
  } const cases[] = {
      {"1e400", std::errc::result_out_of_range, 5, UNTOUCHED},
      {"-1e400", std::errc::result_out_of_range, 6, UNTOUCHED},
      {"1e-400", std::errc::result_out_of_range, 6, UNTOUCHED},
      {"2e-324", std::errc::result_out_of_range, 6, UNTOUCHED},  // nonzero, yet it would be zero
      {"3e-324", std::errc{}, 6, 4.9406564584124654e-324},
      {"1e-310", std::errc{}, 6, 1e-310},
      {"0e999", std::errc{}, 5, 0},
      {"2.2250738585072011e-308", std::errc{}, 23, 2.2250738585072009e-308},
      {"inf", std::errc{}, 3, inf},
      {"-Infinityx", std::errc{}, 9, -inf},
      {"INF", std::errc{}, 3, inf},
      {"+1", std::errc::invalid_argument, 0, UNTOUCHED},
      {" 1", std::errc::invalid_argument, 0, UNTOUCHED},
      {"-", std::errc::invalid_argument, 0, UNTOUCHED},
      {".", std::errc::invalid_argument, 0, UNTOUCHED},
      {"e5", std::errc::invalid_argument, 0, UNTOUCHED},
      {"in", std::errc::invalid_argument, 0, UNTOUCHED},
      {"0x1p3", std::errc{}, 1, 0},  // no hexadecimal in the general format
      {".5", std::errc{}, 2, 0.5},
      {"5.", std::errc{}, 2, 5},
      {"1e", std::errc{}, 1, 1},
      {"1e+", std::errc{}, 1, 1},
      {"1.5e3x", std::errc{}, 5, 1500},
      {"1..2", std::errc{}, 2, 1},
      {"1E5", std::errc{}, 3, 1e5},
      {"-0", std::errc{}, 2, -0.0},
  };
  for (const auto& c : cases) {
    double value = UNTOUCHED;
    const auto [end, error] = std::from_chars(c.text, c.text + std::strlen(c.text), value);
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(end - c.text, c.used) << c.text;
    // Bits are compared because == would take -0.0 for 0.0 and let a lost sign pass.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(c.value)) << c.text;
  }
  // NaN has many bit patterns, so only its being a NaN and its sign are checked. An unclosed
  // parenthesis is not taken: "nan(" gives 3, "nan(123)" 8.
  struct {
    const char* text;
    int used;
    bool negative;
  } const nans[] = {{"nan", 3, false}, {"nan(123)", 8, false}, {"nan(", 3, false}, {"-NaN", 4, true}};
  for (const auto& c : nans) {
    double value = 0;
    const auto [end, error] = std::from_chars(c.text, c.text + std::strlen(c.text), value);
    EXPECT_EQ(error, std::errc{}) << c.text;
    EXPECT_EQ(end - c.text, c.used) << c.text;
    EXPECT_TRUE(std::isnan(value)) << c.text;
    EXPECT_EQ(std::signbit(value), c.negative) << c.text;
  }
}

TEST(BrowserStd, ToCharsWritesTheScientificFormOrSaysItDoesNotFit) {
  struct {
    double value;
    const char* text;
  } const cases[] = {
      {1e-310, "9.999999999999969e-311"},     {5e-324, "4.940656458412465e-324"},
      {123.456, "1.234560000000000e+02"},     {-0.0, "-0.000000000000000e+00"},
      {1e300, "1.000000000000000e+300"},      {2.2250738585072014e-308, "2.225073858507201e-308"},
  };
  for (const auto& c : cases) {
    char text[64];
    // Precision 15 counts the digits after the point, so 123.456 is padded with zeros.
    const auto [end, error] = std::to_chars(text, text + sizeof text, c.value, std::chars_format::scientific, 15);
    EXPECT_EQ(error, std::errc{});
    // to_chars writes no terminating zero; the text ends at the returned pointer.
    EXPECT_EQ(std::string(text, end), c.text);
  }
  // The full text of 123.456 needs 21 characters (1 + 1 + 15 + 4).
  char small[5];
  EXPECT_EQ(std::to_chars(small, small + sizeof small, 123.456, std::chars_format::scientific, 15).ec,
            std::errc::value_too_large);
}

TEST(BrowserStd, BitCastKeepsEveryBit) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(-0.0), 0x8000000000000000u);
  // The lowest bit alone is the smallest subnormal; a numeric conversion would give 1.0 instead.
  EXPECT_EQ(std::bit_cast<double>(std::uint64_t{1}), 4.9406564584124654e-324);
  // Evaluated while compiling, so bit_cast must also work in constant expressions.
  static_assert(std::bit_cast<std::uint64_t>(1.0) == 0x3FF0000000000000u);
}

}  // namespace
