// plot/path_name.h: where the directory part of a file's name ends.
//
// The parameter file beside a table lies in the table's directory, and a
// picture named after its table changes the last extension of the table's
// last component only. On Windows '\' separates a name's components as '/'
// does, and a drive ("C:") may stand before the first; elsewhere '/' alone
// separates, and a '\' is a character of a name like any other.
#pragma once

#include <cstddef>
#include <string_view>

namespace plot {

#ifdef _WIN32
inline constexpr bool BACKSLASH_SEPARATES = true;
#else
inline constexpr bool BACKSLASH_SEPARATES = false;
#endif

// Where the last component of `name` begins: after its last separator or
// its drive, else at 0.
inline std::size_t baseNameAt(std::string_view name) {
  std::size_t at = name.size();
  while (at > 0 && name[at - 1] != '/' && !(BACKSLASH_SEPARATES && name[at - 1] == '\\')) --at;
  if (BACKSLASH_SEPARATES && at == 0 && name.size() >= 2 && name[1] == ':') at = 2;
  return at;
}

}  // namespace plot
