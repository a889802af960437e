// app/value_text.h: values in the program's messages: numbers as the record layer edits them, outside text.
//
// A refusal names the values it refused, and bjt_vi --check the values it
// read, in the layer's own list-directed form: the digits a user sees are the
// digits the layer makes of the number, not the C library's.
#pragma once

#include <string>
#include <string_view>

namespace bjt {

// The list-directed form without its blanks: 350.000000000000,
// 2.000000000000000E-007, INF, NaN. A subnormal, which that form writes as
// zero, is written in the same E form from its exact digits.
std::string valueText(double value);

// The same without the zeros that end its fraction (but one before an
// exponent), and without a point that ends it: 350, 0.945009, 2.0E-007.
std::string shortValueText(double value);

// A count, a size or a limit as the digits of the whole number nearest to
// it, without a point or an exponent: 29, 1095, 4294967296.
std::string wholeNumberText(double value);

}  // namespace bjt
