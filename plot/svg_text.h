// plot/svg_text.h: text in the picture: XML escaping, subscripts and numbers.
//
// The picture is UTF-8. Text from outside (file names) goes through xmlText
// alone, so that whatever its bytes the document stays well-formed; the
// program's own labels may mark subscripts ("I_{C} (mA)"), which become
// tspans shifted below the baseline and back, the one form every SVG
// engine and office program draws alike. Numbers are written by the C
// library's printf, so a label reads the same whatever the locale's
// decimal sign (the process never sets a locale).
#pragma once

#include <string>
#include <string_view>

namespace plot {

// Text made safe for XML character data and attribute values; bytes that
// are no UTF-8 and characters XML does not allow become U+FFFD.
std::string xmlText(std::string_view text);

// The program's own label text in the picture's markup: each "_{...}"
// becomes a subscript at the given font size, and the text after it
// returns to the baseline. Everything else is escaped as by xmlText.
std::string richText(std::string_view label, double fontSize);

// A text element of the label at the font size, with the other attributes
// given. Its blanks are kept as they are: without that some engines drop
// the blank that begins the text after a subscript.
std::string textElement(std::string_view attributes, std::string_view label, double fontSize);

// The label with its subscripts as plain text ("I_{C}" -> "IC"), for a
// hover title, which cannot hold markup.
std::string plainText(std::string_view label);

// printf's %.*g: at most `significant` digits, no trailing zeros.
std::string formatSignificant(double value, int significant);
// printf's %.*f.
std::string formatFixed(double value, int decimals);
// A value with an SI prefix before its unit, four significant digits at
// most: 2e-7 and "A" give "200 nA", 2200 and "\u03a9" give "2.2 k\u03a9".
std::string formatWithPrefix(double value, std::string_view unit);

// About how wide a label is drawn at the font size, in picture units: the
// advance widths of DejaVu Sans, the picture's first font and the widest of
// those it names, with subscripts at their smaller size. A character outside
// ASCII counts as wide as the widest letter, so the estimate errs wide.
double textWidth(std::string_view label, double fontSize);

// The font size at which the label fits `width`: `fontSize` when it fits
// there, else smaller, but never below `smallest`.
double fittingFontSize(std::string_view label, double fontSize, double width, double smallest);

// Text as it is (no subscript marks, a file name) cut at its start, code
// point by code point, with "\u2026" before it, until it fits `width` at
// the font size; whole when it fits. Of a file name the end tells most.
std::string cutToFit(std::string_view text, double fontSize, double width);

inline constexpr std::string_view MICRO = "\xc2\xb5";  // U+00B5 MICRO SIGN
inline constexpr std::string_view OHM = "\xce\xa9";    // U+03A9 GREEK CAPITAL LETTER OMEGA
inline constexpr std::string_view BETA = "\xce\xb2";   // U+03B2 GREEK SMALL LETTER BETA
inline constexpr std::string_view ELLIPSIS = "\xe2\x80\xa6";  // U+2026 HORIZONTAL ELLIPSIS

}  // namespace plot
