// plot/picture_file.cpp: the temporary name, the write and the rename.
#include "plot/picture_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace plot {

namespace {

std::string reason(int error) { return std::strerror(error != 0 ? error : EIO); }

}  // namespace

std::string replaceFileWhole(const std::string& path, std::string_view bytes) {
  // "x" opens only a file that did not exist, so a name someone else took
  // (or a link planted under it) is never written through; a few tries find
  // a free one.
  std::random_device seed;
  std::FILE* file = nullptr;
  std::string temporary;
  int openError = 0;
  for (int attempt = 0; attempt < 16 && file == nullptr; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(seed()));
    temporary = path + suffix;
    errno = 0;
    file = std::fopen(temporary.c_str(), "wbx");
    openError = errno;
    if (file == nullptr && openError != EEXIST) break;
  }
  if (file == nullptr) return "cannot create a file beside it: " + reason(openError);

  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
  int writeError = errno;
  errno = 0;
  const bool closed = std::fclose(file) == 0;
  if (writeError == 0) writeError = errno;
  if (!written || !closed) {
    std::remove(temporary.c_str());
    return "cannot write: " + reason(writeError);
  }
  errno = 0;
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int renameError = errno;
    std::remove(temporary.c_str());
    return "cannot replace it: " + reason(renameError);
  }
  return {};
}

}  // namespace plot
