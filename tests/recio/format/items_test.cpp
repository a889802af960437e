// The items recio.h makes of a program's own values, and the one-call READ
// and WRITE that take them: what each kind of value becomes, and the values
// that are refused when the program is compiled because an item of them
// would edit the wrong text, store into a constant or outlive its value.
#include "recio/recio.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/recio/units/layer_fixture.h"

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

}  // namespace
}  // namespace recio::testing
