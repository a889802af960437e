// tests/support/child_process.h: any built program run with arguments, its output captured.
//
// ProgramRun covers the program as a user starts it, without arguments. This
// runs any program (bjt_vi with a command line, the examples) in a given
// directory with standard input on /dev/null, and can give it a
// pseudo-terminal for standard error, as a user watching the table would.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct ChildRun {
  std::string program;
  std::vector<std::string> arguments;  // after the program's own name
  std::string directory;               // where it runs
  std::string stdoutPath;              // standard output to this file instead of being captured
  bool errorOnTerminal = false;        // standard error on a pseudo-terminal in raw mode
  // The child's whole environment, "NAME=value" each, when set; the test's own otherwise.
  std::optional<std::vector<std::string>> environment;

  // Filled by run().
  int status = -1;  // 0 to 255, or 128 + the signal
  std::string out, err;
  double seconds = 0;  // wall-clock time of the run

  int run();
};

// False where no pseudo-terminal can be had (a container without /dev/pts).
bool pseudoTerminalAvailable();

// The bytes of a file; empty when it cannot be read.
std::string fileBytes(const std::string& path);

// What a directory holds, hidden names too: links as "-> " and their
// target, regular files as their bytes, anything else by its kind alone.
std::map<std::string, std::string> directoryEntries(const std::string& directory);

}  // namespace e2e
