// app/parameter_file.h: BJT_input_data.txt, the one description of its layout and its statements.
//
// The file holds the eight parameters one per record in columns 1-25 (G25.15,
// NIBase I25), each followed by its label, between a title record and an empty
// tenth record. IC0 is held in the file times 1e9 and IBDelta times 1e6; the
// record of the run always holds amperes. Everything that knows the layout
// takes it from here: the run's WRITE and READ (their templates are made from
// it), bjt_vi --check, the plotter, and a file written from typed values
// (bjt_vi --write-parameters, which the sweep recipe uses).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/parameters.h"
#include "recio/recio.h"

namespace bjt {

// --- The layout ----------------------------------------------------------

inline constexpr std::string_view PARAMETER_TITLE = "Data file for BJT model and v-i courve plotter";
// A value is read from columns 1-25 of its line and nothing after them.
inline constexpr std::size_t VALUE_COLUMNS = 25;
// A real typed without a decimal point has one implied before its last 15
// digits: the 15 of G25.15.
inline constexpr int IMPLIED_DECIMALS = 15;
// What the READ takes: the title, the eight value lines from line 2 on, and
// one line more, which may be empty but must end.
inline constexpr std::size_t PARAMETER_RECORDS = 10;
inline constexpr std::size_t FIRST_VALUE_LINE = 2;
// The unit a run reads and writes the file through (a report names it).
inline constexpr std::int32_t PARAMETER_FILE_UNIT = 13;

struct ParameterLine {
  std::string_view name;      // the field of TransistorParameters
  std::string_view label;     // what a first run writes from column 26 on
  std::string_view fileUnit;  // after the value as the file holds it, in messages
  std::string_view siUnit;    // after the value in SI; empty where the file holds SI
  double fileFactor;          // the file holds the record's value times this
  // The field of a real; null for NIBase, the one whole number (I25).
  double TransistorParameters::*real;

  constexpr bool integer() const { return real == nullptr; }
};

// In file order: the value of PARAMETER_LINES[i] stands on line i + 2.
inline constexpr std::array<ParameterLine, 8> PARAMETER_LINES = {{
    {"beta", ",beta", "", "", 1.0, &TransistorParameters::beta},
    {"Saturation_Resistance", ",Saturation_Resistance, Ohms; typically 100 Ohms or less", " ohms", "", 1.0,
     &TransistorParameters::Saturation_Resistance},
    {"Early_Voltage", ",Early voltage, typically 50 Volts to 100 Volts", " V", "", 1.0,
     &TransistorParameters::Early_Voltage},
    // The label says picoamps; the factor is 1e9.
    {"IC0", ",IC0, picoamps; collector leakage current", " (units of 1e-9 A)", " A", 1.0e9,
     &TransistorParameters::IC0},
    {"IBDelta", ",IBDelta, microamps; difference in base currents for v-i plots", " uA", " A", 1.0e6,
     &TransistorParameters::IBDelta},
    {"NIBase", ",NIBasee, number of v-i plots; IBase = i*IBDelta+VTransistion, i=0,NIBase", "", "", 1.0, nullptr},
    {"V_CEDelta", ",V_CEDelta, Volts; plot granularity in constant current region", " V", "", 1.0,
     &TransistorParameters::V_CEDelta},
    {"V_CEMax", ",V_CEMax, Volts; maximum drain voltage for v-i plots", " V", "", 1.0,
     &TransistorParameters::V_CEMax},
}};
inline constexpr int PARAMETER_VALUES = static_cast<int>(PARAMETER_LINES.size());

// The two templates, made from the layout above.
std::string_view parameterWriteTemplate();
std::string_view parameterReadTemplate();

// --- The run's statements ------------------------------------------------

// One WRITE of the ten records on `unit`, already connected to the file.
void writeParameterFile(std::int32_t unit);
// The same WRITE on any unit (an internal file of ten records, say).
void writeParameters(const recio::UnitDesignation& unit);

// One READ of the eight values from `unit`, then nothing else: the caller
// closes the unit and converts with convertFileUnits.
void readParameterFile(std::int32_t unit);

// The READ of readParameterFile from any unit into `p`, each of its calls (a
// begin call, one per value in file order, an end call) made by `call`:
// recio::read for a run, recio::executeRead to have the code back. Returns
// the code of the first call that failed, after which no call is made, and
// its number in failedCall: 0 the begin call, 1 to 8 the values, 9 the end
// call; -1 when none failed.
using ReadCall = std::int32_t (*)(const recio::IoStatement& call);
std::int32_t readParameters(const recio::UnitDesignation& unit, TransistorParameters& p, ReadCall call,
                            int& failedCall);

// IC0 = IC0 / 1e9, then IBDelta = IBDelta / 1e6: the run's record, or `p`.
void convertFileUnits();
void convertFileUnits(TransistorParameters& p);

// --- Reading without a unit ------------------------------------------------

struct ValueColumnsRead {
  TransistorParameters values;  // as the READ stored them, in the file's units
  std::int32_t code = 0;
  int failedCall = -1;  // as readParameters says
};

// The run's READ, statement and template, over records already cut from a
// file (tabs expanded, terminators gone), at most PARAMETER_RECORDS of them:
// columns 1-25 of each as an internal file, since the READ looks at nothing
// past column 25 and a record cut there reads as the whole one. Call n needs
// record n + 1: a call past the last record given fails with the end of file.
ValueColumnsRead readValueColumns(std::span<const std::string> records);

// --- A file from typed values ---------------------------------------------

// `typed` with a decimal point after its digits, before any exponent (after
// a sign, the digits up to E, D, + or -): what a real written without one
// needs to read as it looks. "350" -> "350.", "1e3" -> "1.e3".
std::string withDecimalPoint(std::string_view typed);

// The eight values as typed, in file order and the file's units, as the
// fields of a parameter file: blanks dropped, a decimal point given to a real
// without one. Nothing, and `why`, for a text that is no number (a real:
// digits with an optional sign, point and exponent; NIBase: digits with an
// optional sign), one wider than columns 1-25, or one a run's READ would
// not read as typed (a whole number beyond 32 bits, a real beyond binary64).
std::optional<std::array<std::string, 8>> typedFields(std::span<const std::string_view> typed, std::string& why);

// One WRITE of the ten records on `unit`: the title, each field
// right-justified in columns 1-25 and its label, the empty tenth record.
void writeTypedFields(std::int32_t unit, const std::array<std::string, 8>& fields);

}  // namespace bjt
