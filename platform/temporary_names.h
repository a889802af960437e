// platform/temporary_names.h: the names of the hidden files that become other files, on either system.
//
// A file that takes its name only when complete is written beside its
// target as "." + the target's base name (cut, so that the rest still fits
// a name) + ".incomplete-" + the process number, "-n" added when that name
// is taken. Both real platforms make their hidden files by these names and
// know by them which ones a process that no longer runs left behind.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t TEMPORARY_STEM_LIMIT = 200;  // bytes of the base name kept
inline constexpr int TEMPORARY_ATTEMPTS = 100;             // names tried before giving up
inline constexpr std::string_view TEMPORARY_MARK = ".incomplete-";

// The hidden files' name for `target` up to the process number; the base
// name begins at `baseAt` (each system knows its own separators).
inline std::string temporaryStem(std::string_view target, std::size_t baseAt) {
  const std::size_t length = std::min(target.size() - baseAt, TEMPORARY_STEM_LIMIT);
  std::string stem;
  stem.reserve(baseAt + 1 + length + TEMPORARY_MARK.size());
  stem.append(target.substr(0, baseAt)).append(".").append(target.substr(baseAt, length)).append(TEMPORARY_MARK);
  return stem;
}

// The name of the `attempt`-th try (from 0) for a stem with its process number.
inline std::string temporaryAttempt(const std::string& stem, int attempt) {
  return attempt == 0 ? stem : stem + "-" + std::to_string(attempt);
}

// The process number in what follows the stem of a hidden file's name
// ("1234" or "1234-5"); 0 when it is something else or the number is above
// `largest`, which no process of the system has.
inline std::uint64_t temporaryOwner(const char* rest, std::uint64_t largest) {
  std::uint64_t number = 0;
  const char* at = rest;
  while (*at >= '0' && *at <= '9' && number <= largest) number = number * 10 + static_cast<unsigned>(*at++ - '0');
  if (at == rest || number == 0 || number > largest) return 0;
  if (*at == '-') {
    const char* digits = ++at;
    while (*at >= '0' && *at <= '9') ++at;
    if (at == digits) return 0;
  }
  return *at == '\0' ? number : 0;
}

}  // namespace platform
