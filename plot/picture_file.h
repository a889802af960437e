// plot/picture_file.h: where the picture goes, written as it is made.
//
// A file is replaced only by complete new content: the bytes go to a new
// file with a name of its own beside the target, which then takes the
// target's place in one rename (the platform's replacement). Whatever fails
// on the way, and however the run ends short of the commit (a table fault,
// memory running out, an interrupt), the target is left as it was and the
// new file is removed: no reader ever sees a half-written picture, and an
// older one survives a failed run. A name that is a symbolic link has the
// file it leads to replaced; a device or a FIFO is written as it is, as
// any program writes one. "-" is standard output, written as the picture
// is made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "plot/svg_picture.h"

namespace plot {

class PictureFile final : public SvgSink {
 public:
  PictureFile() = default;
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;
  ~PictureFile() override;  // a picture not committed is discarded

  // Empty on success, else the words of what failed (the system's reason included).
  std::string open(const std::string& name);
  // After a failed write the others do nothing; commit tells the failure.
  void write(std::string_view bytes) override;
  std::string commit();

 private:
  void discard();

  platform::Replacement replacement_;
  bool replacing_ = false;  // between a created replacement and its commit or discard
  platform::Handle handle_ = platform::INVALID_HANDLE;  // the replacement's, or standard output's
  std::int32_t writeError_ = 0;
  bool failed_ = false;
};

}  // namespace plot
