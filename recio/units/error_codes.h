// recio/units/error_codes.h: the codes of the layer's own failures.
//
// Operations of the layer return 0 or a code: 10000 to 10075 are the layer's
// catalogue codes (their texts are in recio/errors/catalogue.h) and the
// codes past its end up to LAYER_LAST the layer's too; every other code is a
// platform code (platform/platform.h). The numbers live here, in
// the lowest room of the layer, so that the unit code can return them without
// reaching up to the error report.
#pragma once

#include <cstdint>

namespace recio::detail {

inline constexpr std::int32_t CATALOGUE_FIRST = 10000;
inline constexpr std::int32_t CATALOGUE_LAST = 10075;

// The codes the layer raises, by name.
inline constexpr std::int32_t FILE_NOT_OPEN_FOR_READ = 10000;
inline constexpr std::int32_t FILE_NOT_OPEN_FOR_WRITE = 10001;
inline constexpr std::int32_t NO_SUCH_FILE = 10002;  // OPEN of a file that must be there
inline constexpr std::int32_t BUFFER_ALLOCATION_FAILED = 10004;
inline constexpr std::int32_t FORMAT_STRING_ERROR = 10006;
inline constexpr std::int32_t ILLEGAL_REPEAT_COUNT = 10007;
inline constexpr std::int32_t HOLLERITH_COUNT_EXCEEDS = 10008;
inline constexpr std::int32_t FORMAT_MISSING_OPEN_PAREN = 10009;
inline constexpr std::int32_t FORMAT_UNMATCHED_PARENS = 10010;
inline constexpr std::int32_t FORMAT_UNMATCHED_QUOTES = 10011;
inline constexpr std::int32_t NON_REPEATABLE_DESCRIPTOR = 10012;
inline constexpr std::int32_t READ_PAST_END_OF_FILE = 10013;
inline constexpr std::int32_t BAD_FILE_SPECIFICATION = 10014;
inline constexpr std::int32_t FORMAT_GROUP_OVERFLOW = 10015;
inline constexpr std::int32_t ILLEGAL_NUMERIC_CHARACTER = 10016;
inline constexpr std::int32_t TYPE_MISMATCH = 10022;
inline constexpr std::int32_t ILLEGAL_INTERNAL_FILE_USE = 10024;
inline constexpr std::int32_t ILLEGAL_UNIT = 10029;
inline constexpr std::int32_t OPEN_SPECIFICATIONS_MISMATCH = 10030;
inline constexpr std::int32_t STATUS_NEW_FOR_EXISTING_FILE = 10032;
inline constexpr std::int32_t COMMAND_NOT_ALLOWED_FOR_UNIT = 10033;
inline constexpr std::int32_t READ_PAST_END_OF_RECORD = 10038;
inline constexpr std::int32_t INTERNAL_ERROR = 10048;

// Codes past the catalogue's end, for refusals the catalogue has no text for.
// They are reported like catalogue codes.
inline constexpr std::int32_t INTEGER_OUT_OF_RANGE = 10076;  // an integer field beyond 32 bits
inline constexpr std::int32_t LAYER_LAST = 10076;

// A code of the layer's own, from the catalogue or past its end: both are
// reported under the layer's header with a text of the layer's.
constexpr bool isLayerCode(std::int32_t code) { return code >= CATALOGUE_FIRST && code <= LAYER_LAST; }

}  // namespace recio::detail
