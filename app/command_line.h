// app/command_line.h: what the program makes of its command line.
//
// The program takes no arguments: with none it runs as always. --help (or -h)
// and --version print their text on standard output and end with status 0;
// --check reads the parameter file as a run would and explains it
// (parameter_check.h); --write-parameters and eight values writes the
// parameter file alone, laid out as a run reads it (parameter_file.h), or
// refuses them with one line and status 2; anything else ends with one line
// on standard error and status 2. Either way the process ends before the
// first statement of a run, and only --write-parameters writes a file.
#pragma once

#include <cstdint>
#include <string_view>

namespace bjt {

inline constexpr std::int32_t USAGE_ERROR_STATUS = 2;

// Returns when there are no arguments; otherwise answers them and ends the
// process. A usage or version text that cannot be written ends it with -1.
void answerCommandLine(int argc, const char* const* argv);

// The text on standard output and the end with `status`, or, when standard
// output cannot take it, one line on standard error and -1: a lost text is
// no success.
[[noreturn]] void printAndEnd(std::string_view text, std::int32_t status);

// The texts of --help and --version, each ending in a line feed.
std::string_view usageText();
std::string_view versionText();

}  // namespace bjt
