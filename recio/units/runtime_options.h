// recio/units/runtime_options.h: the switches, record terminators and tab size
// read from the environment.
//
// One RuntimeOptions record per process, owned here and read through
// runtimeOptions(). ZEPHRA_RT_FLAGS (blank-separated switches, which also
// choose the record terminator bytes) is read once, by the first statement that
// needs it; TABSIZE, the tab stop distance of input records, is read once, by
// the first connection of a unit.
#pragma once

#include <cstdint>

namespace recio {

inline constexpr char LINE_FEED = '\n';
inline constexpr char CARRIAGE_RETURN = '\r';
inline constexpr std::int32_t DEFAULT_TAB_SIZE = 8;

// The switches the layer acts on. -fileprompt, -reclen32, -qx7nlexts,
// -bigendian and -littleendian are known switches too (no warning), but
// nothing here depends on them: no file is prompted for, and no transfer is
// unformatted or namelist-directed.
struct RuntimeOptions {
  bool defaultCarriage = false;  // -defaultcarriage
  bool vaxNames = false;         // -vaxnames; -unixnames clears it
  bool noLeadZero = false;       // -noleadzero
  bool printStop = false;        // -printstop
  bool noUnit9 = true;           // -nounit9 sets it, -connectunit9 clears it
  bool hexUppercase = false;     // -hex_uppercase

  // The byte that ends a record, and the byte written in front of it and
  // dropped wherever it appears on input: LF and CR unless -maceol swaps them.
  char recordTerminator = LINE_FEED;
  char terminatorCompanion = CARRIAGE_RETURN;

  bool loaded = false;  // ZEPHRA_RT_FLAGS has been read

  // The tab stop distance of input records (0 keeps tabs), once read.
  std::int32_t tabSize = DEFAULT_TAB_SIZE;
  bool tabSizeRead = false;
};

// The options of the process, as far as they have been read.
const RuntimeOptions& runtimeOptions();

// Reads ZEPHRA_RT_FLAGS, unless a statement has done so already. Unknown
// switches draw a warning on standard error.
void loadRuntimeOptions();

}  // namespace recio
