// app/driver.cpp: the statements of a run, in their order.
#include "app/driver.h"

#include <optional>
#include <string_view>

#include "app/curve_table.h"
#include "app/model.h"
#include "app/parameter_file.h"
#include "app/parameters.h"
#include "app/program_files.h"
#include "app/refusal.h"
#include "app/usage_notes.h"
#include "platform/platform.h"
#include "recio/recio.h"

namespace bjt {

namespace {

constexpr std::int32_t NOTES_FILE_UNIT = 12;
constexpr std::int32_t TABLE_FILE_UNIT = 11;

void openUnit(std::int32_t unit, std::string_view name) { recio::openStatement(unit, name.data(), name.size()); }

}  // namespace

void runProgram() {
  platform::current().setDoublePrecision();
  // The parameter file, the usage notes and the table belong together: they
  // take their names at the table's CLOSE, so a run that fails before leaves
  // all three as they were, and a first run that fails nothing for the next
  // to miss.
  recio::holdFileNamesStatement();

  const std::string_view parameterFile = trimmed(PARAMETER_FILE_FIELD);
  const bool firstRun = recio::inquireStatement(parameterFile.data(), parameterFile.size()) == 0;
  if (!firstRun) {
    openUnit(PARAMETER_FILE_UNIT, parameterFile);
    readParameterFile(PARAMETER_FILE_UNIT);
    recio::closeStatement(PARAMETER_FILE_UNIT);
    convertFileUnits();
    setParameterSource(parameterFile);
  } else {
    // Before the first of the three files is written.
    if (const std::optional<Refusal> refusal = findFirstRunRefusal(parameterFile)) refuseRun(*refusal);
    setDefaultParameters();
    openUnit(PARAMETER_FILE_UNIT, parameterFile);
    writeParameterFile(PARAMETER_FILE_UNIT);
    recio::closeStatement(PARAMETER_FILE_UNIT);
    openUnit(NOTES_FILE_UNIT, trimmed(NOTES_FILE_FIELD));
    writeUsageNotes(NOTES_FILE_UNIT, parameterFile, parameterFile, trimmed(TABLE_BASE_FIELD));
    recio::closeStatement(NOTES_FILE_UNIT);
  }

  writeCurveTable(TABLE_FILE_UNIT, parameterFile, firstRun ? FilesWritten::all : FilesWritten::table);

  // The output admittance at V_CE = 10 V and IC = 1 mA, in micromhos.
  const double IBase = 0.001 / parameters().beta;
  const double conductance = outputConductance(10.0, IBase);
  const double admittance = conductance * 1.0e6;

  static constexpr std::string_view ADMITTANCE_TEXT = "Output admittance, V_CE=10 V, IC = 1 mA:";
  static constexpr std::string_view UNIT_TEXT = " micromhos";
  static constexpr std::string_view EXIT_TEXT = "Normal exit.";
  const recio::DataItem line[] = {
      recio::DataItem::character(ADMITTANCE_TEXT),
      recio::DataItem::real64(admittance),
      recio::DataItem::character(UNIT_TEXT),
  };
  recio::write({.unit = recio::UnitDesignation::defaultUnit(), .format = recio::FormatDesignation::listDirected(),
                .items = line});
  const recio::DataItem exitLine = recio::DataItem::character(EXIT_TEXT);
  recio::write({.unit = recio::UnitDesignation::defaultUnit(), .format = recio::FormatDesignation::listDirected(),
                .items = std::span(&exitLine, 1)});

  recio::stopProgram();
}

}  // namespace bjt
