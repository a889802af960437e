// plot/record_reader.h: the records of a text file, read in fixed chunks.
//
// A record ends at LF. A CR just before the LF (records written CR LF) and a
// CR just after it (records written LF CR) belong to the terminator and are
// dropped, so tables written under either convention read alike. A last
// record without a terminator still counts. Memory is one chunk buffer,
// grown only for a record longer than a chunk and never beyond
// MAX_RECORD_LENGTH, so a file of any number of records reads in bounded space.
//
// The file is read through the platform layer, so a test can serve it from
// memory and fail any read; a chunk is large, so a table of many megabytes
// takes few reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace plot {

class RecordReader {
 public:
  // The widest table bjt_vi writes has records of about 230 000 bytes; a
  // longer record means the file is no curve table (or has no LF at all).
  static constexpr std::size_t MAX_RECORD_LENGTH = std::size_t{1} << 22;

  enum class Status { record, end, tooLong, readError };

  static constexpr std::size_t CHUNK_SIZE = std::size_t{1} << 20;

  // The file stays the caller's; it is only read.
  explicit RecordReader(platform::Handle file, std::size_t chunkSize = CHUNK_SIZE);

  // The next record, without its terminator. The view lives until the next call.
  Status next(std::string_view& record);

  // The number of the record last returned, or of the record being read when
  // a read failed or a record was too long; counted from 1.
  std::uint64_t lineNumber() const { return line_; }
  // The platform's code for a failed read.
  std::int32_t readError() const { return readError_; }

 private:
  bool fill();  // reads more bytes after the kept ones; false at the end or on failure

  platform::Handle file_;
  std::vector<char> buffer_;
  std::size_t chunkSize_;
  std::size_t begin_ = 0;  // first byte not yet returned
  std::size_t end_ = 0;    // one past the last byte read
  std::size_t scanned_ = 0;  // bytes after begin_ already searched for LF
  bool atEnd_ = false;
  bool dropLeadingCr_ = false;
  std::uint64_t line_ = 0;
  std::int32_t readError_ = 0;
  bool failed_ = false;
};

}  // namespace plot
