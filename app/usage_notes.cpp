// app/usage_notes.cpp: the fixed text of the notes, as one template.
#include "app/usage_notes.h"

#include "recio/recio.h"

namespace bjt {

namespace {

// Seventeen pieces between "3000(" and ")", tabs and two blanks between them.
// A single "/" ends a record, "//" ends it and an empty one; the last "/"
// leaves the empty 23rd record for the statement's end.
constexpr std::string_view NOTES_TEMPLATE =
    "3000("
    "\"Copyright (C) 2026 the bjt_vi project.\"/\t\t  "
    "\"There are no warranties on this program, express or implied.\"//\t\t  "
    "\"To use, edit the file \",a//\t\t  "
    "\"If the program is called and \",a,\" is not present, it generates a new\"/\t\t  "
    "\"one with default parameters.\"//\t\t  "
    "\"The first four parameters determine the transistor characteristics.\"/\t\t  "
    "\"The next two parameters determine the range of base currents used.\"/\t\t  "
    "\"The last two parameters determine the maximum collector voltage plotted\"/\t\t  "
    "\"and the granularity of the data in the constant current region.  The\"/\t\t  "
    "\"program automatically adjusts the granularity for the saturation region.\"//\t\t  "
    "\"If the Early voltage is not given but the output admittance is provided\"/\t\t  "
    "\"collector current, the Early voltage is the collector current divided\"/\t\t  "
    "\"by the output admittance.\"//\t\t  "
    "\"To plot the v-i curves, load the output file \",a,\".csv\"/\t\t  "
    "\"into a spreadsheet program.  Click on the Chart Wizard, select chart\"/\t\t  "
    "\"type \"\"XY (scatter)\"\", of type \"\"data points connected by lines\"/\t\t  "
    "\"without markers.\"\"\"/"
    ")";

}  // namespace

std::string_view usageNotesTemplate() { return NOTES_TEMPLATE; }

void writeUsageNotes(std::int32_t unit, std::string_view parameterFile, std::string_view parameterFileAgain,
                     std::string_view tableBaseName) {
  static recio::KeptFormat format(NOTES_TEMPLATE);
  const recio::DataItem items[] = {
      recio::DataItem::character(parameterFile),
      recio::DataItem::character(parameterFileAgain),
      recio::DataItem::character(tableBaseName),
  };
  recio::write({.unit = recio::UnitDesignation::unit(unit), .format = format.designation(), .items = items});
}

}  // namespace bjt
