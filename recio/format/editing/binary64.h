// recio/format/editing/binary64.h: the fields of a binary64 value.
//
// Output and input conversion read and build values by their bits, not
// through the C library's classification, so that a NaN keeps its sign and a
// subnormal value is told from zero exactly as stored.
#pragma once

#include <bit>
#include <cstdint>

namespace recio::detail {

inline constexpr std::uint64_t SIGN_BIT = 0x8000000000000000ULL;
inline constexpr std::uint64_t FRACTION_BITS = 0x000fffffffffffffULL;
inline constexpr std::int32_t EXPONENT_ALL_ONES = 0x7ff;  // infinity and NaN

// 0 for zero and subnormal values, EXPONENT_ALL_ONES for infinity and NaN.
inline std::int32_t biasedExponent(std::uint64_t bits) { return static_cast<std::int32_t>((bits >> 52) & 0x7ff); }

inline bool isInfOrNaN(double x) { return biasedExponent(std::bit_cast<std::uint64_t>(x)) == EXPONENT_ALL_ONES; }

// For a value that isInfOrNaN: a NaN has fraction bits, an infinity none.
inline bool isNaNBits(std::uint64_t bits) { return (bits & FRACTION_BITS) != 0; }

}  // namespace recio::detail
