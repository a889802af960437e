// recio/format/stop_statement.cpp: STOP, the statement that ends the program.
#include <string>

#include "platform/platform.h"
#include "recio/errors/termination.h"
#include "recio/format/statement_in_progress.h"
#include "recio/recio.h"

namespace recio {

// STOP holds the lock to the end: no statement runs during the close-all.
void stopProgram() {
  detail::beginStop();
  detail::endProgram(0);
}

void stopProgram(std::string_view code) {
  detail::beginStop();
  if (runtimeOptions().printStop) {
    std::string line = " STOP";
    if (!code.empty()) line += ' ';
    if (!code.empty() && code != " ") line.append(code);
    line += "\r\n";
    platform::Platform& os = platform::current();
    (void)os.writeFile(os.standardHandle(platform::StandardStream::error), line.data(), line.size());
  }
  detail::endProgram(0);
}

}  // namespace recio
