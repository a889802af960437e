// fuzz/fuzz_check.h: what a fuzz target does when a property fails.
//
// A finding must stop the run with the input saved, so a broken property
// prints what broke and aborts, as a sanitizer report does.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, ...)                                            \
  do {                                                                        \
    if (!(condition)) {                                                       \
      std::fprintf(stderr, "property failed: %s: ", #condition);             \
      std::fprintf(stderr, __VA_ARGS__);                                      \
      std::fprintf(stderr, "\n");                                             \
      std::abort();                                                           \
    }                                                                         \
  } while (0)
