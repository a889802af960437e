// The items recio.h makes of a program's own values, and the one-call READ
// and WRITE that take them: what each kind of value becomes, and the values
// that are refused when the program is compiled because an item of them
// would edit the wrong text, store into a constant or outlive its value.
// And the codes those statements return, compared by their names.
#include "recio/recio.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/layer_fixture.h"

namespace recio::testing {
namespace {

template <typename... Values>
concept Writable = requires(Values&&... values) {
  write(UnitDesignation::defaultUnit(), FormatDesignation::listDirected(), std::forward<Values>(values)...);
};

template <typename... Targets>
concept Readable = requires(Targets&... targets) {
  read(UnitDesignation::defaultUnit(), FormatDesignation::listDirected(), targets...);
};

static_assert(Writable<double, const double&, std::int32_t&, const std::int32_t&>);
static_assert(Writable<const char (&)[4], std::string, std::string_view, const std::string&>);
static_assert(Writable<std::vector<double>&, const std::array<double, 3>&, std::vector<std::int32_t>>);
// A character buffer of the program's has no length but the one it says:
// taken as a literal, its last character would be lost.
static_assert(!Writable<char (&)[6]>);
// A float, a long, a bool or an enumerator would be converted into a
// temporary value that the item would point at after it is gone.
enum Colour { red };
static_assert(!Writable<float> && !Writable<const long&> && !Writable<bool> && !Writable<Colour>);

static_assert(Readable<double, std::int32_t, std::array<double, 3>, std::vector<std::int32_t>>);
static_assert(!Readable<const double> && !Readable<const std::int32_t> && !Readable<const std::array<double, 3>>);
static_assert(!Readable<float> && !Readable<std::string_view> && !Readable<char[6]>);
// A character variable is a span of the program's characters, a variable or
// made on the spot; a span of constant characters is none.
static_assert(Readable<std::span<char>, std::span<char, 4>, std::span<double>>);
static_assert(requires(char (&buffer)[4]) {
  read(UnitDesignation::defaultUnit(), FormatDesignation::listDirected(), std::span(buffer));
});
static_assert(!Readable<std::span<const char>> && !Readable<std::string>);
static_assert(Writable<std::span<char>&, std::span<char, 4>>);

// What an execute form returns compares with 0 and with a code's name.
static_assert(requires(std::int32_t rc) {
  requires std::same_as<decltype(rc == Code::readPastEndOfFile), bool>;
  requires std::same_as<decltype(Code::readPastEndOfFile != rc), bool>;
  requires std::same_as<decltype(rc == 0), bool>;
});

class OneCallStatements : public FakeLayer {};

TEST_F(OneCallStatements, EachValueBecomesTheItemOfItsKind) {
  const double half = 2.5;
  std::int32_t seven = 7;
  const std::vector<double> run = {1.0, -0.5};
  const std::array<std::int32_t, 2> pair = {-3, 40};
  const std::string text = "ab";
  char letters[4] = {'c', 'd', 'e', 'f'};
  char record[48];
  write(UnitDesignation::internal(record, sizeof record), FormatDesignation::of("(f5.1,i3,2f5.1,2i4,f5.1,3a)"), half,
        seven, run, pair, 2.0 * half, text, std::string_view(letters, 3), "gh");
  EXPECT_EQ(std::string(record, sizeof record), "  2.5  7  1.0 -0.5  -3  40  5.0abcdegh          ");

  double a = 0;
  std::int32_t b = 0;
  std::array<double, 2> c{};
  std::vector<std::int32_t> d(2);
  EXPECT_EQ(executeRead(UnitDesignation::internal(record, sizeof record), FormatDesignation::of("(f5.1,i3,2f5.1,2i4)"),
                        a, b, c, d),
            0);
  EXPECT_EQ(a, 2.5);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(c, (std::array<double, 2>{1.0, -0.5}));
  EXPECT_EQ(d, (std::vector<std::int32_t>{-3, 40}));
}

TEST_F(OneCallStatements, ACharacterVariableIsReadBlankPadded) {
  char record[] = "ab12";
  char name[4] = {'#', '#', '#', '#'};
  std::int32_t number = 0;
  ASSERT_EQ(executeRead(UnitDesignation::internal(record, 4), FormatDesignation::of("(a2,i2)"), std::span(name),
                        number),
            0);
  EXPECT_EQ(std::string(name, 4), "ab  ");
  EXPECT_EQ(number, 12);
}

TEST_F(OneCallStatements, CodesAreComparedByTheirNamesAndSaidInWords) {
  char record[] = "x";
  double value = 0;
  const std::int32_t rc = executeRead(UnitDesignation::internal(record, 1), FormatDesignation::of("(f1.0)"), value);
  EXPECT_TRUE(rc == Code::illegalNumericCharacter);
  EXPECT_FALSE(rc == Code::readPastEndOfFile);
  EXPECT_EQ(errorMessage(rc), "Illegal character in numeric input");
  EXPECT_EQ(errorMessage(Code::fileNotFound), "File not found");
  EXPECT_EQ(errorMessage(Code::integerOutOfRange), "Integer value out of range in numeric input");
  EXPECT_EQ(errorMessage(0), "No error");
  EXPECT_EQ(errorMessage(platform::FILE_NOT_FOUND), "The system cannot find the file specified.");
}

}  // namespace
}  // namespace recio::testing
