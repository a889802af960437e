// tests/support/input_field_cases.h: what a hand-edited value field of
// the parameter file reads as.
//
// Each case is one record as the read sees it (tabs already expanded); its
// first 25 columns are the field, read through G25.15 into a 64-bit real or
// through I25 into a 32-bit integer, as the parameter file's READ does. The
// same cases serve the editing functions alone and a whole READ of a
// parameter file: a Real case fits any real line of the file, an Integer case
// the NIBase line.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace recio::cases {
using namespace recio::detail;

enum class FieldKind { Real, Integer };

struct InputFieldCase {
  const char* name;        // unique, letters digits and underscores
  std::string_view record;
  FieldKind kind;
  std::int32_t error;      // 0, or the code the read fails with (the item keeps its value)
  std::uint64_t realBits;  // the value of a Real field as binary64 bits
  std::int32_t integer;    // the value of an Integer field
};

// The record text with every byte of the literal, NULs included.
template <std::size_t N>
constexpr std::string_view text(const char (&s)[N]) {
  return std::string_view(s, N - 1);
}

constexpr InputFieldCase realCase(const char* name, std::string_view record, double value) {
  return {name, record, FieldKind::Real, 0, std::bit_cast<std::uint64_t>(value), 0};
}
constexpr InputFieldCase realBitsCase(const char* name, std::string_view record, std::uint64_t bits) {
  return {name, record, FieldKind::Real, 0, bits, 0};
}
constexpr InputFieldCase integerCase(const char* name, std::string_view record, std::int32_t value) {
  return {name, record, FieldKind::Integer, 0, 0, value};
}
constexpr InputFieldCase failingCase(const char* name, std::string_view record, FieldKind kind, std::int32_t error) {
  return {name, record, kind, error, 0, 0};
}

inline constexpr double INF = std::numeric_limits<double>::infinity();
inline constexpr std::uint64_t NAN_BITS = 0x7fff0000ffffffffull;
inline constexpr std::uint64_t NEGATIVE_ZERO_BITS = 0x8000000000000000ull;
inline constexpr std::int32_t ILLEGAL_CHARACTER = 10016;
inline constexpr std::int32_t OUT_OF_RANGE = 10076;

