// recio/format/template.h: format templates and their parsed form.
//
// A template is stored as label digits and a parenthesised list, for example
// "1000(f5.1,20(:\",\",f5.1))". parseTemplate turns the text once into a
// ParsedFormat: the descriptors in template order, then one template-end
// element that names where the walk goes on when items remain. A ParsedFormat
// never changes after the parse, so any number of statements may walk it;
// the walk's counters live in FormatWalk (walk.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace recio {

// A template as stored: label digits and the parenthesised list.
using FormatTemplate = std::string_view;

// The order of the kinds carries no meaning: every test of a kind's class
// goes through descriptorClass, whose switch names each kind once (a kind
// added without a class is a -Wswitch warning).
enum class DescriptorKind : std::uint8_t {
  Integer,       // Iw.m
  Binary,        // Bw.m
  Octal,         // Ow.m
  Hexadecimal,   // Zw.m
  Fixed,         // Fw.d
  Exponent,      // Ew.dEe, Ew.dDe
  ExponentD,     // Dw.dEe
  Scientific,    // ESw.dEe
  Engineering,   // ENw.dEe
  General,       // Gw.dEe, Gw.dDe
  ExponentQ,     // Qw.d
  Logical,       // Lw
  Character,     // Aw
  RemainingCharacters,  // a bare Q
  GroupOpen,
  GroupClose,
  TemplateEnd,
  Literal,       // 'text', "text", nHtext
  Slash,         // r/
  Colon,         // :
  SkipRight,     // nX
  TabTo,         // Tn
  TabLeft,       // TLn
  TabRight,      // TRn
  Scale,         // kP
  SignDefault,   // S
  SignPlus,      // SP
  SignSuppress,  // SS
  BlanksNull,    // BN
  BlanksZero,    // BZ
  NoTerminator,  // $ or backslash
};

enum class DescriptorClass : std::uint8_t {
  Data,                 // takes an item
  RemainingCharacters,  // a bare Q: counts as data for the walk, although it takes no item on output
  Structure,            // group open, group close, template end
  Control,              // acts on the record or the modes
};

constexpr DescriptorClass descriptorClass(DescriptorKind kind) {
  switch (kind) {
    case DescriptorKind::Integer:
    case DescriptorKind::Binary:
    case DescriptorKind::Octal:
    case DescriptorKind::Hexadecimal:
    case DescriptorKind::Fixed:
    case DescriptorKind::Exponent:
    case DescriptorKind::ExponentD:
    case DescriptorKind::Scientific:
    case DescriptorKind::Engineering:
    case DescriptorKind::General:
    case DescriptorKind::ExponentQ:
    case DescriptorKind::Logical:
    case DescriptorKind::Character: return DescriptorClass::Data;
    case DescriptorKind::RemainingCharacters: return DescriptorClass::RemainingCharacters;
    case DescriptorKind::GroupOpen:
    case DescriptorKind::GroupClose:
    case DescriptorKind::TemplateEnd: return DescriptorClass::Structure;
    case DescriptorKind::Literal:
    case DescriptorKind::Slash:
    case DescriptorKind::Colon:
    case DescriptorKind::SkipRight:
    case DescriptorKind::TabTo:
    case DescriptorKind::TabLeft:
    case DescriptorKind::TabRight:
    case DescriptorKind::Scale:
    case DescriptorKind::SignDefault:
    case DescriptorKind::SignPlus:
    case DescriptorKind::SignSuppress:
    case DescriptorKind::BlanksNull:
    case DescriptorKind::BlanksZero:
    case DescriptorKind::NoTerminator: return DescriptorClass::Control;
  }
  return DescriptorClass::Control;  // not reached: every kind is named above
}

constexpr bool isDataDescriptor(DescriptorKind kind) { return descriptorClass(kind) == DescriptorClass::Data; }
constexpr bool isControlDescriptor(DescriptorKind kind) { return descriptorClass(kind) == DescriptorClass::Control; }
constexpr bool isStructureElement(DescriptorKind kind) { return descriptorClass(kind) == DescriptorClass::Structure; }

// The walk's inline step takes every kind outside GroupOpen..TemplateEnd as
// a plain element: the three structure kinds must stay side by side.
static_assert(static_cast<int>(DescriptorKind::GroupClose) == static_cast<int>(DescriptorKind::GroupOpen) + 1 &&
                  static_cast<int>(DescriptorKind::TemplateEnd) == static_cast<int>(DescriptorKind::GroupOpen) + 2,
              "the structure kinds GroupOpen, GroupClose and TemplateEnd must be consecutive");

// The descriptors that edit a real: F, E, D, ES, EN, G and Q.
constexpr bool isRealDescriptor(DescriptorKind kind) {
  switch (kind) {
    case DescriptorKind::Fixed:
    case DescriptorKind::Exponent:
    case DescriptorKind::ExponentD:
    case DescriptorKind::Scientific:
    case DescriptorKind::Engineering:
    case DescriptorKind::General:
    case DescriptorKind::ExponentQ: return true;
    default: return false;
  }
}

// The descriptors that edit an integer's digits: I, B, O and Z.
constexpr bool isIntegerDescriptor(DescriptorKind kind) {
  return kind == DescriptorKind::Integer || kind == DescriptorKind::Binary || kind == DescriptorKind::Octal ||
         kind == DescriptorKind::Hexadecimal;
}

struct EditDescriptor {
  DescriptorKind kind = DescriptorKind::TemplateEnd;
  bool widthGiven = false;       // false also for E, G, ES, EN, Q written with width 0
  bool exponentLetterD = false;  // Ew.dDe, Gw.dDe (and D editing itself)
  bool hollow = false;           // group open: the group holds no descriptor at all
  std::int32_t repeat = 1;       // data descriptors and groups
  std::int32_t w = 0;            // width
  std::int32_t d = 0;            // digits after the point, or m (I, B, O, Z)
  std::int32_t e = 2;            // exponent digits
  std::int32_t value = 1;        // slash count, X count, T column, TL/TR count, scale k
  std::uint32_t textOffset = 0;  // literal: its characters inside the ParsedFormat
  std::uint32_t textLength = 0;
  std::int32_t reversionPoint = 0;  // template end: the element the walk reverts to
};

class ParsedFormat {
 public:
  std::size_t size() const { return elements_.size(); }
  const EditDescriptor& operator[](std::size_t index) const { return elements_[index]; }
  const std::vector<EditDescriptor>& elements() const { return elements_; }
  bool hasDataDescriptor() const { return hasDataDescriptor_; }
  // The characters of a literal of this template, doubled quotes reduced.
  std::string_view literalText(const EditDescriptor& literal) const {
    return std::string_view(texts_).substr(literal.textOffset, literal.textLength);
  }

 private:
  friend std::int32_t parseTemplate(FormatTemplate text, ParsedFormat& out);
  std::vector<EditDescriptor> elements_;
  std::string texts_;
  bool hasDataDescriptor_ = false;
};

// Numbers in a template (repeat counts, w, d, m, e, n, k) go up to this.
inline constexpr std::int32_t TEMPLATE_NUMBER_LIMIT = 32767;

// Parses the stored template text into `out` (left untouched on an error).
// Returns 0, a parse error from 10006 to 10012, or BUFFER_ALLOCATION_FAILED.
std::int32_t parseTemplate(FormatTemplate text, ParsedFormat& out);

}  // namespace recio
