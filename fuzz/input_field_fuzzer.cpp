// fuzz/input_field_fuzzer.cpp: one input field into the real and integer readers.
//
// The first bytes choose the descriptor's width and digits, the scale
// factor, BZ, whether short records are padded and where in the record the
// field starts; the rest is the record. The field taken leaves the record's
// position within the record, a refused field leaves the value as it was,
// and nothing reads outside the buffers (the sanitizers watch that).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_check.h"
#include "recio/errors/catalogue.h"
#include "recio/format/editing/input_editing.h"
#include "recio/units/record_buffer.h"

namespace {

constexpr std::size_t SETTINGS = 5;

void load(recio::detail::RecordBuffer& buffer, const std::uint8_t* bytes, std::size_t size) {
  buffer.clear();
  if (buffer.reserve(size == 0 ? 1 : size) != 0) std::abort();
  if (size > 0) std::memcpy(buffer.data.get(), bytes, size);
  buffer.length = size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < SETTINGS) return 0;
  const std::int32_t w = data[0];
  const std::int32_t d = data[1] % 20;
  const std::int32_t k = static_cast<std::int8_t>(data[2]) % 12;
  const bool blankZero = (data[3] & 1) != 0;
  const bool padRecords = (data[3] & 2) == 0;
  const std::uint8_t* text = data + SETTINGS;
  const std::size_t length = size - SETTINGS;

  static recio::detail::RecordBuffer record, field, copy;
  load(record, text, length);
  record.position = length == 0 ? 0 : data[4] % (length + 1);
  const std::size_t start = record.position;

  const std::int32_t taken = recio::detail::takeInputField(record, field, w, padRecords);
  if (taken != 0) {
    FUZZ_CHECK(taken == recio::detail::READ_PAST_END_OF_RECORD && !padRecords, "code %d", taken);
    FUZZ_CHECK(record.position == start, "a refused field moved the record");
    return 0;
  }
  FUZZ_CHECK(record.position >= start && record.position <= start + static_cast<std::size_t>(w) + 1 &&
                 record.position <= length,
             "position %zu from %zu, width %d, record %zu", record.position, start, w, length);
  FUZZ_CHECK(field.length <= static_cast<std::size_t>(w), "a field of %zu for width %d", field.length, w);
  load(copy, reinterpret_cast<const std::uint8_t*>(field.data.get()), field.length);

  constexpr double UNTOUCHED = -7.25;
  double real = UNTOUCHED;
  const std::int32_t realRc = recio::detail::readRealField(field, d, k, blankZero, &real);
  if (realRc != 0) {
    FUZZ_CHECK(realRc == recio::detail::ILLEGAL_NUMERIC_CHARACTER, "real: code %d", realRc);
    FUZZ_CHECK(std::bit_cast<std::uint64_t>(real) == std::bit_cast<std::uint64_t>(UNTOUCHED), "a refused real was stored");
  }

  std::int32_t integer = -77;
  const std::int32_t integerRc = recio::detail::readIntegerField(copy, blankZero, &integer);
  if (integerRc != 0) {
    FUZZ_CHECK(integerRc == recio::detail::ILLEGAL_NUMERIC_CHARACTER || integerRc == recio::detail::INTEGER_OUT_OF_RANGE,
               "integer: code %d", integerRc);
    FUZZ_CHECK(integer == -77, "a refused integer was stored");
  }
  return 0;
}
