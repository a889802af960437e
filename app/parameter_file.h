// app/parameter_file.h: BJT_input_data.txt, written with template 1000 and read with template 2000.
//
// The file holds the eight parameters one per record in columns 1-25 (G25.15,
// NIBase I25), each followed by its label, between a title record and an empty
// tenth record. IC0 is held in the file times 1e9 and IBDelta times 1e6; the
// record of the run always holds amperes.
#pragma once

#include <cstdint>

namespace bjt {

// One WRITE of the ten records on `unit`, already connected to the file.
void writeParameterFile(std::int32_t unit);

// One READ of the eight values from `unit`, then nothing else: the caller
// closes the unit and converts with convertFileUnits.
void readParameterFile(std::int32_t unit);

// IC0 = IC0 / 1e9, then IBDelta = IBDelta / 1e6.
void convertFileUnits();

}  // namespace bjt
