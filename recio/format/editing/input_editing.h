// recio/format/editing/input_editing.h: numeric fields of an input record into values.
//
// A formatted read takes each field out of the current record with
// takeInputField and converts it with readRealField (G, F, E, D, EN, ES into a
// 64-bit real) or readIntegerField (I, or G into a 32-bit integer); a
// character variable takes its field with readCharacterField (A, or G). The
// values of a list-directed read are converted by the same rules (realFromText,
// integerFromText, characterFromText). The numeric field
// is copied into the statement's field buffer and edited there in place:
// blanks removed or turned into zeros, an implied decimal point and zeros
// inserted. Every rule here decides what a hand-edited value becomes, bit for
// bit, so the conversion is the layer's own and not the C library's.
//
// The caller runs these with round-to-nearest, 53-bit precision and all
// floating-point exceptions masked, as every statement does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "recio/units/record_buffer.h"

namespace recio::detail {

// Copies the field of width w at record.position into field (its length set,
// its position 0) and moves record.position past it. A comma in the field ends
// it early and is consumed. A record that ends inside the field gives a
// shorter field, unless padRecords is off: then READ_PAST_END_OF_RECORD.
// BUFFER_ALLOCATION_FAILED when field cannot grow. On error record.position
// stays where it was.
std::int32_t takeInputField(RecordBuffer& record, RecordBuffer& field, std::int32_t w, bool padRecords);

// Edits the taken field and stores its binary64 value into *item. d is the
// count of fraction digits a field without a decimal point is given (d of
// Gw.d), k the statement's scale factor, blankZero the statement's BZ mode.
// ILLEGAL_NUMERIC_CHARACTER or BUFFER_ALLOCATION_FAILED leave *item as it
// was. The edited text stays in field.
std::int32_t readRealField(RecordBuffer& field, std::int32_t d, std::int32_t k, bool blankZero, double* item);

// Edits the taken field and stores its value into *item: an optional sign,
// then digits only; empty or a lone sign gives 0. ILLEGAL_NUMERIC_CHARACTER
// for anything else and INTEGER_OUT_OF_RANGE for a value beyond 32 bits, both
// leaving *item as it was.
std::int32_t readIntegerField(RecordBuffer& field, bool blankZero, std::int32_t* item);

// A character field of an A (or G) descriptor into a character variable of
// `length` characters: the w columns at record.position (w 0 is the
// variable's length), commas and blanks included, where columns past the
// record's end read as blanks (READ_PAST_END_OF_RECORD instead when
// padRecords is off). A field at least as wide as the variable gives it its
// rightmost `length` columns; a narrower one fills it from the left, blanks
// after. record.position moves past the field.
std::int32_t readCharacterField(RecordBuffer& record, std::int32_t w, bool padRecords, char* variable,
                                std::size_t length);

// The conversions of the fields above once their blanks and implied point are
// settled, for text that has none to settle (a list-directed value). A real:
// the character check, then decimalToBinary with the adjustment. An integer:
// an optional sign and digits, within 32 bits. Both leave *item as it was on
// a failure.
std::int32_t realFromText(std::string_view text, std::int64_t adjustment, double* item);
std::int32_t integerFromText(std::string_view text, std::int32_t* item);

// Text assigned to a character variable of `length` characters: its first
// characters, blanks after them when it is shorter.
void characterFromText(std::string_view text, char* variable, std::size_t length);

// The value of an edited real field that passed the character check;
// adjustment is added to its decimal exponent. Never fails: whatever follows
// the number is ignored, overflow gives infinity and underflow zero.
double decimalToBinary(std::string_view text, std::int64_t adjustment);

}  // namespace recio::detail
