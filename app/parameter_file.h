// app/parameter_file.h: BJT_input_data.txt, written with template 1000 and read with template 2000.
//
// The file holds the eight parameters one per record in columns 1-25 (G25.15,
// NIBase I25), each followed by its label, between a title record and an empty
// tenth record. IC0 is held in the file times 1e9 and IBDelta times 1e6; the
// record of the run always holds amperes.
#pragma once

#include <cstdint>

#include "app/parameters.h"
#include "recio/recio.h"

namespace bjt {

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

}  // namespace bjt
