// recio/units/record_buffer.h: the growable byte buffer that holds one record.
//
// The statement in progress builds an output record in it, or holds the
// current input record in it; the field buffer of input editing is one too.
// Allocated on first use and only grown, never shrunk, so the steady state
// allocates nothing. It grows by at least half again each time, so a record
// of n bytes costs O(n) copying however it arrives.
//
// An input record may count blanks it does not hold: a tab that expands to
// more than HELD_TAB_BLANKS blanks leaves a BlankRun instead, so that a wide
// tab stop costs no memory. Columns are what a READ sees either way; input
// reads them only through findByte and copyColumns. Output records hold
// every byte they count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "recio/units/error_codes.h"

namespace recio::detail {

inline constexpr std::size_t RECORD_BUFFER_INITIAL = 1024;
inline constexpr std::size_t RECORD_BUFFER_STEP = 8192;

// The longest input record, 128 MiB: every byte of its line in the file
// counts (line end excluded, a dropped CR included), and so do the blanks of
// its tabs, at most HELD_TAB_BLANKS for each tab. A longer record (a file
// without line ends, /dev/zero) is refused with BUFFER_ALLOCATION_FAILED,
// so that an endless line ends in a report within seconds.
inline constexpr std::size_t INPUT_RECORD_LIMIT = std::size_t{1} << 27;
// A tab that expands to more blanks than this is held as a BlankRun.
inline constexpr std::size_t HELD_TAB_BLANKS = 64;

// Blanks an input record counts but does not hold.
struct BlankRun {
  std::size_t column;   // the first column of the run (0-based)
  std::size_t blanks;
  std::size_t skipped;  // the blanks of this run and every run before it
};

struct RecordBuffer {
  std::unique_ptr<char[]> data;
  std::size_t capacity = 0;
  std::size_t length = 0;    // the highest column written so far plus one
  std::size_t position = 0;  // where the next byte goes (or is taken)

  // Makes room for `needed` bytes: 1024 at first, then in steps of 8192,
  // then of half the size reached. Returns 0, or BUFFER_ALLOCATION_FAILED
  // with the contents kept.
  std::int32_t reserve(std::size_t needed) {
    if (needed <= capacity) return 0;
    return grow(needed);
  }

  std::vector<BlankRun> unheld;  // input records only, in column order

  void clear() {
    length = position = 0;
    unheld.clear();
  }

  // The bytes held: the columns counted less the blanks of the runs.
  std::size_t held() const { return length - (unheld.empty() ? 0 : unheld.back().skipped); }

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
  // Removes the blanks of what was written since `start`, the position
  // being at the record's end: the rest closes up and the record ends there.
  void dropBlanksSince(std::size_t start) {
    char* const chars = data.get();
    std::size_t kept = start;
    for (std::size_t i = start; i < length; ++i) {
      chars[kept] = chars[i];
      kept += chars[i] != ' ' ? 1 : 0;
    }
    length = position = kept;
  }
  // Input records: bytes and blanks go at the record's end.

  std::int32_t appendHeld(const char* bytes, std::size_t n) {
    if (n == 0) return 0;
    if (std::int32_t rc = reserve(held() + n)) return rc;
    std::memcpy(data.get() + held(), bytes, n);
    length += n;
    return 0;
  }
  std::int32_t appendBlanks(std::size_t n) {
    if (n <= HELD_TAB_BLANKS) {
      if (std::int32_t rc = reserve(held() + n)) return rc;
      std::memset(data.get() + held(), ' ', n);
    } else if (!unheld.empty() && unheld.back().column + unheld.back().blanks == length) {
      unheld.back().blanks += n;  // tab after tab: one run
      unheld.back().skipped += n;
    } else {
      try {
        unheld.push_back(BlankRun{length, n, n + (unheld.empty() ? 0 : unheld.back().skipped)});
      } catch (const std::bad_alloc&) {
        return BUFFER_ALLOCATION_FAILED;
      }
    }
    length += n;
    return 0;
  }

  // Input records: the first column in [from, from + count) that holds
  // `byte`, or from + count.
  std::size_t findByte(std::size_t from, std::size_t count, char byte) const {
    std::size_t at = from;
    std::size_t found = from + count;
    forEachPiece(from, count, [&](const char* bytes, std::size_t n) {
      if (bytes == nullptr) {
        if (byte == ' ') {
          found = at;
          return false;
        }
      } else if (const void* hit = std::memchr(bytes, byte, n)) {
        found = at + static_cast<std::size_t>(static_cast<const char*>(hit) - bytes);
        return false;
      }
      at += n;
      return true;
    });
    return found;
  }
  // Input records: copies the columns [from, from + count) to `out`.
  void copyColumns(std::size_t from, std::size_t count, char* out) const {
    forEachPiece(from, count, [&](const char* bytes, std::size_t n) {
      if (bytes != nullptr) {
        std::memcpy(out, bytes, n);
      } else {
        std::memset(out, ' ', n);
      }
      out += n;
      return true;
    });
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
  // Calls piece(bytes, n) for the held stretches of the columns [from,
  // from + count) and piece(nullptr, n) for the runs among them, in order,
  // until it returns false.
  template <class Piece>
  void forEachPiece(std::size_t from, std::size_t count, Piece&& piece) const {
    if (count == 0) return;
    if (unheld.empty()) {
      piece(static_cast<const char*>(data.get() + from), count);
      return;
    }
    auto run = std::partition_point(unheld.begin(), unheld.end(),
                                    [from](const BlankRun& r) { return r.column + r.blanks <= from; });
    const std::size_t end = from + count;
    for (std::size_t at = from; at < end;) {
      std::size_t n;
      bool more;
      if (run != unheld.end() && run->column <= at) {
        n = std::min(end, run->column + run->blanks) - at;
        more = piece(static_cast<const char*>(nullptr), n);
        ++run;
      } else {
        const std::size_t skipped = run == unheld.begin() ? 0 : std::prev(run)->skipped;
        n = (run == unheld.end() ? end : std::min(end, run->column)) - at;
        more = piece(static_cast<const char*>(data.get() + (at - skipped)), n);
      }
      if (!more) return;
      at += n;
    }
  }

  std::int32_t grow(std::size_t needed) {
    std::size_t size = capacity == 0 ? RECORD_BUFFER_INITIAL : capacity;
    // Steps of 8192 at first, then of the size reached: copying stays
    // linear in the record's length.
    while (size < needed) {
      const std::size_t step = std::max(RECORD_BUFFER_STEP, size / 2);
      if (size > std::numeric_limits<std::size_t>::max() - step) return BUFFER_ALLOCATION_FAILED;
      size += step;
    }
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

}  // namespace recio::detail
