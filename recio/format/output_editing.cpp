// recio/format/output_editing.cpp: field layout of every output descriptor.
#include "recio/format/output_editing.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "recio/errors/catalogue.h"
#include "recio/format/digits.h"

namespace recio {

namespace {

// A real field before it is written: leading blanks, the sign, the number
// proper, trailing blanks. The number is an optional leading "0", intDigits
// digits, the point, zeros, then `fraction` digits continuing the digit
// string after the integer digits, then the optional exponent.
struct RealLayout {
  bool overflow = false;
  std::int32_t blanks = 0;
  char sign = 0;
  bool leadZero = false;
  std::int32_t intDigits = 0;
  std::int32_t zeros = 0;
  std::int32_t fraction = 0;
  bool exponent = false;
  char letter = 0;  // 0 when a three-digit exponent took its place
  char exponentSign = '+';
  std::int32_t exponentValue = 0;
  std::int32_t exponentDigits = 0;
  std::int32_t trailing = 0;
  const DigitString* digits = nullptr;

  std::int32_t bodyLength() const {
    std::int32_t n = (leadZero ? 1 : 0) + intDigits + 1 + zeros + fraction;
    if (exponent) n += (letter ? 1 : 0) + 1 + exponentDigits;
    return n;
  }
  std::int32_t fieldLength() const { return blanks + (sign ? 1 : 0) + bodyLength() + trailing; }
};

// Marks the field as too narrow: it is written as asterisks.
void overflow(RealLayout& f) { f.overflow = true; }

std::int32_t decimalLength(std::uint64_t n) {
  std::int32_t length = 1;
  while (n >= 10) {
    n /= 10;
    ++length;
  }
  return length;
}

char signFor(bool negative, const EditingState& state) {
  if (negative) return '-';
  return state.plusSign ? '+' : 0;
}

// The layouts below fill a fresh RealLayout; they round the digit string
// they are given in place and keep a pointer to it for the writing.

// Fw.d with scale factor k. A width of 0 is the minimal width: no leading
// blanks and no overflow.
void fixedLayout(DigitString& digits, bool negative, std::int32_t w, std::int32_t d, std::int32_t k,
                 const EditingState& state, RealLayout& f) {
  roundDigits(digits, RoundingForm::Fixed, d + k);
  f.digits = &digits;
  std::int32_t p = digits.point;
  if (!digits.isZero()) p += k;
  const char sign = signFor(negative, state);
  const std::int32_t available = w - (sign ? 1 : 0);
  const std::int32_t b = w == 0 ? 0 : available - d - 1;  // room left of the point

  if (d == 0 && p <= 0) {
    // No sign at all here, and the "0" only where it is not the whole field.
    f.leadZero = w != 1;
    f.blanks = w - (f.leadZero ? 1 : 0) - 1;
  } else if (p <= 0 && p + d <= 0) {
    // The value rounds to zero in d decimals: a negative one loses its sign.
    f.zeros = d;
    if (b >= 1 && !state.noLeadZero) {
      f.leadZero = true;
      if (negative) {
        f.blanks = b;
      } else {
        f.sign = sign;
        f.blanks = b - 1;
      }
    } else if (negative) {
      f.blanks = w - d - 1;
    } else {
      f.sign = sign;
      f.blanks = b;
    }
  } else if (p <= 0) {
    if (b < 0) return overflow(f);
    f.sign = sign;
    f.leadZero = b >= 1 && !state.noLeadZero;
    f.blanks = f.leadZero ? b - 1 : b;
    f.zeros = -p;
    f.fraction = p + d;
  } else {
    f.sign = sign;
    f.blanks = b - p;
    f.intDigits = p;
    f.fraction = d;
  }
  if (w == 0) f.blanks = 0;
  // A field whose text is wider than w, wherever the room ran out.
  if (f.blanks < 0) overflow(f);
}

// The exponent part of E, D, ES, EN, Q and of G's second form; false when
// the exponent does not fit in e digits.
bool placeExponent(RealLayout& f, std::int32_t x, std::int32_t e, char letter) {
  const std::int32_t magnitude = x < 0 ? -x : x;
  f.exponent = true;
  f.exponentSign = x < 0 ? '-' : '+';
  f.exponentValue = magnitude;
  f.letter = letter;
  if (magnitude > 999 && e < 4) return false;
  if (magnitude > 99 && e < 3) {
    // A third digit takes the letter's place; two is the least that fits.
    ++e;
    if (e != 3) return false;
    f.letter = 0;
  }
  if (magnitude > 9 && e < 2) return false;
  if (decimalLength(static_cast<std::uint64_t>(magnitude)) > e) return false;
  f.exponentDigits = e;
  return true;
}

// Ew.dEe with s digits before the point (k for E, D and Q, 1 for ES).
void exponentLayout(DigitString& digits, bool negative, std::int32_t w, std::int32_t d, std::int32_t e,
                    std::int32_t s, char letter, const EditingState& state, RealLayout& f) {
  if (digits.isZero()) s = 0;
  // With digits before the point the field shows d + 1 significant digits
  // whatever s is, so the rounding is to those digits.
  const std::int32_t significant = s > 0 ? d + 1 : d + s;
  roundDigits(digits, RoundingForm::Exponent, significant);
  f.digits = &digits;
  const std::int32_t x = digits.point - s;
  f.sign = signFor(negative, state);
  std::int32_t room = w - (f.sign ? 1 : 0) - d - e - 3;
  if (room < 0 || (room == 0 && s >= 1)) return overflow(f);
  const bool leadRoom = room > 0;
  if (leadRoom) --room;
  f.leadZero = leadRoom && s <= 0;  // noLeadZero has no say in this form
  if (s > 0) {
    f.intDigits = s;
    f.fraction = d - s + (leadRoom ? 1 : 0);
    if (f.fraction < 0) return overflow(f);
  } else if (s == 0) {
    f.fraction = d;
  } else {
    if (d + s < 0) return overflow(f);  // more zeros than decimals would widen the field
    f.zeros = -s;
    f.fraction = d + s;
  }
  f.blanks = room;
  if (!placeExponent(f, x, e, letter)) overflow(f);
}

// ENw.dEe: one to three digits before the point, the exponent a multiple of 3.
void engineeringLayout(DigitString& digits, bool negative, std::int32_t w, std::int32_t d, std::int32_t e,
                       const EditingState& state, RealLayout& f) {
  if (digits.isZero()) return exponentLayout(digits, negative, w, d, e, 0, 'E', state, f);
  auto leading = [](std::int32_t p) {
    std::int32_t below = p - 1;
    std::int32_t floorThirds = below >= 0 ? below / 3 : -((-below + 2) / 3);
    return p - 3 * floorThirds;
  };
  std::int32_t s = leading(digits.point);
  roundDigits(digits, RoundingForm::Exponent, s + d);
  f.digits = &digits;
  // A carry into a new digit may move the value into the next group of
  // three; the rounded string is then 1 and zeros, so no second rounding.
  s = leading(digits.point);
  f.sign = signFor(negative, state);
  f.intDigits = s;
  f.fraction = d;
  if (!placeExponent(f, digits.point - s, e, 'E')) return overflow(f);
  f.blanks = w - (f.sign ? 1 : 0) - f.bodyLength();
  if (f.blanks < 0) overflow(f);
}

// Gw.dEe of a real: the fixed form while the value rounds to between 0.1 and
// 10^d, followed by e + 2 blanks; the exponent form otherwise.
void generalLayout(DigitString& digits, bool negative, std::int32_t w, std::int32_t d, std::int32_t e,
                   std::int32_t k, char letter, const EditingState& state, RealLayout& f) {
  // Both choices look at roundings of the unrounded string; only the form
  // finally written rounds it.
  const std::int32_t p = roundedPoint(digits, RoundingForm::Fixed, d + k);
  if (p < 0 || p > d) return exponentLayout(digits, negative, w, d, e, k, letter, state, f);
  const std::int32_t p2 = roundedPoint(digits, RoundingForm::Fixed, d - p);
  if (p2 > d) return exponentLayout(digits, negative, w, d, e, k, letter, state, f);
  const std::int32_t fixedWidth = w - e - 2;
  if (fixedWidth < 1) return overflow(f);
  fixedLayout(digits, negative, fixedWidth, d - p2, 0, state, f);
  f.trailing = e + 2;
}

void copyDigits(char* out, const DigitString& s, std::int32_t from, std::int32_t count) {
  std::int32_t significant = SIGNIFICANT_DIGITS - from;
  if (significant > count) significant = count;
  if (significant > 0) {
    std::memcpy(out, s.digits + from, static_cast<std::size_t>(significant));
  } else {
    significant = 0;
  }
  if (count > significant) std::memset(out + significant, '0', static_cast<std::size_t>(count - significant));
}

char* writeBody(char* p, const RealLayout& f) {
  if (f.leadZero) *p++ = '0';
  copyDigits(p, *f.digits, 0, f.intDigits);
  p += f.intDigits;
  *p++ = '.';
  std::memset(p, '0', static_cast<std::size_t>(f.zeros));
  p += f.zeros;
  copyDigits(p, *f.digits, f.intDigits, f.fraction);
  p += f.fraction;
  if (f.exponent) {
    if (f.letter) *p++ = f.letter;
    *p++ = f.exponentSign;
    std::int32_t v = f.exponentValue;
    for (std::int32_t i = f.exponentDigits - 1; i >= 0; --i) {
      p[i] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    p += f.exponentDigits;
  }
  return p;
}

std::int32_t writeStars(RecordBuffer& record, std::int32_t w) {
  if (w <= 0) return 0;
  const std::size_t n = static_cast<std::size_t>(w);
  if (std::int32_t rc = record.prepareAppend(n)) return rc;
  std::memset(record.cursor(), '*', n);
  record.advance(n);
  return 0;
}

std::int32_t writeReal(RecordBuffer& record, const RealLayout& f, std::int32_t w) {
  if (f.overflow) return writeStars(record, w);
  const std::size_t n = static_cast<std::size_t>(f.fieldLength());
  if (std::int32_t rc = record.prepareAppend(n)) return rc;
  char* p = record.cursor();
  std::memset(p, ' ', static_cast<std::size_t>(f.blanks));
  p += f.blanks;
  if (f.sign) *p++ = f.sign;
  p = writeBody(p, f);
  std::memset(p, ' ', static_cast<std::size_t>(f.trailing));
  record.advance(n);
  return 0;
}

// "INF" and "NaN", right-justified with the sign rule, never with trailing
// blanks. A width of 0 is the minimal width.
std::int32_t writeNonFinite(RecordBuffer& record, bool isNan, char sign, std::int32_t w) {
  const std::int32_t text = sign ? 4 : 3;
  if (w != 0 && w < text) return writeStars(record, w);
  const std::int32_t field = w == 0 ? text : w;
  const std::size_t n = static_cast<std::size_t>(field);
  if (std::int32_t rc = record.prepareAppend(n)) return rc;
  char* p = record.cursor();
  std::memset(p, ' ', static_cast<std::size_t>(field - text));
  p += field - text;
  if (sign) *p++ = sign;
  std::memcpy(p, isNan ? "NaN" : "INF", 3);
  record.advance(n);
  return 0;
}

bool isIntegerDescriptor(DescriptorKind kind) {
  return kind == DescriptorKind::Integer || kind == DescriptorKind::Binary || kind == DescriptorKind::Octal ||
         kind == DescriptorKind::Hexadecimal;
}

// A real after its preparation: -0.0 is 0.0, and a set sign bit (a NaN's
// too) makes it negative.
bool isNegative(double value) { return std::signbit(value) && value != 0.0; }

constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Fw.d without a scale factor, straight from the scaled value. The field
// shows R / 10^d, R being the first P + d digits of the digit string rounded
// half-up at the next one: the same text fixedLayout makes from the rounded
// string, without building it. Taken while those digits lie within the 16
// significant ones (so the cap at 17 digits never applies) and the scaled
// value's first digit is not 0; false leaves the value to the general layout.
bool editFixedDirect(double value, std::int32_t w, std::int32_t d, const EditingState& state, RecordBuffer& record,
                     std::int32_t& rc) {
  if (w <= 0 || d < 0 || d > SIGNIFICANT_DIGITS) return false;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  if (((bits >> 52) & 0x7ff) == 0x7ff) return false;  // INF and NaN
  const ScaledMagnitude scaled = scaleMagnitude(value);
  std::uint64_t shown = 0;
  if (!scaled.zero) {
    const std::int32_t l = d + 1 + scaled.point;  // the digit that decides the rounding
    if (l > 17 || scaled.shift > 52) return false;
    if (l >= 1) {
      const std::uint64_t kept = leadingDigits(scaled, l - 1);
      shown = kept / 10 + (kept % 10 >= 5 ? 1 : 0);
    }
  }

  // The field is blanked, then the decimals go in, right-justified, which
  // leaves the integer part; asterisks overwrite it all if it does not fit.
  // A narrow field is blanked in one store when the bytes past it lie beyond
  // the record's length (they are written over later).
  constexpr std::size_t BLANK_RUN = 16;
  if ((rc = record.prepareAppend(static_cast<std::size_t>(w) + BLANK_RUN)) != 0) return true;
  char* const field = record.cursor();
  if (w <= static_cast<std::int32_t>(BLANK_RUN) && record.position + static_cast<std::size_t>(w) >= record.length) {
    std::memcpy(field, "                ", BLANK_RUN);
  } else {
    std::memset(field, ' ', static_cast<std::size_t>(w));
  }
  char* p = field + w;
  std::uint64_t whole = shown;
  for (std::int32_t i = 0; i < d; ++i) {
    if (p != field) *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  }

  const bool negative = isNegative(value);
  const char sign = signFor(negative, state);
  const std::int32_t b = w - (sign ? 1 : 0) - d - 1;  // room left of the point
  bool leadZero = false;
  bool showSign = true;
  std::int32_t blanks;
  if (shown == 0 && d == 0) {
    // No sign at all here, and the "0" only where it is not the whole field.
    leadZero = w != 1;
    showSign = false;
    blanks = w - (leadZero ? 1 : 0) - 1;
  } else if (shown == 0 && !scaled.zero) {
    // Rounds to zero in d decimals: a negative value loses its sign. (Zero
    // itself, and a subnormal value, show their zero digits with the sign.)
    leadZero = b >= 1 && !state.noLeadZero;
    showSign = !negative;
    blanks = leadZero ? (negative ? b : b - 1) : (negative ? w - d - 1 : b);
  } else if (whole == 0) {
    if (b < 0) return rc = writeStars(record, w), true;
    leadZero = b >= 1 && !state.noLeadZero;
    blanks = leadZero ? b - 1 : b;
  } else {
    blanks = b - decimalLength(whole);
  }
  if (blanks < 0) return rc = writeStars(record, w), true;

  *--p = '.';
  if (whole == 0) {
    if (leadZero) *--p = '0';
  } else {
    while (whole >= 100) {
      p -= 2;
      std::memcpy(p, DIGIT_PAIRS + 2 * (whole % 100), 2);
      whole /= 100;
    }
    if (whole >= 10) {
      p -= 2;
      std::memcpy(p, DIGIT_PAIRS + 2 * whole, 2);
    } else {
      *--p = static_cast<char>('0' + whole);
    }
  }
  if (showSign && sign) *--p = sign;
  record.advance(static_cast<std::size_t>(w));
  return true;
}

// The general layout, from the digit string. Kept out of line, so that the
// direct road of F does not carry its frame.
[[gnu::noinline]] std::int32_t editRealWithWidths(const EditDescriptor& desc, double value, const EditingState& state,
                                                  RecordBuffer& record) {
  const bool negative = isNegative(value);
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  if (((bits >> 52) & 0x7ff) == 0x7ff) {
    const bool isNan = (bits & 0xfffffffffffffULL) != 0;
    return writeNonFinite(record, isNan, signFor(negative, state), desc.w);
  }
  const std::int32_t k = state.scaleFactor;
  DigitString raw = generateDigits(value);
  const char letter = desc.exponentLetterD ? 'D' : 'E';
  RealLayout f;
  switch (desc.kind) {
    case DescriptorKind::Fixed:
      fixedLayout(raw, negative, desc.w, desc.d, k, state, f);
      break;
    case DescriptorKind::Exponent:
      exponentLayout(raw, negative, desc.w, desc.d, desc.e, k, letter, state, f);
      break;
    case DescriptorKind::ExponentD:
      exponentLayout(raw, negative, desc.w, desc.d, desc.e, k, 'D', state, f);
      break;
    case DescriptorKind::ExponentQ:
      exponentLayout(raw, negative, desc.w, desc.d, desc.e, k, 'Q', state, f);
      break;
    case DescriptorKind::Scientific:
      exponentLayout(raw, negative, desc.w, desc.d, desc.e, 1, 'E', state, f);
      break;
    case DescriptorKind::Engineering:
      engineeringLayout(raw, negative, desc.w, desc.d, desc.e, state, f);
      break;
    default:
      generalLayout(raw, negative, desc.w, desc.d, desc.e, k, letter, state, f);
      break;
  }
  return writeReal(record, f, desc.w);
}

// I, B, O and Z: at least m digits, right-justified; only I has a sign.
std::int32_t editIntegerWithWidths(const EditDescriptor& desc, std::int64_t value, std::int32_t size,
                                   const EditingState& state, RecordBuffer& record) {
  std::uint64_t magnitude = 0;
  unsigned base = 10;
  char sign = 0;
  if (desc.kind == DescriptorKind::Integer) {
    magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    if (value < 0) {
      sign = '-';
    } else if (value > 0 && state.plusSign) {
      sign = '+';
    }
  } else {
    // The bits of the item as stored, in its own width.
    magnitude = static_cast<std::uint64_t>(value);
    if (size < 8) magnitude &= (1ULL << (8 * size)) - 1;
    base = desc.kind == DescriptorKind::Binary ? 2 : desc.kind == DescriptorKind::Octal ? 8 : 16;
  }
  const char* digitSet = state.hexUppercase ? "0123456789ABCDEF" : "0123456789abcdef";
  char natural[64];
  std::int32_t count = 0;
  for (std::uint64_t n = magnitude; n != 0; n /= base) natural[count++] = digitSet[n % base];
  const std::int32_t m = desc.d;
  const std::int32_t digits = count > m ? count : m;
  const std::int32_t text = digits + (sign ? 1 : 0);
  const std::int32_t field = desc.w == 0 ? text : desc.w;
  if (text > field) return writeStars(record, field);
  if (field == 0) return 0;  // I0.0 of zero: an empty field

  const std::size_t n = static_cast<std::size_t>(field);
  if (std::int32_t rc = record.prepareAppend(n)) return rc;
  char* p = record.cursor();
  std::memset(p, ' ', static_cast<std::size_t>(field - text));
  p += field - text;
  if (sign) *p++ = sign;
  std::memset(p, '0', static_cast<std::size_t>(digits - count));
  p += digits - count;
  for (std::int32_t i = count - 1; i >= 0; --i) *p++ = natural[i];
  record.advance(n);
  return 0;
}

std::int32_t editLogicalWithWidth(std::int32_t w, bool value, RecordBuffer& record) {
  const std::int32_t field = w < 1 ? 1 : w;
  const std::size_t n = static_cast<std::size_t>(field);
  if (std::int32_t rc = record.prepareAppend(n)) return rc;
  char* p = record.cursor();
  std::memset(p, ' ', n - 1);
  p[n - 1] = value ? 'T' : 'F';
  record.advance(n);
  return 0;
}

std::int32_t editCharacterWithWidth(std::int32_t w, std::string_view text, RecordBuffer& record) {
  if (w == 0 || static_cast<std::size_t>(w) == text.size()) return record.append(text.data(), text.size());
  const std::size_t width = static_cast<std::size_t>(w);
  if (width < text.size()) return record.append(text.data(), width);
  if (std::int32_t rc = record.prepareAppend(width)) return rc;
  char* p = record.cursor();
  std::memset(p, ' ', width - text.size());
  if (!text.empty()) std::memcpy(p + (width - text.size()), text.data(), text.size());
  record.advance(width);
  return 0;
}

template <typename T>
T load(const void* address) {
  T v;
  std::memcpy(&v, address, sizeof v);
  return v;
}

}  // namespace

EditDescriptor withDefaultWidth(const EditDescriptor& descriptor, ValueKind kind, std::int32_t size) {
  EditDescriptor d = descriptor;
  if (d.widthGiven) return d;
  const bool smallInteger = size <= 2;
  if (isRealDescriptor(d.kind) && kind == ValueKind::Real) {
    if (size == 4) {
      d.w = 15, d.d = 6, d.e = 2;
    } else if (size == 16) {
      d.w = 41, d.d = 32, d.e = 3;
    } else {
      d.w = 24, d.d = 15, d.e = 3;
    }
  } else if (isIntegerDescriptor(d.kind) || (d.kind == DescriptorKind::General && kind == ValueKind::Integer)) {
    d.w = smallInteger ? 7 : 12;
  } else if (d.kind == DescriptorKind::Logical || (d.kind == DescriptorKind::General && kind == ValueKind::Logical)) {
    d.w = 2;
  } else {
    d.w = 0;  // A, and G on a character item: the item's length
  }
  d.widthGiven = true;
  return d;
}

std::int32_t editReal(const EditDescriptor& descriptor, double value, const EditingState& state,
                      RecordBuffer& record) {
  if (!isRealDescriptor(descriptor.kind)) return TYPE_MISMATCH;
  if (descriptor.widthGiven) {
    if (descriptor.kind == DescriptorKind::Fixed && state.scaleFactor == 0) {
      std::int32_t rc = 0;
      if (editFixedDirect(value, descriptor.w, descriptor.d, state, record, rc)) return rc;
    }
    return editRealWithWidths(descriptor, value, state, record);
  }
  return editRealWithWidths(withDefaultWidth(descriptor, ValueKind::Real, 8), value, state, record);
}

std::int32_t editRealFromDigitString(const EditDescriptor& descriptor, double value, const EditingState& state,
                                    RecordBuffer& record) {
  if (!isRealDescriptor(descriptor.kind)) return TYPE_MISMATCH;
  return editRealWithWidths(withDefaultWidth(descriptor, ValueKind::Real, 8), value, state, record);
}

std::int32_t editInteger(const EditDescriptor& descriptor, std::int64_t value, std::int32_t size,
                         const EditingState& state, RecordBuffer& record) {
  if (size != 1 && size != 2 && size != 4 && size != 8) return TYPE_MISMATCH;
  EditDescriptor d = withDefaultWidth(descriptor, ValueKind::Integer, size);
  if (d.kind == DescriptorKind::General) {
    d.kind = DescriptorKind::Integer;
    d.d = 1;
  }
  if (!isIntegerDescriptor(d.kind)) return TYPE_MISMATCH;
  return editIntegerWithWidths(d, value, size, state, record);
}

std::int32_t editLogical(const EditDescriptor& descriptor, bool value, const EditingState&, RecordBuffer& record) {
  if (descriptor.kind != DescriptorKind::Logical && descriptor.kind != DescriptorKind::General) return TYPE_MISMATCH;
  return editLogicalWithWidth(withDefaultWidth(descriptor, ValueKind::Logical, 4).w, value, record);
}

std::int32_t editCharacter(const EditDescriptor& descriptor, std::string_view text, RecordBuffer& record) {
  if (descriptor.kind != DescriptorKind::Character && descriptor.kind != DescriptorKind::General) {
    return TYPE_MISMATCH;
  }
  return editCharacterWithWidth(descriptor.widthGiven ? descriptor.w : 0, text, record);
}

std::int32_t copyLiteral(std::string_view text, RecordBuffer& record) { return record.append(text.data(), text.size()); }

std::int32_t editValue(const EditDescriptor& descriptor, const OutputValue& value, const EditingState& state,
                       RecordBuffer& record) {
  switch (value.kind) {
    case ValueKind::Real:
      if (!isRealDescriptor(descriptor.kind)) return TYPE_MISMATCH;
      // A 32-bit real widens exactly; 80- and 128-bit reals are not edited.
      if (value.size == 8) return editReal(descriptor, load<double>(value.address), state, record);
      if (value.size == 4) {
        return editRealWithWidths(withDefaultWidth(descriptor, ValueKind::Real, 4),
                                  static_cast<double>(load<float>(value.address)), state, record);
      }
      return TYPE_MISMATCH;
    case ValueKind::Integer:
    case ValueKind::Logical: {
      std::int64_t v = 0;
      switch (value.size) {
        case 1: v = load<std::int8_t>(value.address); break;
        case 2: v = load<std::int16_t>(value.address); break;
        case 4: v = load<std::int32_t>(value.address); break;
        case 8: v = load<std::int64_t>(value.address); break;
        default: return TYPE_MISMATCH;
      }
      if (value.kind == ValueKind::Integer) return editInteger(descriptor, v, value.size, state, record);
      return editLogical(descriptor, v != 0, state, record);
    }
    case ValueKind::Character:
      return editCharacter(descriptor, std::string_view(static_cast<const char*>(value.address), value.length),
                           record);
  }
  return TYPE_MISMATCH;
}

std::int32_t editListReal(double value, const EditingState& state, RecordBuffer& record) {
  const bool negative = isNegative(value);
  const char* lead = negative ? " -" : "  ";
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  if (((bits >> 52) & 0x7ff) == 0x7ff) {
    const bool isNan = (bits & 0xfffffffffffffULL) != 0;
    if (std::int32_t rc = record.prepareAppend(5)) return rc;
    std::memcpy(record.cursor(), lead, 2);
    std::memcpy(record.cursor() + 2, isNan ? "NaN" : "INF", 3);
    record.advance(5);
    return 0;
  }
  // G24.15E3 under 1P, its blanks and sign replaced by the lead; the field
  // cannot overflow at this width.
  const ListRealFormat& g = LIST_REAL8_FORMAT;
  DigitString digits = generateDigits(value);
  RealLayout f;
  generalLayout(digits, negative, g.w, g.d, g.e, g.k, 'E', state, f);
  const std::size_t n = 2 + static_cast<std::size_t>(f.bodyLength());
  if (std::int32_t rc = record.prepareAppend(n)) return rc;
  std::memcpy(record.cursor(), lead, 2);
  writeBody(record.cursor() + 2, f);
  record.advance(n);
  return 0;
}

}  // namespace recio
