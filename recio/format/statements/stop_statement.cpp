// recio/format/statements/stop_statement.cpp: STOP, the statement that ends the program.
#include "recio/format/statements/stop_statement.h"

#include <string>

#include "platform/platform.h"
#include "recio/errors/termination.h"
#include "recio/format/statements/statement_in_progress.h"
#include "recio/units/runtime_options.h"

namespace recio::detail {

void stopStatement() {
  beginStop();
  endProgram(0);
}

void stopStatement(std::string_view code) {
  beginStop();
  if (runtimeOptions().printStop) {
    std::string line = " STOP";
    if (!code.empty()) line += ' ';
    if (!code.empty() && code != " ") line.append(code);
    line += "\r\n";
    platform::Platform& os = platform::current();
    (void)os.writeFile(os.standardHandle(platform::StandardStream::error), line.data(), line.size());
  }
  endProgram(0);
}

}  // namespace recio::detail
