// Test helper: a parsed template as one readable line, one word per element.
#pragma once

#include <string>

#include "app/parameter_file.h"
#include "app/usage_notes.h"
#include "recio/format/templates/template.h"

namespace recio::test {
using namespace recio::detail;

// Renders parsed templates as plain strings that can be compared as text. The overload for a whole
// format walks the elements in order, hands each to the one-element overload and joins the results
// with single blanks. That overload picks the spelling by kind and needs the format only to look
// up a literal's text.
inline std::string describe(const ParsedFormat& format, const EditDescriptor& d) {
  using K = DescriptorKind;
  auto n = [](std::int32_t v) { return std::to_string(v); };
  // A repeat of 1 is left out here, so 3 with w 5 and d 0 gives "3I5.0", but 1 gives "I5.0".
  std::string repeat = d.repeat > 1 ? n(d.repeat) : "";
  auto integerLike = [&](const char* letter) {
    return repeat + letter + (d.widthGiven ? n(d.w) + "." + n(d.d) : "");
  };
  auto realLike = [&](const char* letter, bool exponent) {
    if (!d.widthGiven) return repeat + letter;
    std::string s = repeat + letter + n(d.w) + "." + n(d.d);
    // With w 25, d 15 and e 2 this ends as "E25.15E2", or "E25.15D2" when exponentLetterD is set.
    if (exponent) s += std::string(d.exponentLetterD ? "D" : "E") + n(d.e);
    return s;
  };
  switch (d.kind) {
    case K::Integer: return integerLike("I");
    case K::Binary: return integerLike("B");
    case K::Octal: return integerLike("O");
    case K::Hexadecimal: return integerLike("Z");
    case K::Fixed: return realLike("F", false);
    case K::Exponent: return realLike("E", true);
    case K::ExponentD: return realLike("D", true);
    case K::Scientific: return realLike("ES", true);
    case K::Engineering: return realLike("EN", true);
    case K::General: return realLike("G", true);
    case K::ExponentQ: return realLike("Q", false);
    case K::Logical: return repeat + "L" + (d.widthGiven ? n(d.w) : "");
    case K::Character: return repeat + "A" + (d.widthGiven ? n(d.w) : "");
    case K::RemainingCharacters: return "Q";
    // Unlike data descriptors, a group shows its count even when it is 1, as "1(".
    case K::GroupOpen: return n(d.repeat) + "(" + (d.hollow ? "hollow" : "");
    case K::GroupClose: return ")";
    case K::TemplateEnd: return std::string("END>") + n(d.reversionPoint);
    // The text goes in as held: a quote inside is not doubled.
    case K::Literal: return std::string("'").append(format.literalText(d)) + "'";
    case K::Slash: return d.value > 1 ? n(d.value) + "/" : "/";
    case K::Colon: return ":";
    case K::SkipRight: return n(d.value) + "X";
    case K::TabTo: return std::string("T") + n(d.value);
    case K::TabLeft: return std::string("TL") + n(d.value);
    case K::TabRight: return std::string("TR") + n(d.value);
    case K::Scale: return n(d.value) + "P";
    case K::SignDefault: return "S";
    case K::SignPlus: return "SP";
    case K::SignSuppress: return "SS";
    case K::BlanksNull: return "BN";
    case K::BlanksZero: return "BZ";
    case K::NoTerminator: return "$";
  }
  // Reached only by a kind that has no case above.
  return "?";
}

inline std::string describe(const ParsedFormat& format) {
  std::string s;
  for (const EditDescriptor& d : format.elements()) {
    // No word is empty, so this skips the blank only before the first one.
    if (!s.empty()) s += ' ';
    s += describe(format, d);
  }
  return s;
}

// The program's two long templates, as the program holds them.
inline std::string parameterFileTemplate() { return std::string(bjt::parameterWriteTemplate()); }
// Without the qualifier the call would find this function itself and recurse.
inline std::string usageNotesTemplate() { return std::string(bjt::usageNotesTemplate()); }

}  // namespace recio::test
