// recio/units/unit.h: one connection of a unit number to a file or the console.
//
// A Unit owns its transfer buffer and its file name; the UnitTable
// (unit_table.h) owns every Unit. Console units carry the reserved numbers
// below and name the standard stream they stand for: their handle is asked of
// the platform at each transfer and never closed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace recio::detail {

inline constexpr std::int32_t FILE_BUFFER_SIZE = 8192;
inline constexpr std::int32_t CONSOLE_BUFFER_SIZE = 256;

// Reserved unit numbers. A statement writes * as DEFAULT_UNIT and reaches the
// console through *, 0, 5 and 6 (and 9 under -connectunit9).
inline constexpr std::int32_t DEFAULT_UNIT = -1;
inline constexpr std::int32_t STDIN_UNIT = -2;
inline constexpr std::int32_t STDOUT_UNIT = -3;
inline constexpr std::int32_t STDERR_UNIT = -4;

// Ends a replacement: lets go of the file it takes the place of, if one is
// still open (a system may refuse to replace a file that is open; it was only
// read from, so its close loses nothing), then gives the replacement its
// name when `complete` and removes it otherwise. False, with the platform's
// code, when that fails.
inline bool endReplacement(platform::Replacement& replacement, platform::Handle& replaced, bool complete) {
  platform::Platform& os = platform::current();
  if (replaced != platform::INVALID_HANDLE) {
    (void)os.closeFile(replaced);
    replaced = platform::INVALID_HANDLE;
  }
  return complete ? os.commitReplacement(replacement) : os.discardReplacement(replacement);
}

struct Unit {
  // Unit flags (the bits of `flags`).
  enum Flag : std::uint32_t {
    canRead = 1u << 0,
    canWrite = 1u << 1,
    carriageControl = 1u << 2,  // the first byte of a formatted record is a control character
    unbuffered = 1u << 3,       // every record goes to the platform at its end
    bufferDirty = 1u << 4,      // the buffer holds bytes not yet written
    bufferFromFile = 1u << 5,   // the buffer was filled by a read
    consoleUnit = 1u << 7,      // never matched by file name
    // No buffer written yet: the first write begins an existing disk file's
    // replacement, or cuts a file written in place behind its data.
    truncatePending = 1u << 8,
    padRecords = 1u << 9,
    // A REWIND came after records were written: the file holds them, and the
    // next buffer write cuts it behind what it writes (truncatePending set
    // again), a replacement too.
    rewound = 1u << 12,
  };
  // Kind flags (the bits of `kindFlags`).
  enum KindFlag : std::uint32_t {
    diskFile = 1u << 0,
  };

  std::int32_t number = 0;
  std::int32_t fill = 0;        // valid bytes in buffer
  std::int32_t position = 0;    // next byte to read or write
  std::int32_t bufferSize = 0;  // FILE_BUFFER_SIZE or CONSOLE_BUFFER_SIZE
  std::unique_ptr<char[]> buffer;
  std::uint32_t flags = 0;
  std::int32_t lastError = 0;  // platform code of the last failed platform call
  std::int32_t tabSize = 0;
  // Buffer loads written or read since the connection; after a read the
  // buffer holds block blockCount - 1.
  std::int64_t blockCount = 0;
  platform::Handle handle = platform::INVALID_HANDLE;  // file units only
  platform::StandardStream stream = platform::StandardStream::output;  // console units only
  std::string fileName;  // trimmed; empty for a console unit
  // The file that takes fileName's place only when it is complete, at its
  // CLOSE or STOP: the file a connection creates, and an existing disk file
  // from its first buffer write on (record_transport.h). Inactive for a file
  // rewritten as it is (a device, a FIFO). While active, `handle` is its
  // handle.
  platform::Replacement replacement;
  // The existing file a replacement takes the place of, still open and held
  // while the replacement is written.
  platform::Handle replaced = platform::INVALID_HANDLE;
  std::int64_t baseOffset = 0;  // file offset of block 0
  std::uint32_t kindFlags = 0;

  bool has(Flag flag) const { return (flags & flag) != 0; }
  void set(Flag flag) { flags |= flag; }
  void clear(Flag flag) { flags &= ~static_cast<std::uint32_t>(flag); }
  bool isDiskFile() const { return (kindFlags & diskFile) != 0; }

  // The connection made the file: nothing stood under its name before.
  bool createdFile() const { return replacement.active() && replaced == platform::INVALID_HANDLE; }
  // What is written goes to a file that takes the name only when complete:
  // a replacement under way, or one the first buffer write of an existing
  // disk file will begin.
  bool writesReplacement() const { return replacement.active() || (isDiskFile() && has(truncatePending)); }
  // A replacement whose file waits under a hidden name (not a device or
  // FIFO written as it is).
  bool replacementHidden() const { return replacement.active() && !replacement.temporaryName.empty(); }

  // Closes a file unit's handle. A replacement takes the file's name only
  // when `complete`; otherwise it is removed, so no half-written file ever
  // stands under the name, and a file that stood there stays as it was.
  // False, with the platform's code, on failure.
  bool closeHandle(bool complete) {
    if (!replacement.active()) return platform::current().closeFile(handle);
    handle = platform::INVALID_HANDLE;
    return endReplacement(replacement, replaced, complete);
  }

  // The handle a transfer uses: a console unit's standard handle is resolved
  // afresh each time, so a replaced standard stream is honoured.
  platform::Handle transferHandle() const {
    return has(consoleUnit) ? platform::current().standardHandle(stream) : handle;
  }
};

}  // namespace recio::detail
