// tests/windows/mkdtemp.cpp: the XXXXXX of the pattern made unique, the directory created.
#include "tests/windows/mkdtemp.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>

extern "C" char* mkdtemp(char* pattern) {
  const std::size_t length = std::strlen(pattern);
  // The length is tested first, so that the pointer to the last six characters never falls before
  // the pattern.
  if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) return nullptr;
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char unique[16];
    // The mask keeps 24 bits, which is exactly six hexadecimal digits.
    std::snprintf(unique, sizeof unique, "%06x",
                  static_cast<unsigned>((GetCurrentProcessId() * 7919u + ++serial) & 0xFFFFFF));
    std::memcpy(pattern + length - 6, unique, 6);
    if (CreateDirectoryA(pattern, nullptr)) return pattern;
    // Only a name already taken is worth another serial.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return nullptr;
  }
  return nullptr;
}
