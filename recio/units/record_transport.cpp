// recio/units/record_transport.cpp: unit buffers, terminators, cutting, reading.
#include "recio/units/record_transport.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "recio/units/error_codes.h"
#include "recio/units/runtime_options.h"

namespace recio::detail {

namespace {

constexpr char FORM_FEED = '\f';
constexpr char TAB = '\t';

// The first write to an existing disk file: it and every later one go to a
// replacement, which takes the file's place at the CLOSE, so that the file
// stays whole until then and a run that stops half-way leaves it as it was.
// What stands in the file before the block this write begins (records read
// first) is copied over. In a directory that takes no new file the file is
// written as it is and cut behind the new data, as a file written in place.
std::int32_t beginReplacement(Unit& unit) {
  platform::Platform& os = platform::current();
  platform::Replacement made;
  if (!os.createReplacement(unit.fileName.c_str(), made)) return os.lastError();
  if (made.temporaryName.empty()) {
    (void)os.discardReplacement(made);
    return 0;
  }
  const std::int64_t block = unit.has(Unit::bufferFromFile) ? unit.blockCount - 1 : unit.blockCount;
  const std::int64_t kept = unit.baseOffset + block * unit.bufferSize;
  if (kept > 0) {
    if (!os.seekFile(unit.handle, 0)) {
      const std::int32_t code = os.lastError();
      (void)os.discardReplacement(made);
      return code;
    }
    char piece[FILE_BUFFER_SIZE];
    for (std::int64_t left = kept; left > 0;) {
      const std::int64_t got =
          os.readFile(unit.handle, piece, static_cast<std::size_t>(std::min<std::int64_t>(left, sizeof piece)));
      if (got <= 0 || os.writeFile(made.handle, piece, static_cast<std::size_t>(got)) < 0) {
        // A file shorter than what was read of it changed under the unit.
        const std::int32_t code = got == 0 ? READ_PAST_END_OF_FILE : os.lastError();
        (void)os.discardReplacement(made);
        return code;
      }
      left -= got;
    }
  }
  unit.replaced = unit.handle;
  unit.handle = made.handle;
  unit.replacement = std::move(made);
  return 0;
}

// Writes the fill bytes; a buffer that came from the file goes back over the
// block it was read from. An empty buffer needs no platform call.
std::int32_t writeBufferInPlace(Unit& unit) {
  platform::Platform& os = platform::current();
  if (unit.has(Unit::truncatePending) && unit.isDiskFile() && !unit.replacement.active()) {
    if (std::int32_t rc = beginReplacement(unit)) return rc;
  }
  if (unit.has(Unit::bufferFromFile) && unit.isDiskFile()) {
    --unit.blockCount;
    if (!os.seekFile(unit.handle, unit.baseOffset + unit.blockCount * unit.bufferSize)) return os.lastError();
  }
  if (unit.fill > 0 &&
      os.writeFile(unit.transferHandle(), unit.buffer.get(), static_cast<std::size_t>(unit.fill)) < 0) {
    return os.lastError();
  }
  return 0;
}

// Makes sure a byte waits at the buffer position: refills an exhausted
// buffer, and meets the end of the file when the read brings nothing.
std::int32_t ensureInput(Unit& unit) {
  if (unit.position < unit.fill) return 0;
  if (std::int32_t rc = refillUnitBuffer(unit)) return rc;
  if (unit.fill == 0) {
    unit.clear(Unit::bufferFromFile);
    return READ_PAST_END_OF_FILE;
  }
  return 0;
}

// The bytes a carriage-control unit writes in front of a record whose first
// byte was `control`.
std::size_t carriagePrefix(char control, char* prefix) {
  const char recordTerminator = runtimeOptions().recordTerminator;
  switch (control) {
    case '+': return 0;
    case '0': prefix[0] = prefix[1] = recordTerminator; return 2;
    case '1': prefix[0] = FORM_FEED; return 1;
    case '-': prefix[0] = prefix[1] = prefix[2] = recordTerminator; return 3;
    default: prefix[0] = recordTerminator; return 1;
  }
}

}  // namespace

std::int32_t startOutputTransfer(Unit& unit) {
  if (!unit.has(Unit::canWrite)) return FILE_NOT_OPEN_FOR_WRITE;
  if (!unit.isDiskFile()) unit.fill = unit.position = 0;
  return 0;
}

std::int32_t startInputTransfer(Unit& unit) { return unit.has(Unit::canRead) ? 0 : FILE_NOT_OPEN_FOR_READ; }

std::int32_t endOutputRecord(Unit& unit, RecordBuffer& record, bool suppressTerminator, bool listDirected) {
  // The usual record of a buffered file, which fits the room left in the
  // unit's buffer with its terminator: copied there at once, the terminator
  // after it, as the general way below would leave the unit.
  constexpr std::uint32_t OTHER_WAYS = Unit::carriageControl | Unit::unbuffered | Unit::truncatePending;
  const std::size_t count = record.length;
  if (!suppressTerminator && (unit.flags & OTHER_WAYS) == 0 &&
      count + 2 <= static_cast<std::size_t>(unit.bufferSize - unit.position)) {
    const RuntimeOptions& options = runtimeOptions();
    char* at = unit.buffer.get() + unit.position;
    if (count > 0) std::memcpy(at, record.data.get(), count);
    at[count] = options.terminatorCompanion;
    at[count + 1] = options.recordTerminator;
    unit.position += static_cast<std::int32_t>(count + 2);
    unit.fill = std::max(unit.fill, unit.position);
    unit.set(Unit::bufferDirty);
    record.clear();
    return 0;
  }
  if (!suppressTerminator) {
    // The terminator follows the record's last byte, wherever a move left
    // the position.
    record.position = record.length;
    const RuntimeOptions& options = runtimeOptions();
    char ending[2] = {options.terminatorCompanion, options.recordTerminator};
    if (std::int32_t rc = record.append(ending, unit.has(Unit::carriageControl) ? 1 : 2)) return rc;
  }
  return putRecord(unit, record, listDirected);
}

std::int32_t putRecord(Unit& unit, RecordBuffer& record, bool listDirected) {
  // Bytes behind the write position are dropped while the file is still to
  // be cut behind the new data.
  if (unit.has(Unit::truncatePending) && unit.fill > unit.position) unit.fill = unit.position;
  const char* bytes = record.data.get();
  std::size_t count = record.length;
  // The record is handed over whatever happens below; its storage stays.
  record.clear();
  if (unit.has(Unit::carriageControl)) {
    char control = ' ';
    if (!listDirected && count > 0) {
      control = bytes[0];
      ++bytes;
      --count;
    }
    char prefix[3];
    if (std::int32_t rc = putRecordBytes(unit, prefix, carriagePrefix(control, prefix))) return rc;
  }
  if (std::int32_t rc = putRecordBytes(unit, bytes, count)) return rc;
  if (unit.has(Unit::unbuffered)) return writeUnitBuffer(unit);
  return 0;
}

std::int32_t putRecordBytes(Unit& unit, const char* bytes, std::size_t count) {
  for (;;) {
    const std::size_t room = static_cast<std::size_t>(unit.bufferSize - unit.position);
    const std::size_t piece = std::min(room, count);
    if (piece > 0) {
      std::memcpy(unit.buffer.get() + unit.position, bytes, piece);
      unit.position += static_cast<std::int32_t>(piece);
      unit.fill = std::max(unit.fill, unit.position);
      bytes += piece;
      count -= piece;
    }
    unit.set(Unit::bufferDirty);
    if (count == 0) return 0;
    // A failed write leaves the buffer full: stop rather than copy nowhere.
    if (std::int32_t rc = writeUnitBuffer(unit)) return rc;
  }
}

std::int32_t writeUnitBuffer(Unit& unit) {
  std::int32_t code = writeBufferInPlace(unit);
  if (code == 0) {
    if (unit.has(Unit::truncatePending)) code = cutFileAfterWrite(unit);
    unit.position = unit.fill = 0;
  }
  unit.lastError = code;
  unit.clear(Unit::bufferDirty);
  unit.clear(Unit::bufferFromFile);
  ++unit.blockCount;
  return code;
}

std::int32_t cutFileAfterWrite(Unit& unit) {
  unit.clear(Unit::truncatePending);
  // A replacement holds only what was written to it, nothing to cut, unless
  // it was rewound and is written again from its start.
  const bool rewound = unit.has(Unit::rewound);
  unit.clear(Unit::rewound);
  if (unit.has(Unit::consoleUnit) || unit.has(Unit::unbuffered) || (unit.replacementHidden() && !rewound)) return 0;
  platform::Platform& os = platform::current();
  // blockCount still names the block just written.
  const std::int64_t end = unit.baseOffset + unit.blockCount * unit.bufferSize + unit.fill;
  const std::int64_t size = os.fileSize(unit.handle);
  // Without the size the old tail could survive unseen: that is a failure.
  if (size < 0) return os.lastError();
  if (end < size && (!os.seekFile(unit.handle, end) || !os.truncateFile(unit.handle))) return os.lastError();
  return 0;
}

std::int32_t rewindFile(Unit& unit) {
  if (unit.has(Unit::bufferDirty)) {
    if (std::int32_t rc = writeUnitBuffer(unit)) return rc;
  }
  platform::Platform& os = platform::current();
  if (!os.seekFile(unit.handle, unit.baseOffset)) return os.lastError();
  // Records written stand in the file (or its replacement) now: the first
  // write from the start cuts what lies behind it.
  if (unit.replacement.active() || !unit.has(Unit::truncatePending)) {
    unit.set(Unit::truncatePending);
    unit.set(Unit::rewound);
  }
  unit.fill = unit.position = 0;
  unit.blockCount = 0;
  unit.clear(Unit::bufferFromFile);
  return 0;
}

std::int32_t readRecord(Unit& unit, RecordBuffer& record) {
  record.clear();
  const char terminator = runtimeOptions().recordTerminator;
  const char companion = runtimeOptions().terminatorCompanion;
  const bool expandTabs = unit.tabSize != 0;
  const auto tabSize = static_cast<std::size_t>(unit.tabSize);
  // What the record costs against INPUT_RECORD_LIMIT: bytes of the line, and
  // the blanks of its tabs as far as they are held.
  std::size_t cost = 0;
  for (;;) {
    if (std::int32_t rc = ensureInput(unit)) return rc;
    const char* const start = unit.buffer.get() + unit.position;
    const char* const end = unit.buffer.get() + unit.fill;
    const auto* stop = static_cast<const char*>(std::memchr(start, terminator, static_cast<std::size_t>(end - start)));
    const char* const lineEnd = stop != nullptr ? stop : end;
    cost += static_cast<std::size_t>(lineEnd - start);
    if (cost > INPUT_RECORD_LIMIT) return BUFFER_ALLOCATION_FAILED;
    // Runs of plain bytes are copied whole; only the companion byte and a
    // tab to expand break a run.
    for (const char* run = start; run < lineEnd;) {
      const char* special = run;
      while (special < lineEnd && *special != companion && !(expandTabs && *special == TAB)) ++special;
      if (std::int32_t rc = record.appendHeld(run, static_cast<std::size_t>(special - run))) return rc;
      if (special == lineEnd) break;
      if (*special == TAB) {
        // The stop follows the record's columns, blanks not held included.
        const std::size_t blanks = tabSize - record.length % tabSize;
        cost += std::min(blanks, HELD_TAB_BLANKS);
        if (cost > INPUT_RECORD_LIMIT) return BUFFER_ALLOCATION_FAILED;
        if (std::int32_t rc = record.appendBlanks(blanks)) return rc;
      }
      run = special + 1;
    }
    unit.position = static_cast<std::int32_t>(lineEnd - unit.buffer.get());
    if (stop != nullptr) {
      ++unit.position;  // past the terminator
      return 0;
    }
  }
}

std::int32_t refillUnitBuffer(Unit& unit) {
  if (unit.has(Unit::bufferDirty)) {
    std::int32_t code = writeBufferInPlace(unit);
    unit.clear(Unit::bufferDirty);
    ++unit.blockCount;
    if (code != 0) return unit.lastError = code;
  }
  platform::Platform& os = platform::current();
  const std::int64_t got =
      os.readFile(unit.transferHandle(), unit.buffer.get(), static_cast<std::size_t>(unit.bufferSize));
  if (got < 0) return unit.lastError = os.lastError();
  unit.fill = static_cast<std::int32_t>(got);
  unit.position = 0;
  unit.lastError = 0;
  unit.set(Unit::bufferFromFile);
  if (got > 0) ++unit.blockCount;
  return 0;
}

}  // namespace recio::detail
