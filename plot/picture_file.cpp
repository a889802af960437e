// plot/picture_file.cpp: the replacement file, its writes and its commit.
#include "plot/picture_file.h"

#include "plot/directory_name.h"
#include "plot/failure_reason.h"
#include "plot/plot_options.h"

namespace plot {

PictureFile::~PictureFile() { discard(); }

void PictureFile::discard() {
  if (!replacing_) return;
  replacing_ = false;
  // A failure here is not told: the failure that ended the run is.
  (void)platform::current().discardReplacement(replacement_);
}

std::string PictureFile::open(const std::string& name) {
  platform::Platform& os = platform::current();
  if (name == STANDARD_STREAM_NAME) {
    handle_ = os.standardHandle(platform::StandardStream::output);
    return {};
  }
  // Told before a byte is written, in words that say what is in the way.
  if (isDirectoryName(name)) return "cannot replace it: Is a directory";
  if (!os.createReplacement(name.c_str(), replacement_)) {
    return "cannot create a file beside it: " + failureReason(os.lastError());
  }
  replacing_ = true;
  handle_ = replacement_.handle;
  return {};
}

void PictureFile::write(std::string_view bytes) {
  if (failed_ || handle_ == platform::INVALID_HANDLE || bytes.empty()) return;
  platform::Platform& os = platform::current();
  if (os.writeFile(handle_, bytes.data(), bytes.size()) < 0) {
    failed_ = true;
    writeError_ = os.lastError();
  }
}

std::string PictureFile::commit() {
  if (failed_) return "cannot write: " + failureReason(writeError_);  // the destructor discards the file
  handle_ = platform::INVALID_HANDLE;
  if (!replacing_) return {};  // standard output: every byte is out
  replacing_ = false;
  // A failed commit has removed the new file already.
  if (!platform::current().commitReplacement(replacement_)) {
    return "cannot replace it: " + failureReason(platform::current().lastError());
  }
  return {};
}

}  // namespace plot
