// tests/support/expected_files.cpp: the fixed texts of the program's files.
#include "tests/support/expected_files.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace e2e {

namespace {

// Builds the texts a run's files and console output are compared with, as lists of records that
// carry no line ends. A parameter file is a title, one line per value made of a 25-column field
// and its label, and an empty last record. Turning records into bytes is a separate step that puts
// the chosen line end behind each one. Stored texts take another path and are read from disk byte
// for byte.
const char* const TITLE = "Data file for BJT model and v-i courve plotter";
// Entry i belongs to value field i, so the order here is the order of the lines. Each label brings
// the comma that separates it from the field.
const char* const LABELS[8] = {
    ",beta",
    ",Saturation_Resistance, Ohms; typically 100 Ohms or less",
    ",Early voltage, typically 50 Volts to 100 Volts",
    ",IC0, picoamps; collector leakage current",
    ",IBDelta, microamps; difference in base currents for v-i plots",
    ",NIBasee, number of v-i plots; IBase = i*IBDelta+VTransistion, i=0,NIBase",
    ",V_CEDelta, Volts; plot granularity in constant current region",
    ",V_CEMax, Volts; maximum drain voltage for v-i plots",
};

}  // namespace

// Each text is exactly 25 characters, for example 5 blanks, 16 characters of number and 4 blanks,
// because the default records append the label without padding.
std::vector<std::string> defaultFields() {
  return {
      "     350.000000000000    ", "     45.0000000000000    ", "     100.000000000000    ",
      "     200.000000000000    ", "     10.0000000000000    ", "                        6",
      "     1.00000000000000    ", "     20.0000000000000    ",
  };
}

std::vector<std::string> defaultParameterRecords() {
  std::vector<std::string> records{TITLE};
  std::vector<std::string> fields = defaultFields();
  for (int i = 0; i < 8; ++i) records.push_back(fields[i] + LABELS[i]);
  // The empty tenth record becomes a bare line end once the records are joined.
  records.emplace_back();
  return records;
}

std::string parameterFile(const std::vector<std::string>& fields, const std::string& eol) {
  std::vector<std::string> records{TITLE};
  // Fields past the eighth have no label and are dropped. Fewer give a shorter file: 3 fields make
  // 5 records, counting the title and the empty one.
  for (std::size_t i = 0; i < fields.size() && i < 8; ++i) {
    std::string field = fields[i];
    // "6" gets 24 blanks behind it. A text longer than 25 is kept whole and pushes its label to
    // the right.
    if (field.size() < 25) field.append(25 - field.size(), ' ');
    records.push_back(field + LABELS[i]);
  }
  records.emplace_back();
  return joined(records, eol);
}

std::vector<std::string> usageNoteRecords() {
  return {
      "Copyright (C) 2026 the bjt_vi project.",
      "There are no warranties on this program, express or implied.",
      "",
      "To use, edit the file BJT_input_data.txt",
      "",
      "If the program is called and BJT_input_data.txt is not present, it generates a new",
      "one with default parameters.",
      "",
      "The first four parameters determine the transistor characteristics.",
      "The next two parameters determine the range of base currents used.",
      "The last two parameters determine the maximum collector voltage plotted",
      "and the granularity of the data in the constant current region.  The",
      "program automatically adjusts the granularity for the saturation region.",
      "",
      "If the Early voltage is not given but the output admittance is provided",
      "collector current, the Early voltage is the collector current divided",
      "by the output admittance.",
      "",
      "To plot the v-i curves, load the output file BJT_transistor_vi.csv",
      "into a spreadsheet program.  Click on the Chart Wizard, select chart",
      "type \"XY (scatter)\", of type \"data points connected by lines",
      "without markers.\"",
      "",
  };
}

std::vector<std::string> defaultConsoleRecords() {
  return {
      " Output admittance, V_CE=10 V, IC = 1 mA:  10.0020000000000  micromhos",
      " Normal exit.",
  };
}

std::string joined(const std::vector<std::string>& records, const std::string& eol) {
  std::string bytes;
  // The last record gets its line end too: {"a", ""} with "\r\n" gives "a\r\n\r\n", and an empty
  // list gives no bytes.
  for (const auto& record : records) bytes += record + eol;
  return bytes;
}

std::string golden(const std::string& name) {
  // Binary mode keeps CR LF pairs as they are stored; text mode on Windows would turn them into
  // LF.
  std::ifstream in(std::string(BJT_GOLDEN_DIR) + "/" + name, std::ios::binary);
  // This marks the test as failed but does not leave the function, so the caller goes on with an
  // empty string.
  if (!in) ADD_FAILURE() << "no golden file " << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace e2e
