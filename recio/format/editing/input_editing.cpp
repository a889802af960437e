// recio/format/editing/input_editing.cpp: taking, editing and converting numeric input fields.
#include "recio/format/editing/input_editing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "recio/format/editing/binary64.h"
#include "recio/format/editing/power_of_ten.h"
#include "recio/format/templates/decimal_digit.h"
#include "recio/units/error_codes.h"

namespace recio::detail {
namespace {

constexpr std::uint64_t NAN_BITS = 0x7fff0000ffffffffull;

// M takes another digit only while its upper half is at most this and the
// product still fits: about 19 significant digits survive.
constexpr std::uint64_t MANTISSA_UPPER_LIMIT = 429496729;

// Exponents too long for 32 bits stop growing here instead of wrapping, so
// they still give infinity or zero.
constexpr std::int64_t EXPONENT_LIMIT = std::numeric_limits<std::int32_t>::max();

constexpr std::int64_t INTEGER_MAGNITUDE_LIMIT = 2147483648;  // the magnitude of the lowest 32-bit value

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSign(char c) { return c == '+' || c == '-'; }
bool isExponentLetter(char c) { return c == 'E' || c == 'D' || c == 'e' || c == 'd'; }
bool isTextLetter(char c) { return c == 'I' || c == 'i' || c == 'N' || c == 'n'; }

// The field buffer starts at 1024 bytes and then grows to the next multiple
// of 8192 above what is needed, keeping its contents.
std::int32_t reserveField(RecordBuffer& field, std::size_t needed) {
  if (needed <= field.capacity) return 0;
  std::size_t size = field.capacity == 0 && needed <= RECORD_BUFFER_INITIAL
                         ? RECORD_BUFFER_INITIAL
                         : (needed / RECORD_BUFFER_STEP + 1) * RECORD_BUFFER_STEP;
  std::unique_ptr<char[]> larger(new (std::nothrow) char[size]);
  if (!larger) return BUFFER_ALLOCATION_FAILED;
  if (field.length > 0) std::memcpy(larger.get(), field.data.get(), field.length);
  field.data = std::move(larger);
  field.capacity = size;
  return 0;
}

// Inf, NaN and their kin (a sign may stand first): text that the layer
// reads by its first letter, whatever follows.
bool isTextValue(std::string_view text) {
  const std::size_t lead = !text.empty() && isSign(text.front()) ? 1 : 0;
  return lead < text.size() && isTextLetter(text[lead]);
}

// Leading blanks and tabs go; the others go too in blank-null mode and become
// zeros in blank-zero mode, except in a textValue (Inf, NaN and their kin),
// whose letters would make no sense with zeros among them. Returns whether
// the field is a textValue.
bool editBlanks(RecordBuffer& field, bool blankZero) {
  char* text = field.data.get();
  const std::size_t length = field.length;
  std::size_t start = 0;
  while (start < length && isBlank(text[start])) ++start;
  const bool textValue = isTextValue(std::string_view(text + start, length - start));
  const bool blanksToZeros = blankZero && !textValue;
  std::size_t kept = 0;
  for (std::size_t i = start; i < length; ++i) {
    if (!isBlank(text[i])) {
      text[kept++] = text[i];
    } else if (blanksToZeros) {
      text[kept++] = '0';
    }
  }
  field.length = kept;
  return textValue;
}

// A mantissa without a decimal point gets one before its last d characters,
// with zeros in front when it is shorter than d; an exponent part stays behind
// it unchanged. "350" with d = 15 becomes ".000000000000350".
std::int32_t insertImpliedPoint(RecordBuffer& field, std::size_t d) {
  const std::size_t length = field.length;
  const char* text = field.data.get();
  const std::size_t begin = length > 0 && isSign(text[0]) ? 1 : 0;
  std::size_t end = begin;
  while (end < length && text[end] != '.' && !isExponentLetter(text[end]) && !isSign(text[end])) ++end;
  if (end < length && text[end] == '.') return 0;

  const std::size_t m = end - begin;
  const std::size_t zeros = m < d ? d - m : 0;
  const std::size_t inserted = 1 + zeros;
  const std::size_t at = begin + (m - std::min(m, d));
  if (std::int32_t rc = reserveField(field, length + inserted)) return rc;
  char* edited = field.data.get();
  std::memmove(edited + at + inserted, edited + at, length - at);
  edited[at] = '.';
  std::memset(edited + at + 1, '0', zeros);
  field.length = length + inserted;
  return 0;
}

bool hasExponentMark(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return isExponentLetter(c) || isSign(c); });
}

