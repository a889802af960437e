// plot/record_reader.cpp: chunked reading and the record terminators.
#include "plot/record_reader.h"

#include <cstring>

namespace plot {

RecordReader::RecordReader(platform::Handle file, std::size_t chunkSize)
    : file_(file), buffer_(chunkSize), chunkSize_(chunkSize) {}

bool RecordReader::fill() {
  if (atEnd_) return false;
  if (begin_ > 0) {
    // The partial record moves to the front, so the buffer only grows for a
    // record that alone is longer than it.
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  const std::size_t room = buffer_.size() - end_;
  if (room == 0 || room < chunkSize_ / 2) buffer_.resize(buffer_.size() + chunkSize_);
  platform::Platform& os = platform::current();
  const std::int64_t got = os.readFile(file_, buffer_.data() + end_, buffer_.size() - end_);
  if (got <= 0) {
    if (got < 0) {
      failed_ = true;
      readError_ = os.lastError();
    }
    atEnd_ = true;
    return false;
  }
  end_ += static_cast<std::size_t>(got);
  return true;
}

RecordReader::Status RecordReader::next(std::string_view& record) {
  for (;;) {
    if (dropLeadingCr_) {
      // The CR of an LF CR terminator may arrive with the next chunk.
      if (begin_ == end_ && !fill()) break;
      if (buffer_[begin_] == '\r') ++begin_;
      dropLeadingCr_ = false;
    }
    const char* start = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    const void* lf = available > scanned_ ? std::memchr(start + scanned_, '\n', available - scanned_) : nullptr;
    if (lf != nullptr) {
      std::size_t length = static_cast<const char*>(lf) - start;
      begin_ += length + 1;
      scanned_ = 0;
      ++line_;
      if (length > 0 && start[length - 1] == '\r') --length;
      if (length > MAX_RECORD_LENGTH) return Status::tooLong;
      dropLeadingCr_ = true;
      record = std::string_view(start, length);
      return Status::record;
    }
    scanned_ = available;
    if (available > MAX_RECORD_LENGTH + 1) {  // room for the CR of a CR LF
      ++line_;
      return Status::tooLong;
    }
    if (!fill()) break;
  }
  // After a read failure the bytes kept are not returned as a record: the
  // file is not known to end there.
  if (failed_) {
    ++line_;
    return Status::readError;
  }
  if (begin_ == end_) return Status::end;
  // A last record without a terminator.
  const char* last = buffer_.data() + begin_;
  std::size_t length = end_ - begin_;
  begin_ = end_;
  scanned_ = 0;
  ++line_;
  if (last[length - 1] == '\r') --length;
  record = std::string_view(last, length);
  return Status::record;
}

}  // namespace plot
