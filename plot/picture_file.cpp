// plot/picture_file.cpp: the replacement file, its writes and its commit.
#include "plot/picture_file.h"

#include "plot/directory_name.h"
#include "plot/failure_reason.h"
#include "plot/plot_options.h"

namespace plot {

PictureFile::~PictureFile() { discard(); }

void PictureFile::discard() {
  if (handle_ == platform::INVALID_HANDLE || temporary_.empty()) return;
  // A failure here is not told: the failure that ended the run is.
  (void)platform::current().discardTemporary(handle_, temporary_.c_str());
  handle_ = platform::INVALID_HANDLE;
}

std::string PictureFile::open(const std::string& name) {
  platform::Platform& os = platform::current();
  name_ = name;
  if (name == STANDARD_STREAM_NAME) {
    handle_ = os.standardHandle(platform::StandardStream::output);
    return {};
  }
  // Told before a byte is written, in words that say what is in the way.
  if (isDirectoryName(name)) return "cannot replace it: Is a directory";
  const platform::Handle file = os.createReplacement(name.c_str(), temporary_);
  if (file == platform::INVALID_HANDLE) return "cannot create a file beside it: " + failureReason(os.lastError());
  handle_ = file;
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
  if (temporary_.empty()) return {};  // standard output: every byte is out
  platform::Platform& os = platform::current();
  const platform::Handle handle = handle_;
  handle_ = platform::INVALID_HANDLE;
  // A failed commit has removed the new file already.
  if (!os.commitTemporary(handle, temporary_.c_str(), name_.c_str())) {
    return "cannot replace it: " + failureReason(os.lastError());
  }
  return {};
}

}  // namespace plot
