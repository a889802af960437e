// Whether a parameter file made a table: every row the model's at the
// table's resolution, and every row there.
#include "plot/table_model.h"

#include <string>

#include <gtest/gtest.h>

#include "app/parameters.h"
#include "plot/curve_table_reader.h"
#include "plot/record_reader.h"
#include "tests/support/expected_files.h"
#include "tests/support/fake_platform.h"

namespace plot {
namespace {

const bjt::TransistorParameters DEFAULTS = bjt::defaultParameters();

// The table read as the plotter reads it, row by row into the check; the
// difference in words, empty when the parameters made it.
std::string differenceOf(const std::string& table, const bjt::TransistorParameters& p) {
  fake::FakePlatform os;
  os.files["t.csv"].data = table;
  RecordReader records(os.openFile("t.csv", platform::OpenMode::probe));
  CurveTableReader reader(records);
  EXPECT_TRUE(reader.readHeader());
  TableModelCheck check(p, reader.curveCount());
  while (reader.nextRow()) check.addRow(records.lineNumber(), reader.voltage(), reader.currents());
  EXPECT_FALSE(reader.failed());
  return check.finish() ? std::string() : check.difference();
}

bjt::TransistorParameters with(void (*edit)(bjt::TransistorParameters&)) {
  bjt::TransistorParameters p = DEFAULTS;
  edit(p);
  return p;
}

TEST(TableModelCheck, TheTablesOfTheProgramAreMadeByTheirParameters) {
  const struct {
    const char* golden;
    bjt::TransistorParameters parameters;
  } cases[] = {
      {"table_default.csv", DEFAULTS},
      {"table_noleadzero.csv", DEFAULTS},  // ".0" for "0.0"
      {"table_21_curves.csv", with([](bjt::TransistorParameters& p) { p.NIBase = 20; })},  // asterisks in the header
      {"table_40_curves.csv", with([](bjt::TransistorParameters& p) { p.NIBase = 39; })},
      {"table_knee_above_max.csv", with([](bjt::TransistorParameters& p) { p.V_CEMax = 0.5; })},  // no grid
  };
  for (const auto& c : cases) EXPECT_EQ(differenceOf(e2e::golden(c.golden), c.parameters), "") << c.golden;
}

TEST(TableModelCheck, ATableOfOtherParametersIsToldWhereItFirstDiffers) {
  const std::string table = e2e::golden("table_default.csv");
  const struct {
    bjt::TransistorParameters parameters;
    std::string difference;
  } cases[] = {
      // A gain of 351 moves the knees by less than the table shows, but the
      // current of 20 uA at the fourth knee by more.
      {with([](bjt::TransistorParameters& p) { p.beta = 351.0; }),
       "line 6, field 4 reads 7.0 where its parameters give 7.1"},
      {with([](bjt::TransistorParameters& p) { p.Saturation_Resistance = 100.0; }),
       "line 4, field 1 reads 0.2 where its parameters give V_CE 0.4"},
      {with([](bjt::TransistorParameters& p) { p.V_CEMax = 21.0; }),
       "the table ends before the row at 21.0 V its parameters give"},
      {with([](bjt::TransistorParameters& p) { p.V_CEMax = 19.0; }),
       "line 29 is a row beyond the last its parameters give"},
      // bjt_vi walks no grid of a step that is none.
      {with([](bjt::TransistorParameters& p) { p.V_CEDelta = 0.0; }),
       "line 10 is a row beyond the last its parameters give"},
  };
  for (const auto& c : cases) EXPECT_EQ(differenceOf(table, c.parameters), c.difference);

  // A field edited by a tenth, and a field of asterisks where the value fits.
  std::string edited = table;
  edited.replace(edited.find("10.0,0.0,3.9,7.7"), 16, "10.0,0.0,3.9,7.8");
  EXPECT_EQ(differenceOf(edited, DEFAULTS), "line 19, field 4 reads 7.8 where its parameters give 7.7");
  std::string stars = table;
  stars.replace(stars.find("20.0,0.0,4.2"), 12, "20.0,0.0,***");
  EXPECT_EQ(differenceOf(stars, DEFAULTS),
            "line 29, field 3 reads asterisks, NaN or INF where its parameters give 4.2");
}

TEST(TableModelCheck, AValueTooWideForItsFieldIsAsterisks) {
  // One curve of a 1 A leakage current: saturated at 0 V, at its knee of
  // 45 V it carries 1450 mA, too wide for F5.1; no grid follows.
  bjt::TransistorParameters p = DEFAULTS;
  p.NIBase = 0;
  p.IC0 = 1.0;
  const std::string header = "V_CE V, 0.0 uA\r\n0.0,0.0\r\n";
  EXPECT_EQ(differenceOf(header + "45.0,*****\r\n", p), "");
  EXPECT_EQ(differenceOf(header + "45.0,999.9\r\n", p), "line 3, field 2 reads 999.9 where its parameters give 1450.0");
}

}  // namespace
}  // namespace plot
