// recio/units/record_buffer.h: the growable byte buffer that holds one record.
//
// The statement in progress builds an output record in it, or holds the
// current input record in it; the field buffer of input editing is one too.
// Allocated on first use and only grown, never shrunk, so the steady state
// allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "recio/units/error_codes.h"

namespace recio {

inline constexpr std::size_t RECORD_BUFFER_INITIAL = 1024;
inline constexpr std::size_t RECORD_BUFFER_STEP = 8192;

struct RecordBuffer {
  std::unique_ptr<char[]> data;
  std::size_t capacity = 0;
  std::size_t length = 0;    // the highest column written so far plus one
  std::size_t position = 0;  // where the next byte goes (or is taken)

  // Makes room for `needed` bytes: 1024 at first, then in steps of 8192.
  // Returns 0, or BUFFER_ALLOCATION_FAILED with the contents kept.
  std::int32_t reserve(std::size_t needed) {
    if (needed <= capacity) return 0;
    return grow(needed);
  }

  void clear() { length = position = 0; }

  // Output records: text goes at the position, which then advances; the
  // length becomes the larger of the two. A move past the length (T, TR, X)
  // leaves a gap that is filled with blanks once text is written after it.

  // Room for n bytes at the position, the gap before it blank-filled.
  std::int32_t prepareAppend(std::size_t n) {
    if (std::int32_t rc = reserve(position + n)) return rc;
    if (position > length) std::memset(data.get() + length, ' ', position - length);
    return 0;
  }
  char* cursor() { return data.get() + position; }
  // Marks n bytes written at the cursor (after prepareAppend(n) or more).
  void advance(std::size_t n) {
    position += n;
    if (position > length) length = position;
  }
  std::int32_t append(const char* text, std::size_t n) {
    if (std::int32_t rc = prepareAppend(n)) return rc;
    if (n == 1) {
      *cursor() = *text;  // a separator: no call for one byte
    } else if (n > 0) {
      std::memcpy(cursor(), text, n);
    }
    advance(n);
    return 0;
  }

 private:
  std::int32_t grow(std::size_t needed) {
    std::size_t size = capacity == 0 ? RECORD_BUFFER_INITIAL : capacity;
    while (size < needed) size += RECORD_BUFFER_STEP;
    std::unique_ptr<char[]> larger(new (std::nothrow) char[size]);
    if (!larger) return BUFFER_ALLOCATION_FAILED;
    // A move past the end (T, X) may have left the position beyond the old
    // capacity: only what the old buffer holds is kept.
    const std::size_t kept = std::min(std::max(length, position), capacity);
    if (kept > 0) std::memcpy(larger.get(), data.get(), kept);
    data = std::move(larger);
    capacity = size;
    return 0;
  }
};

}  // namespace recio
