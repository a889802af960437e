// recio/units/record_transport.h: records between the statement and a unit.
//
// On output a record built in the statement's RecordBuffer gets its
// terminator, goes into the unit's buffer and reaches the platform in whole
// buffer loads (8192 bytes for a file) or at once (the console). The first
// buffer write to an existing disk file begins its replacement, which takes
// the file's place at the CLOSE; a file that must be written in place is cut
// behind the new data at that first write.
// On input the unit's buffer is refilled in whole loads and cut into records
// at the terminator. Everything returns 0 or an error code; the caller reports.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recio/units/record_buffer.h"
#include "recio/units/unit.h"

namespace recio::detail {

// The start of a WRITE: FILE_NOT_OPEN_FOR_WRITE unless the unit can be
// written; a unit that is not a disk file (the console) starts with an empty
// buffer.
std::int32_t startOutputTransfer(Unit& unit);
// The start of a READ: FILE_NOT_OPEN_FOR_READ unless the unit can be read.
std::int32_t startInputTransfer(Unit& unit);

// Ends an output record: the terminator bytes unless the template
// suppressed them, then putRecord.
std::int32_t endOutputRecord(Unit& unit, RecordBuffer& record, bool suppressTerminator, bool listDirected);

// Hands a terminated record to the unit (carriage control included) and
// empties the record.
std::int32_t putRecord(Unit& unit, RecordBuffer& record, bool listDirected);

// Copies bytes into the unit's buffer, writing it out each time it fills.
std::int32_t putRecordBytes(Unit& unit, const char* bytes, std::size_t count);

// Writes the buffer's fill bytes to the file or console.
std::int32_t writeUnitBuffer(Unit& unit);

// Cuts a file written in place behind the data just written; once per
// connection (a replacement holds nothing to cut).
std::int32_t cutFileAfterWrite(Unit& unit);

// REWIND of a disk file's unit: the buffer written out, the file positioned
// at its start, the unit's counts back to those of a fresh connection. Records
// written before stay for a READ to read; a WRITE from the start cuts the
// file behind what it writes. Returns 0 or the code of the write or seek.
std::int32_t rewindFile(Unit& unit);

// Reads the next input record into `record` (length = record length,
// position 0); READ_PAST_END_OF_FILE when the file ends before a terminator.
std::int32_t readRecord(Unit& unit, RecordBuffer& record);

// Reads the next buffer load (a dirty buffer is first written back in place).
std::int32_t refillUnitBuffer(Unit& unit);

}  // namespace recio::detail
