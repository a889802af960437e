// plot/picture_file.h: a file replaced only by complete new content.
//
// The bytes go to a new file with a name of its own in the same directory,
// which then takes the place of the target in one rename (the platform's
// replacement file). Whatever fails on the way, the target is left as it was
// and the new file is removed: no reader ever sees a half-written picture,
// and an older one survives a failed run.
#pragma once

#include <string>
#include <string_view>

namespace plot {

// Empty on success, else the words of what failed (the system's reason included).
std::string replaceFileWhole(const std::string& path, std::string_view bytes);

}  // namespace plot
