// web/page_entries.cpp: what the page asks of the program's own code besides a run.
//
// The page turns the values typed into its form into a parameter file, laid
// out as a first run lays out the defaults: the same WRITE through the same
// template, so every real value carries its decimal point and the program
// reads back exactly what was typed. Called in a module instance of its own
// (the page's instance per run), on the module's in-memory folder.
#include <emscripten/emscripten.h>

#include <cstdint>

#include "app/allocation_failure.h"
#include "app/parameter_file.h"
#include "app/parameters.h"
#include "app/program_files.h"
#include "recio/recio.h"

// The eight values in the file's units (IC0 in units of 1e-9 A, IBDelta in
// microamperes), in file order. Writes BJT_input_data.txt, replacing what
// stood there; a failure is reported as the program reports it, and ends
// the instance with status -1.
extern "C" EMSCRIPTEN_KEEPALIVE void bjtWriteParameterFile(double beta, double Saturation_Resistance,
                                                           double Early_Voltage, double IC0, double IBDelta,
                                                           std::int32_t NIBase, double V_CEDelta,
                                                           double V_CEMax) {
  bjt::reportAllocationFailures();
  bjt::parameters() = {beta, Saturation_Resistance, Early_Voltage, IC0, IBDelta, NIBase, V_CEDelta, V_CEMax};
  // Into the record's amperes as a read of the file converts them, so that
  // the WRITE's products give the values back as a first run gives its own.
  bjt::convertFileUnits();
  const std::string_view name = bjt::trimmed(bjt::PARAMETER_FILE_FIELD);
  recio::openStatement(bjt::PARAMETER_FILE_UNIT, name);
  bjt::writeParameterFile(bjt::PARAMETER_FILE_UNIT);
  recio::closeStatement(bjt::PARAMETER_FILE_UNIT);
}
