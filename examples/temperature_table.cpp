// examples/temperature_table.cpp: a small table written and read back through recio.
//
// Makes its title with an internal write, writes temperatures.txt on unit 20
// (the title, then one record per temperature through a template that the
// items revert over), reads the values back with a READ, prints on standard
// output how many came back unchanged and the hottest, and ends in STOP. Run
// in an empty directory, it leaves
//
//   temperatures.txt   "Celsius -40 to 100, Fahrenheit", then eight records
//                      "  -40.0,  -40.0" to "  100.0,  212.0", each ended CR LF
//
// and prints "Rows read back unchanged:  8" (through a template) and
// " Hottest, Fahrenheit:  212.000000000000" (list-directed, with its leading blank).
#include <array>
#include <cstdint>
#include <string_view>

#include "recio/recio.h"

namespace {

constexpr std::int32_t TABLE_UNIT = 20;
constexpr std::string_view FILE_NAME = "temperatures.txt";

// Templates as stored: a label, then the list. Each \" is a quote of the template.
constexpr std::string_view TITLE_TEMPLATE = "100(\"Celsius\",i4,\" to\",i4,\", Fahrenheit\")";
constexpr std::string_view TEXT_TEMPLATE = "200(a)";
// Two values a record: with more items the template starts a new record.
constexpr std::string_view ROW_TEMPLATE = "300(f7.1,\",\",f7.1)";
// The "/" passes over the title; 1x over each comma.
constexpr std::string_view READ_TEMPLATE = "400(/(f7.1,1x,f7.1))";

constexpr std::string_view COUNT_TEMPLATE = "500(\"Rows read back unchanged:\",i3)";

constexpr int ROWS = 8;

}  // namespace

int main() {
  using recio::FormatDesignation;
  using recio::UnitDesignation;
  const std::int32_t lowest = -40, highest = 100;

  // The title, edited into a character buffer of the program's own.
  char title[32];
  recio::write(UnitDesignation::internal(title, sizeof title), FormatDesignation::of(TITLE_TEMPLATE), lowest, highest);
  const std::string_view titleText(title, std::string_view(title, sizeof title).find_last_not_of(' ') + 1);

  // Celsius and Fahrenheit side by side: c0, f0, c1, f1, ...
  std::array<double, 2 * ROWS> values{};
  for (int i = 0; i < ROWS; ++i) {
    const double celsius = lowest + 20.0 * i;
    values[2 * i] = celsius;
    values[2 * i + 1] = celsius * 1.8 + 32.0;
  }

  // The rows' template is kept: parsed once, however often it is used.
  static recio::KeptFormat rowFormat(ROW_TEMPLATE);
  recio::openStatement(TABLE_UNIT, FILE_NAME);
  recio::write(UnitDesignation::unit(TABLE_UNIT), FormatDesignation::of(TEXT_TEMPLATE), titleText);
  recio::write(UnitDesignation::unit(TABLE_UNIT), rowFormat.designation(), values);
  recio::closeStatement(TABLE_UNIT);

  // Read back into a second array. An OPEN that fails returns its code here
  // instead of ending the program.
  std::array<double, 2 * ROWS> readBack{};
  if (const std::int32_t rc = recio::executeOpen(TABLE_UNIT, FILE_NAME)) {
    recio::write(UnitDesignation::defaultUnit(), FormatDesignation::listDirected(), std::string_view("Cannot open:"),
                 recio::errorMessage(rc));
    recio::stopProgram("1");
  }
  recio::read(UnitDesignation::unit(TABLE_UNIT), FormatDesignation::of(READ_TEMPLATE), readBack);
  recio::closeStatement(TABLE_UNIT);

  std::int32_t same = 0;
  double hottest = readBack[1];
  for (int i = 0; i < ROWS; ++i) {
    same += readBack[2 * i] == values[2 * i] && readBack[2 * i + 1] == values[2 * i + 1] ? 1 : 0;
    if (readBack[2 * i + 1] > hottest) hottest = readBack[2 * i + 1];
  }

  // Two lines on standard output, one through a template and one
  // list-directed, then STOP, which closes every unit.
  recio::write(UnitDesignation::defaultUnit(), FormatDesignation::of(COUNT_TEMPLATE), same);
  recio::write(UnitDesignation::defaultUnit(), FormatDesignation::listDirected(), "Hottest, Fahrenheit:", hottest);
  recio::stopProgram();
}
