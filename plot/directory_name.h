// plot/directory_name.h: whether a name is a directory's.
//
// The platform tells a directory from a FIFO by no file kind of its own
// (both are FileKind::other), yet the two need different words: a directory
// cannot be read or replaced by a picture at all. A name with "/." after it
// reaches the same file only when the name is a directory's, which the
// platform's sameFile can ask.
#pragma once

#include <string>

#include "platform/platform.h"

namespace plot {

inline bool isDirectoryName(const std::string& name) {
  return platform::current().sameFile((name + "/.").c_str(), name.c_str());
}

}  // namespace plot