bool isRealCharacter(char c) {
  return isDigit(c) || c == '.' || isExponentLetter(c) || isSign(c) || c == 'Q' || c == 'q';
}

// Whether M can take one more digit c.
bool mantissaTakes(std::uint64_t m, unsigned c) {
  return (m >> 32) <= MANTISSA_UPPER_LIMIT && m <= (std::numeric_limits<std::uint64_t>::max() - c) / 10;
}

// M as binary64 with only its 53 most significant bits: the bits below are
// cut off, never rounded. Both steps are exact.
double truncatedToDouble(std::uint64_t m) {
  const int excess = std::bit_width(m) - 53;
  if (excess <= 0) return static_cast<double>(m);
  return std::ldexp(static_cast<double>(m >> excess), excess);
}

double withSign(double magnitude, bool negative) {
  if (!negative) return magnitude;
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(magnitude) | SIGN_BIT);
}

// The character check and the conversion of a real's text. Whether it is a
// textValue was settled before its blanks went: "+ inf" is none.
std::int32_t convertReal(std::string_view text, std::int64_t adjustment, bool textValue, double* item) {
  if (!textValue && !std::all_of(text.begin(), text.end(), isRealCharacter)) return ILLEGAL_NUMERIC_CHARACTER;
  *item = decimalToBinary(text, adjustment);
  return 0;
}

std::string_view fieldText(const RecordBuffer& field) {
  return std::string_view(field.data.get(), field.length);
}

}  // namespace

std::int32_t takeInputField(RecordBuffer& record, RecordBuffer& field, std::int32_t w, bool padRecords) {
  const std::size_t pos = std::min(record.position, record.length);
  const std::size_t remaining = record.length - pos;
  const std::size_t width = w > 0 ? static_cast<std::size_t>(w) : 0;
  if (width > remaining && !padRecords) return READ_PAST_END_OF_RECORD;

  // A comma ends the value early; what follows it is left to the next descriptor.
  const std::size_t size = std::min(width, remaining);
  const std::size_t comma = record.findByte(pos, size, ',');
  const std::size_t taken = comma - pos;
  // Over blanks a wide tab left unheld a field could be wider than any
  // record may be.
  if (taken > INPUT_RECORD_LIMIT) return BUFFER_ALLOCATION_FAILED;
  if (std::int32_t rc = reserveField(field, taken)) return rc;
  record.copyColumns(pos, taken, field.data.get());
  field.length = taken;
  field.position = 0;
  record.position = pos + (taken < size ? taken + 1 : taken);
  return 0;
}

std::int32_t readRealField(RecordBuffer& field, std::int32_t d, std::int32_t k, bool blankZero, double* item) {
  const bool textValue = editBlanks(field, blankZero);
  if (!textValue && d > 0) {
    if (std::int32_t rc = insertImpliedPoint(field, static_cast<std::size_t>(d))) return rc;
  }
  const std::string_view text = fieldText(field);
  // The scale factor moves only a value that carries no exponent of its own.
  const std::int64_t adjustment = hasExponentMark(text) ? 0 : -static_cast<std::int64_t>(k);
  return convertReal(text, adjustment, textValue, item);
}

std::int32_t readIntegerField(RecordBuffer& field, bool blankZero, std::int32_t* item) {
  editBlanks(field, blankZero);
  return integerFromText(fieldText(field), item);
}

std::int32_t readCharacterField(RecordBuffer& record, std::int32_t w, bool padRecords, char* variable,
                                std::size_t length) {
  const std::size_t pos = std::min(record.position, record.length);
  const std::size_t remaining = record.length - pos;
  const std::size_t width = w > 0 ? static_cast<std::size_t>(w) : length;
  if (width > remaining && !padRecords) return READ_PAST_END_OF_RECORD;
  const std::size_t held = std::min(width, remaining);
  // The columns of the field the variable takes, from `first` on; those
  // past `held` are the record's padding.
  const std::size_t first = width >= length ? width - length : 0;
  const std::size_t copied = first < held ? std::min(held - first, length) : 0;
  if (copied > 0) record.copyColumns(pos + first, copied, variable);
  if (length > copied) std::memset(variable + copied, ' ', length - copied);
  record.position = pos + held;
  return 0;
}

