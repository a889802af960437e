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
  platform::Replacement picture;
  if (!os.createReplacement(path.c_str(), picture)) {
    return "cannot create a file beside it: " + failureReason(os.lastError());
  }
  if (!bytes.empty() && os.writeFile(picture.handle, bytes.data(), bytes.size()) < 0) {
    const std::string problem = "cannot write: " + failureReason(os.lastError());
    (void)os.discardReplacement(picture);  // the write's failure is the one to tell
    return problem;
  }
  // A failed commit has removed the new file already.
  if (!os.commitReplacement(picture)) return "cannot replace it: " + failureReason(os.lastError());
  return {};
}

}  // namespace plot
