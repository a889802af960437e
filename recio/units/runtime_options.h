// recio/units/runtime_options.h: the switches read from the environment.
//
// ZEPHRA_RT_FLAGS holds blank-separated switches, read once by the first
// statement that needs them; TABSIZE holds the tab stop distance of input
// records, read once by the first connection. The switches live in the unit
// table; the record terminator bytes they choose are process-wide.
#pragma once

#include <cstdint>
#include <string_view>

namespace recio {

struct RuntimeOptions {
  bool defaultCarriage = false;  // -defaultcarriage
  bool filePrompt = false;       // -fileprompt
  bool vaxNames = false;         // -vaxnames
  bool unixNames = false;        // -unixnames, or neither naming switch given
  bool bigEndian = false;        // -bigendian
  bool littleEndian = false;     // -littleendian
  bool noLeadZero = false;       // -noleadzero
  bool recordLength32 = false;   // -reclen32
  bool namelistExtensions = false;  // -qx7nlexts
  bool printStop = false;        // -printstop
  bool noUnit9 = true;           // -nounit9 sets it, -connectunit9 clears it
  bool hexUppercase = false;     // -hex_uppercase
};

inline constexpr char LINE_FEED = '\n';
inline constexpr char CARRIAGE_RETURN = '\r';

// The byte that ends a record, and the byte written in front of it and
// dropped wherever it appears on input. LF and CR unless -maceol swaps them.
inline char recordTerminator = LINE_FEED;
inline char terminatorCompanion = CARRIAGE_RETURN;

inline constexpr std::int32_t DEFAULT_TAB_SIZE = 8;

// Reads ZEPHRA_RT_FLAGS into the unit table's options, unless a statement has
// done so already. Unknown switches draw a warning on standard error.
void loadRuntimeOptions();

// Applies one value of ZEPHRA_RT_FLAGS to `options` and the terminator bytes,
// writing a warning for each unknown switch.
void parseRuntimeOptions(std::string_view value, RuntimeOptions& options);

// The tab stop distance: TABSIZE on the first call, the kept value after.
std::int32_t readTabSize();

// Puts the terminator bytes back to LF and CR and forgets the tab size, so the
// next connection reads TABSIZE again. For tests, which run many programs in
// one process.
void forgetRuntimeOptions();

}  // namespace recio