std::int32_t realFromText(std::string_view text, std::int64_t adjustment, double* item) {
  return convertReal(text, adjustment, isTextValue(text), item);
}

void characterFromText(std::string_view text, char* variable, std::size_t length) {
  const std::size_t copied = std::min(text.size(), length);
  if (copied > 0) std::memcpy(variable, text.data(), copied);
  if (length > copied) std::memset(variable + copied, ' ', length - copied);
}

std::int32_t integerFromText(std::string_view text, std::int32_t* item) {
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && isSign(text.front())) text.remove_prefix(1);
  if (!std::all_of(text.begin(), text.end(), isDigit)) return ILLEGAL_NUMERIC_CHARACTER;

  // Refused rather than wrapped: a value beyond 32 bits would silently become
  // another count.
  const std::int64_t limit = negative ? INTEGER_MAGNITUDE_LIMIT : INTEGER_MAGNITUDE_LIMIT - 1;
  std::int64_t value = 0;
  for (char c : text) {
    value = 10 * value + (c - '0');
    if (value > limit) return INTEGER_OUT_OF_RANGE;
  }
  *item = static_cast<std::int32_t>(negative ? -value : value);
  return 0;
}

double decimalToBinary(std::string_view text, std::int64_t adjustment) {
  const std::size_t length = text.size();
  std::size_t i = 0;
  bool negative = false;
  if (i < length && isSign(text[i])) negative = text[i++] == '-';
  if (i < length && (text[i] == 'I' || text[i] == 'i')) {
    return withSign(std::numeric_limits<double>::infinity(), negative);
  }
  if (i < length && (text[i] == 'N' || text[i] == 'n')) {
    return std::bit_cast<double>(negative ? NAN_BITS | SIGN_BIT : NAN_BITS);
  }

  // The digits, cut off (not rounded) once M is full; value = M * 10^E.
  std::uint64_t m = 0;
  std::int64_t e = 0;
  for (; i < length && isDigit(text[i]); ++i) {
    const unsigned c = static_cast<unsigned>(text[i] - '0');
    if (mantissaTakes(m, c)) {
      m = 10 * m + c;
    } else {
      ++e;
    }
  }
  if (i < length && text[i] == '.') {
    // Zeros of the fraction wait for a non-zero digit, so trailing zeros
    // neither use up M nor move E.
    std::size_t heldZeros = 0;
    for (++i; i < length && isDigit(text[i]); ++i) {
      const unsigned c = static_cast<unsigned>(text[i] - '0');
      if (c == 0) {
        ++heldZeros;
        continue;
      }
      for (; heldZeros > 0; --heldZeros) {
        if (mantissaTakes(m, 0)) {
          m = 10 * m;
          --e;
        }
      }
      if (mantissaTakes(m, c)) {
        m = 10 * m + c;
        --e;
      }
    }
  }

  // A letter, a sign or both start the exponent; Q and q end the number.
  if (i < length && isExponentLetter(text[i])) ++i;
  bool exponentNegative = false;
  if (i < length && isSign(text[i])) exponentNegative = text[i++] == '-';
  std::int64_t x = 0;
  for (; i < length && isDigit(text[i]); ++i) x = std::min(10 * x + (text[i] - '0'), EXPONENT_LIMIT);

  // A zero mantissa is zero whatever its exponent: scaling it by an
  // overflowing power of ten would make 0 * infinity, a NaN.
  if (m == 0) return withSign(0.0, negative);

  std::int64_t t = adjustment + (exponentNegative ? -x : x) + e;
  double b = truncatedToDouble(m);
  // 10^308 is the last finite power: a smaller scale is reached in two steps,
  // through subnormal results rather than a division by infinity.
  if (t < -307) {
    b = b / powerOfTen(-t - 307);
    t = -307;
  }
  if (t > 0) {
    b = b * powerOfTen(t);
  } else if (t < 0) {
    b = b / powerOfTen(-t);
  }
  return withSign(b, negative);
}

}  // namespace recio::detail
