// plot/open_file.h: a file the plotter only reads, closed on every way out.
//
// Nothing is lost when closing a file that was only read, so a failed close
// is not told. Standard input is not the plotter's to close: it stays open.
#pragma once

#include "platform/platform.h"

namespace plot {

class OpenFile {
 public:
  explicit OpenFile(platform::Handle handle, bool owned = true) : handle_(handle), owned_(owned) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (owned_) (void)platform::current().closeFile(handle_);
  }
  platform::Handle handle() const { return handle_; }

 private:
  platform::Handle handle_;
  bool owned_;
};

}  // namespace plot
