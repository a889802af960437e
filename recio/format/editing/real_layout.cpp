// recio/format/editing/real_layout.cpp: F, E, D, Q, ES, EN and G laid out from the digit string.
#include "recio/format/editing/real_layout.h"

#include <cstring>

#include "recio/format/editing/digit_characters.h"
#include "recio/format/editing/output_field.h"

namespace recio::detail {

namespace {

// The layouts below fill a fresh RealLayout; they round the digit string
// they are given in place and keep a pointer to it for the writing.

// Fw.d with scale factor k: the digits rounded to d + k decimals, and the
// rules of fixedParts.
void fixedLayout(DigitString& digits, bool negative, std::int32_t w, std::int32_t d, std::int32_t k,
                 const EditingState& state, RealLayout& f) {
  roundDigits(digits, RoundingForm::Fixed, d + k);
  f.digits = &digits;
  // Only a zero value stays where it is; a subnormal one, all of whose
  // digits are "0", still moves by k.
  const std::int32_t p = digits.zero ? digits.point : digits.point + k;
  fixedParts(p, negative, w, d, state, f);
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
  // Only a zero value shows no digit before the point; a subnormal one shows
  // its "0" digits like any other value.
  if (digits.zero) s = 0;
  // With digits before the point the field shows d + 1 significant digits
  // whatever s is, so the rounding is to those digits.
  const std::int32_t significant = s > 0 ? d + 1 : d + s;
  roundDigits(digits, RoundingForm::Exponent, significant);
  f.digits = &digits;
  const std::int32_t x = digits.point - s;
  f.sign = signFor(negative, state);
  std::int32_t room = w - (f.sign ? 1 : 0) - d - e - 3;
  if (room < 0 || (room == 0 && s >= 1)) {
    f.overflow = true;
    return;
  }
  const bool leadRoom = room > 0;
  if (leadRoom) --room;
  f.leadZero = leadRoom && s <= 0;  // noLeadZero has no say in this form
  if (s > 0) {
    f.intDigits = s;
    f.fraction = d - s + (leadRoom ? 1 : 0);
  } else if (s == 0) {
    f.fraction = d;
  } else {
    f.zeros = -s;
    f.fraction = d + s;
  }
  f.blanks = room;
  // Fewer decimals than digits before the point (or than zeros after it)
  // would widen the field.
  if (f.fraction < 0 || !placeExponent(f, x, e, letter)) f.overflow = true;
}

// ENw.dEe: one to three digits before the point, the exponent a multiple of 3.
void engineeringLayout(DigitString& digits, bool negative, std::int32_t w, std::int32_t d, std::int32_t e,
                       const EditingState& state, RealLayout& f) {
  // A subnormal value too: its "0" digits have no group of three to go in.
  if (digits.zero || digits.subnormal) return exponentLayout(digits, negative, w, d, e, 0, 'E', state, f);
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
  if (!placeExponent(f, digits.point - s, e, 'E')) {
    f.overflow = true;
    return;
  }
  f.blanks = w - (f.sign ? 1 : 0) - f.bodyLength();
  if (f.blanks < 0) f.overflow = true;
}

// Up to 16 digits of the string from position `from`, then "0"s.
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

std::int32_t writeLayout(RecordBuffer& record, const RealLayout& f, std::int32_t w) {
  if (f.overflow) return writeStars(record, w);
  const std::size_t n = static_cast<std::size_t>(f.fieldLength());
  if (std::int32_t rc = record.prepareAppend(n)) return rc;
  char* p = record.cursor();
  std::memset(p, ' ', static_cast<std::size_t>(f.blanks));
  p += f.blanks;
  if (f.sign) *p++ = f.sign;
  p = writeLayoutBody(p, f);
  std::memset(p, ' ', static_cast<std::size_t>(f.trailing));
  record.advance(n);
  return 0;
}

// "INF" and "NaN", right-justified with the sign rule, never with trailing
// blanks. A width of 0 is the minimal width.
std::int32_t writeNonFinite(RecordBuffer& record, double value, char sign, std::int32_t w) {
  const std::int32_t textLength = sign ? 4 : 3;
  if (w != 0 && w < textLength) return writeStars(record, w);
  const std::int32_t field = w == 0 ? textLength : w;
  char* text = nullptr;
  if (std::int32_t rc = appendRightJustified(record, static_cast<std::size_t>(field),
                                             static_cast<std::size_t>(textLength), text)) {
    return rc;
  }
  if (sign) *text++ = sign;
  std::memcpy(text, nonFiniteText(value), 3);
  return 0;
}

}  // namespace

void generalLayout(DigitString& digits, bool negative, std::int32_t w, std::int32_t d, std::int32_t e,
                   std::int32_t k, char letter, const EditingState& state, RealLayout& f) {
  // Both choices look at roundings of the unrounded string; only the form
  // finally written rounds it.
  const std::int32_t p = roundedPoint(digits, RoundingForm::Fixed, d + k);
  if (p < 0 || p > d) return exponentLayout(digits, negative, w, d, e, k, letter, state, f);
  const std::int32_t p2 = roundedPoint(digits, RoundingForm::Fixed, d - p);
  if (p2 > d) return exponentLayout(digits, negative, w, d, e, k, letter, state, f);
  const std::int32_t fixedWidth = w - e - 2;
  if (fixedWidth < 1) {
    f.overflow = true;
    return;
  }
  fixedLayout(digits, negative, fixedWidth, d - p2, 0, state, f);
  f.trailing = e + 2;
}

char* writeLayoutBody(char* p, const RealLayout& f) {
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
    // Leading zeros up to e digits, which placeExponent made sure hold it.
    char* end = p + f.exponentDigits;
    char* first = writeDigitsBefore(end, static_cast<std::uint64_t>(f.exponentValue));
    std::memset(p, '0', static_cast<std::size_t>(first - p));
    p = end;
  }
  return p;
}

std::int32_t editRealByLayout(const EditDescriptor& desc, double value, const EditingState& state,
                              RecordBuffer& record) {
  const bool negative = isNegative(value);
  if (isInfOrNaN(value)) return writeNonFinite(record, value, signFor(negative, state), desc.w);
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
  return writeLayout(record, f, desc.w);
}

}  // namespace recio::detail
