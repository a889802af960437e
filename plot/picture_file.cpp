// plot/picture_file.cpp: the replacement file, its write and its commit.
#include "plot/picture_file.h"

#include "platform/platform.h"
#include "plot/directory_name.h"
#include "plot/failure_reason.h"

namespace plot {

std::string replaceFileWhole(const std::string& path, std::string_view bytes) {
  // Told before a byte is written, in words that say what is in the way.
  if (isDirectoryName(path)) return "cannot replace it: Is a directory";
  platform::Platform& os = platform::current();
  std::string temporary;
  const platform::Handle file = os.createReplacement(path.c_str(), temporary);
  if (file == platform::INVALID_HANDLE) return "cannot create a file beside it: " + failureReason(os.lastError());
  if (!bytes.empty() && os.writeFile(file, bytes.data(), bytes.size()) < 0) {
    const std::string problem = "cannot write: " + failureReason(os.lastError());
    (void)os.discardTemporary(file, temporary.c_str());  // the write's failure is the one to tell
    return problem;
  }
  // A failed commit has removed the new file already.
  if (!os.commitTemporary(file, temporary.c_str(), path.c_str())) {
    return "cannot replace it: " + failureReason(os.lastError());
  }
  return {};
}

}  // namespace plot
