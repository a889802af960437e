// recio/format/templates/template.h: format templates and their parsed form.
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

namespace recio::detail {

// A template as stored: label digits and the parenthesised list.
using FormatTemplate = std::string_view;

// The order is load-bearing: the class tests below, and the walk's inline
// step, compare kinds by range. descriptorClassByName says the class of
// every kind by its name, and a static_assert holds the ranges to it, so
// neither a reordering that breaks a range nor a kind added without a class
// compiles.
enum class DescriptorKind : std::uint8_t {
  // data descriptors: they take an item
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
  // counts as data for the walk, although it takes no item on output
  RemainingCharacters,  // a bare Q
  // structure
  GroupOpen,
  GroupClose,
  TemplateEnd,
  // control descriptors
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

constexpr bool isDataDescriptor(DescriptorKind kind) { return kind <= DescriptorKind::Character; }
constexpr bool isControlDescriptor(DescriptorKind kind) { return kind >= DescriptorKind::Literal; }
constexpr bool isStructureElement(DescriptorKind kind) {
  return kind >= DescriptorKind::GroupOpen && kind <= DescriptorKind::TemplateEnd;
}
// The descriptors that edit an integer's digits: I, B, O and Z.
constexpr bool isIntegerDescriptor(DescriptorKind kind) { return kind <= DescriptorKind::Hexadecimal; }
// The descriptors that edit a real: F, E, D, ES, EN, G and Q.
constexpr bool isRealDescriptor(DescriptorKind kind) {
  return kind >= DescriptorKind::Fixed && kind <= DescriptorKind::ExponentQ;
}

namespace descriptor_order {

enum class Class : std::uint8_t { Integer, Real, OtherData, RemainingCharacters, Structure, Control, NoKind };

// A kind left out of this switch is an error, not a warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
constexpr Class descriptorClassByName(DescriptorKind kind) {
  switch (kind) {
    case DescriptorKind::Integer:
    case DescriptorKind::Binary:
    case DescriptorKind::Octal:
    case DescriptorKind::Hexadecimal: return Class::Integer;
    case DescriptorKind::Fixed:
    case DescriptorKind::Exponent:
    case DescriptorKind::ExponentD:
    case DescriptorKind::Scientific:
    case DescriptorKind::Engineering:
    case DescriptorKind::General:
    case DescriptorKind::ExponentQ: return Class::Real;
    case DescriptorKind::Logical:
    case DescriptorKind::Character: return Class::OtherData;
    case DescriptorKind::RemainingCharacters: return Class::RemainingCharacters;
    case DescriptorKind::GroupOpen:
    case DescriptorKind::GroupClose:
    case DescriptorKind::TemplateEnd: return Class::Structure;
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
    case DescriptorKind::NoTerminator: return Class::Control;
  }
  return Class::NoKind;  // a value of the underlying type that names no kind
}
#pragma GCC diagnostic pop

// Every value that names a kind is in exactly the range of its class.
constexpr bool rangesMatchClasses() {
  for (int v = 0; v < 256; ++v) {
    const DescriptorKind kind = static_cast<DescriptorKind>(v);
    const Class c = descriptorClassByName(kind);
    if (c == Class::NoKind) continue;
    const bool data = c == Class::Integer || c == Class::Real || c == Class::OtherData;
    if (isDataDescriptor(kind) != data) return false;
    if (isIntegerDescriptor(kind) != (c == Class::Integer)) return false;
    if (isRealDescriptor(kind) != (c == Class::Real)) return false;
    if (isControlDescriptor(kind) != (c == Class::Control)) return false;
    if (isStructureElement(kind) != (c == Class::Structure)) return false;
  }
  return true;
}

static_assert(rangesMatchClasses(),
              "DescriptorKind: the data kinds come first (I, B, O, Z, then the reals from F to Q, then L "
              "and A), the structure kinds GroupOpen..TemplateEnd stand together, and the control kinds "
              "follow from Literal on");

}  // namespace descriptor_order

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
// Returns 0, a parse error (FORMAT_STRING_ERROR to NON_REPEATABLE_DESCRIPTOR,
// recio/units/error_codes.h), or BUFFER_ALLOCATION_FAILED.
std::int32_t parseTemplate(FormatTemplate text, ParsedFormat& out);

}  // namespace recio::detail