// Where the value is given as a double literal, the text has a mantissa
// below 2^53 and a decimal exponent within 22, so the read gives the nearest
// binary64 value, which is what the literal is.
// A row a case.
inline constexpr InputFieldCase INPUT_FIELD_CASES[] = {
    // The default file's value fields, as the program writes them.
    realCase("DefaultBeta", text("     350.000000000000    ,beta"), 350.0),
    realCase("DefaultResistance", text("     45.0000000000000    ,Saturation_Resistance, Ohms"), 45.0),
    realCase("DefaultEarlyVoltage", text("     100.000000000000    ,Early voltage"), 100.0),
    realCase("DefaultIC0", text("     200.000000000000    ,IC0, picoamps"), 200.0),
    realCase("DefaultIBDelta", text("     10.0000000000000    ,IBDelta, microamps"), 10.0),
    integerCase("DefaultNIBase", text("                        6,NIBasee, number of v-i plots"), 6),
    realCase("DefaultVCEDelta", text("     1.00000000000000    ,V_CEDelta, Volts"), 1.0),
    realCase("DefaultVCEMax", text("     20.0000000000000    ,V_CEMax, Volts"), 20.0),

    // Decimal points, implied ones and exponents.
    realCase("TrailingPoint", text("350."), 350.0),
    realCase("NoPointScaledBy15Digits", text("350"), 3.5e-13),
    realCase("ExponentLetterE", text("3.5E2"), 350.0),
    realCase("ExponentLetterLowerE", text("3.5e2"), 350.0),
    realCase("ExponentLetterD", text("3.5D2"), 350.0),
    realCase("ExponentLetterLowerD", text("3.5d2"), 350.0),
    realCase("ExponentWithSignedDigits", text("3.5e+02"), 350.0),
    realCase("ExponentBySignAlone", text("3.5+2"), 350.0),
    realCase("PointBeforeExponent", text("1.e3"), 1000.0),
    realCase("ImpliedPointBeforeExponent", text("1e3"), 1e-12),
    realCase("ImpliedPointOnThousand", text("1000"), 1e-12),
    realCase("TrailingTextAfterSecondPoint", text("1.5.3"), 1.5),
    realCase("TrailingTextAfterExponent", text("1.0-2-3"), 0.01),
    realCase("QEndsTheNumber", text("1.5Q3"), 1.5),
    realCase("LowerQEndsTheNumber", text("1.5q3"), 1.5),
    realCase("NegativeFraction", text("  -0.25   "), -0.25),
    realCase("PlusSign", text("+7.5"), 7.5),

    // Blanks, empty fields and commas.
    realCase("BlankInsideIgnored", text("3 50.0"), 350.0),
    realCase("EmptyRecord", text(""), 0.0),
    realCase("AllBlanks", text("                         "), 0.0),
    realCase("ShortRecordOfBlanks", text("     "), 0.0),
    realCase("CommaAfterPoint", text("350.,beta"), 350.0),
    realCase("CommaWithoutPoint", text("350,beta"), 3.5e-13),
    realCase("CommaFirst", text(",beta"), 0.0),
    realCase("CommaAfterColumn25NotSeen", text("                   350.00,beta"), 350.0),
    realCase("ValueBeyondColumn25NotSeen", text("                         350."), 0.0),
    // Three tabs before 1.5 in the file: the field holds 24 blanks and the 1.
    realCase("TabsExpandedBeforeValue", text("                        1.5"), 1e-15),

    // Signs, text values and extremes.
    realBitsCase("LoneMinusIsNegativeZero", text("-"), NEGATIVE_ZERO_BITS),
    realBitsCase("MinusZeroIsNegativeZero", text("-0"), NEGATIVE_ZERO_BITS),
    realCase("Inf", text("Inf"), INF),
    realCase("MinusInf", text("-inf"), -INF),
    realCase("InfinityWord", text("  +INFINITY"), INF),
    realBitsCase("NaN", text("NaN"), NAN_BITS),
    realBitsCase("NonsenseIsNaN", text("nonsense"), NAN_BITS),
    realBitsCase("MinusNaN", text("-nan"), NAN_BITS | NEGATIVE_ZERO_BITS),
    realCase("Overflow", text("1.0e400"), INF),
    realCase("Underflow", text("1.0e-400"), 0.0),
    realBitsCase("Subnormal", text("1.e-320"), 0x00000000000007e8ull),

    // Long mantissas: cut to 19 or 20 digits, then to 53 bits, never rounded.
    realCase("TwoTo53Plus3TruncatedTo53Bits", text("9007199254740995."), 9007199254740994.0),
    realCase("ImpliedPointOnLongMantissa", text("-12345678901234567"), -12345678901234566.0 / 1e15),
    realCase("MantissaFullAt64Bits", text("18446744073709551615."), 18446744073709549568.0),
    realCase("MantissaDigitDroppedAt64Bits", text("18446744073709551616."), 1844674407370955008.0 * 10),
    realCase("IntegerDigitsPastMantissaDropped", text("123456789012345678901234."), 12345678901234567168.0 * 1e4),
    realCase("FractionDigitsPastMantissaIgnored", text("1234567890123456789012345"), 12345678901234567168.0 / 1e10),
    realCase("TrailingFractionZerosKeepNothing", text("1.23456789012345600000000"), 1.234567890123456),
    realCase("HeldZerosStopAtAFullMantissa", text("1.8446744073709551610001"), 18446744073709549568.0 / 1e19),

    // Exponents beyond 32 bits saturate instead of wrapping.
    realCase("HugeExponentOverflows", text("1.e4294967297"), INF),
    realCase("HugeNegativeExponentUnderflows", text("1.e-4294967297"), 0.0),
    realCase("HugeExponentNegativeValue", text("-1.e99999999999"), -INF),
    realCase("ZeroWithHugeExponentIsZero", text("0.e400"), 0.0),
    realBitsCase("MinusZeroWithHugeExponent", text("-0.e99999999999"), NEGATIVE_ZERO_BITS),

    // Characters a real field refuses.
    failingCase("Letters", text("abc"), FieldKind::Real, ILLEGAL_CHARACTER),
    failingCase("LetterAfterDigits", text("12x"), FieldKind::Real, ILLEGAL_CHARACTER),
    failingCase("Slash", text("1/2"), FieldKind::Real, ILLEGAL_CHARACTER),
    failingCase("Semicolon", text("1.5;"), FieldKind::Real, ILLEGAL_CHARACTER),
    failingCase("NulByte", text("1.5\0"), FieldKind::Real, ILLEGAL_CHARACTER),
    failingCase("TwoBytesPerCharacter", text("3\0005\0000\0.\0"), FieldKind::Real, ILLEGAL_CHARACTER),
    failingCase("BlankInsideSignedText", text("- inf"), FieldKind::Real, ILLEGAL_CHARACTER),

    // The integer field.
    integerCase("IntegerPlain", text("6"), 6),
    integerCase("IntegerPlus", text("+6"), 6),
    integerCase("IntegerBlanksAround", text("          6              "), 6),
    integerCase("IntegerMinus", text("-6"), -6),
    integerCase("IntegerEmpty", text(""), 0),
    integerCase("IntegerLoneMinus", text("-"), 0),
    integerCase("IntegerBlankInside", text("1 2"), 12),
    integerCase("IntegerCommaEnds", text("12,NIBase"), 12),
    integerCase("IntegerLargest", text("2147483647"), 2147483647),
    integerCase("IntegerSmallest", text("-2147483648"), -2147483647 - 1),
    integerCase("IntegerLeadingZeros", text("0000000000000000000000012"), 12),
    failingCase("IntegerWithPoint", text("6.0"), FieldKind::Integer, ILLEGAL_CHARACTER),
    failingCase("IntegerWithExponent", text("6e0"), FieldKind::Integer, ILLEGAL_CHARACTER),
    failingCase("IntegerWord", text("six"), FieldKind::Integer, ILLEGAL_CHARACTER),
    failingCase("IntegerSignAfterDigits", text("6-"), FieldKind::Integer, ILLEGAL_CHARACTER),
    failingCase("IntegerInf", text("inf"), FieldKind::Integer, ILLEGAL_CHARACTER),
    // Beyond 32 bits: refused, not wrapped (4294967302 would wrap to 6).
    failingCase("IntegerWrapsToSix", text("4294967302"), FieldKind::Integer, OUT_OF_RANGE),
    failingCase("IntegerOneAboveLargest", text("2147483648"), FieldKind::Integer, OUT_OF_RANGE),
    failingCase("IntegerOneBelowSmallest", text("-2147483649"), FieldKind::Integer, OUT_OF_RANGE),
    failingCase("IntegerCharacterBeatsRange", text("99999999999x"), FieldKind::Integer, ILLEGAL_CHARACTER),
};

}  // namespace recio::cases
