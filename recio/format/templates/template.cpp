// recio/format/templates/template.cpp: the template parser.
#include "recio/format/templates/template.h"

#include <new>
#include <utility>

#include "recio/format/templates/decimal_digit.h"
#include "recio/units/error_codes.h"

namespace recio::detail {

namespace {

// Turns template text into a flat list of descriptors in one left-to-right pass without
// backtracking. The entry function at the end gives a parser empty containers, and the parser's
// main loop reads an optional count, then one leading character, and hands both down to the
// handler for that kind of element. Handlers share the read position and the stack of open groups,
// and they add to the result through one append step. The first nonzero code ends the parse and
// travels unchanged to the caller, whose own object is replaced only on success.
constexpr int END_OF_TEXT = -1;

// Serves one run only: the read position and the group stack are not reset, and the three output
// pointers are null until run sets them. It keeps a view of the text, so the text must outlive it.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  // Fills the parts of a ParsedFormat; returns 0 or a parse error.
  std::int32_t run(std::vector<EditDescriptor>& elements, std::string& texts, bool& hasData);

 private:
  // The group is remembered by its index, not by a pointer, because the element vector may
  // reallocate as the group's contents are appended.
  struct OpenGroup {
    std::size_t index;
    bool holdsDescriptor;
  };

  // Blanks and tabs outside literals carry no meaning, also inside numbers.
  void skipBlanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  // Moves the position onto the next character that is not a blank but does not consume it, so
  // callers may read s_[i_] directly after any result other than END_OF_TEXT. Letters come back in
  // upper case; going through unsigned char keeps other bytes from colliding with the negative end
  // marker.
  int peek() {
    skipBlanks();
    if (i_ >= s_.size()) return END_OF_TEXT;
    char c = s_[i_];
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : static_cast<unsigned char>(c);
  }

  // An unsigned number; a value past TEMPLATE_NUMBER_LIMIT is refused rather
  // than allowed to overflow.
  std::int32_t readNumber(bool& present, std::int32_t& value) {
    // A missing number is no error here: present stays false and value becomes 0. On a refusal
    // value is left as it was.
    present = false;
    std::int64_t v = 0;
    while (peek() != END_OF_TEXT && isDigit(s_[i_])) {
      present = true;
      v = v * 10 + (s_[i_] - '0');
      // Pinning at 32768 keeps the next step small however many digits follow, yet still marks the
      // number as too large. For 99999 the steps are 9, 99, 999, 9999, then 99999, pinned to 32768
      // and refused below.
      if (v > TEMPLATE_NUMBER_LIMIT) v = TEMPLATE_NUMBER_LIMIT + 1;
      ++i_;
    }
    if (v > TEMPLATE_NUMBER_LIMIT) return FORMAT_STRING_ERROR;
    value = static_cast<std::int32_t>(v);
    return 0;
  }
  std::int32_t readRequiredNumber(std::int32_t& value) {
    bool present = false;
    if (std::int32_t rc = readNumber(present, value)) return rc;
    return present ? 0 : FORMAT_STRING_ERROR;
  }

  // These handlers are entered with the position just past c. They return 0 or an error code;
  // closed is set only by the parenthesis that ends the template.
  std::int32_t element(int c, bool hasCount, std::int64_t count, bool& closed);
  std::int32_t structureElement(int c, bool hasCount, std::int64_t count, bool& closed);
  std::int32_t controlDescriptor(int c, bool hasCount, std::int64_t count);
  std::int32_t dataDescriptor(int c, bool hasCount, std::int64_t count);
  std::int32_t integerLike(DescriptorKind kind, std::int32_t repeat);
  std::int32_t realLike(DescriptorKind kind, std::int32_t repeat);
  std::int32_t quoted(char quote);
  std::int32_t hollerith(std::size_t n);
  void append(const EditDescriptor& d);

  std::string_view s_;
  std::size_t i_ = 0;
  std::vector<EditDescriptor>* elements_ = nullptr;
  std::string* texts_ = nullptr;
  bool* hasData_ = nullptr;
  std::vector<OpenGroup> open_;
  std::size_t lastTopGroup_ = 0;
  bool hasTopGroup_ = false;
};

void Parser::append(const EditDescriptor& d) {
  elements_->push_back(d);
  // Group parentheses do not count as content by themselves. A descriptor marks only the innermost
  // open group; the outer ones learn of it when that group closes.
  if (!isStructureElement(d.kind) && !open_.empty()) open_.back().holdsDescriptor = true;
  if (isDataDescriptor(d.kind) || d.kind == DescriptorKind::RemainingCharacters) *hasData_ = true;
}

std::int32_t Parser::integerLike(DescriptorKind kind, std::int32_t repeat) {
  EditDescriptor d;
  d.kind = kind;
  d.repeat = repeat;
  // Without ".m" the minimum digit count is 1, so I5 gives w = 5 and d = 1, while I5.3 gives d =
  // 3.
  d.d = 1;
  bool present = false;
  if (std::int32_t rc = readNumber(present, d.w)) return rc;
  d.widthGiven = present;
  if (present && peek() == '.') {
    ++i_;
    if (std::int32_t rc = readRequiredNumber(d.d)) return rc;
  }
  append(d);
  return 0;
}

std::int32_t Parser::realLike(DescriptorKind kind, std::int32_t repeat) {
  EditDescriptor d;
  d.kind = kind;
  d.repeat = repeat;
  bool present = false;
  if (std::int32_t rc = readNumber(present, d.w)) return rc;
  if (present) {
    // Once a width is given, the point and the digits after it are required: F8.2 parses, F8 is
    // refused, and a bare F is accepted with widthGiven false.
    if (peek() != '.') return FORMAT_STRING_ERROR;
    ++i_;
    if (std::int32_t rc = readRequiredNumber(d.d)) return rc;
    int next = peek();
    // F and Q take no exponent part, so in F5.1E10.2 the E is left for the main loop as the start
    // of the next descriptor. After E10.3 an E is always taken as the exponent part and must be
    // followed by digits, so a following E descriptor needs a comma before it.
    bool letterE = next == 'E' && kind != DescriptorKind::Fixed && kind != DescriptorKind::ExponentQ;
    bool letterD = next == 'D' && (kind == DescriptorKind::Exponent || kind == DescriptorKind::General);
    if (letterE || letterD) {
      ++i_;
      if (std::int32_t rc = readRequiredNumber(d.e)) return rc;
      d.exponentLetterD = letterD;
    }
    if (kind == DescriptorKind::ExponentD && d.w == 0) return FORMAT_STRING_ERROR;
    // F0.d is the minimal width; for the exponent forms a width of 0 is no width.
    d.widthGiven = d.w > 0 || kind == DescriptorKind::Fixed;
  }
  append(d);
  return 0;
}

std::int32_t Parser::quoted(char quote) {
  EditDescriptor d;
  d.kind = DescriptorKind::Literal;
  // Literals share one string and are found by offset and length, which stay valid when that
  // string grows or is moved; a pointer or view would not.
  d.textOffset = static_cast<std::uint32_t>(texts_->size());
  // A run of text up to the next quote at a time; a doubled quote stands for
  // one and the run goes on after it.
  for (;;) {
    const std::size_t end = s_.find(quote, i_);
    if (end == std::string_view::npos) return FORMAT_UNMATCHED_QUOTES;
    const bool doubled = end + 1 < s_.size() && s_[end + 1] == quote;
    // For a doubled quote the first of the pair is copied and both are skipped. With 'it''s' the
    // first run appends it' and the second appends s, giving a length of 4.
    texts_->append(s_.substr(i_, end + (doubled ? 1 : 0) - i_));
    i_ = end + (doubled ? 2 : 1);
    if (!doubled) break;
  }
  d.textLength = static_cast<std::uint32_t>(texts_->size() - d.textOffset);
  append(d);
  return 0;
}

// The n characters right after the H, blanks and tabs included.
std::int32_t Parser::hollerith(std::size_t n) {
  // The position never passes the end of the text, so the subtraction cannot wrap. Nothing may
  // peek between the H and this point, since that would drop leading blanks belonging to the text:
  // 5Hab cd yields "ab cd".
  if (s_.size() - i_ < n) return HOLLERITH_COUNT_EXCEEDS;
  EditDescriptor d;
  d.kind = DescriptorKind::Literal;
  d.textOffset = static_cast<std::uint32_t>(texts_->size());
  d.textLength = static_cast<std::uint32_t>(n);
  texts_->append(s_.substr(i_, n));
  i_ += n;
  append(d);
  return 0;
}

// Every element after its optional count: "(" and ")", control descriptors
// (BN and BZ among them), and data descriptors.
std::int32_t Parser::element(int c, bool hasCount, std::int64_t count, bool& closed) {
  switch (c) {
    case '(':
    case ')': return structureElement(c, hasCount, count, closed);
    case '\'':
    case '"':
    case 'H':
    case '/':
    case ':':
    case '$':
    case '\\':
    case 'X':
    case 'P':
    case 'T':
    case 'S': return controlDescriptor(c, hasCount, count);
    case 'B': {
      // BN and BZ are modes; B followed by anything else edits binary digits.
      const int next = peek();
      // The N or Z is only looked at, not consumed; controlDescriptor peeks at it again to tell
      // the two modes apart.
      if (next == 'N' || next == 'Z') return controlDescriptor(c, hasCount, count);
      return dataDescriptor(c, hasCount, count);
    }
    default: return dataDescriptor(c, hasCount, count);
  }
}

// "(" and ")": the groups, and the parenthesis that ends the template.
std::int32_t Parser::structureElement(int c, bool hasCount, std::int64_t count, bool& closed) {
  EditDescriptor d;
  if (c == '(') {
    d.kind = DescriptorKind::GroupOpen;
    d.repeat = hasCount ? static_cast<std::int32_t>(count) : 1;
    if (open_.empty()) {
      // Taken before the append, so it is the index the group-open element is about to get. Each
      // further group at the top level overwrites it, which leaves the last one as the reversion
      // point.
      lastTopGroup_ = elements_->size();
      hasTopGroup_ = true;
    }
    append(d);
    open_.push_back({elements_->size() - 1, false});
    return 0;
  }
  if (hasCount) return ILLEGAL_REPEAT_COUNT;
  // The template's own opening parenthesis is consumed by run and never put on the stack, so an
  // empty stack means this one ends the template.
  if (open_.empty()) {
    closed = true;
    return 0;
  }
  OpenGroup group = open_.back();
  open_.pop_back();
  (*elements_)[group.index].hollow = !group.holdsDescriptor;
  // Passes the mark outwards: in ((i4)) the inner close marks the outer group, so neither is
  // hollow, while in (()) the inner group is.
  if (group.holdsDescriptor && !open_.empty()) open_.back().holdsDescriptor = true;
  d.kind = DescriptorKind::GroupClose;
  append(d);
  return 0;
}

// The descriptors that act on the record or the modes. A count in front is
// the slash count, the X count, the scale factor or the H length; the others
// take none.
std::int32_t Parser::controlDescriptor(int c, bool hasCount, std::int64_t count) {
  const std::int32_t value = hasCount ? static_cast<std::int32_t>(count) : 1;
  EditDescriptor d;
  switch (c) {
    case '\'':
    case '"':
      if (hasCount) return NON_REPEATABLE_DESCRIPTOR;
      return quoted(static_cast<char>(c));
    case 'H':
      if (!hasCount) return FORMAT_STRING_ERROR;
      return hollerith(static_cast<std::size_t>(count));
    case '/':
    case 'X':
      d.kind = c == '/' ? DescriptorKind::Slash : DescriptorKind::SkipRight;
      d.value = value;
      break;
    case ':':
    case '$':
    case '\\':
      if (hasCount) return NON_REPEATABLE_DESCRIPTOR;
      d.kind = c == ':' ? DescriptorKind::Colon : DescriptorKind::NoTerminator;
      break;
    case 'P':
      // The one count that may be negative or zero.
      if (count > TEMPLATE_NUMBER_LIMIT || count < -TEMPLATE_NUMBER_LIMIT) return FORMAT_STRING_ERROR;
      d.kind = DescriptorKind::Scale;
      d.value = value;
      break;
    case 'T': {
      if (hasCount) return NON_REPEATABLE_DESCRIPTOR;
      const int next = peek();
      d.kind = DescriptorKind::TabTo;
      if (next == 'L' || next == 'R') {
        // Only the L or R of a tab is consumed here; for a plain T the position already stands at
        // the column number.
        ++i_;
        d.kind = next == 'L' ? DescriptorKind::TabLeft : DescriptorKind::TabRight;
      }
      if (std::int32_t rc = readRequiredNumber(d.value)) return rc;
      break;
    }
    case 'S': {
      if (hasCount) return NON_REPEATABLE_DESCRIPTOR;
      const int next = peek();
      if (next == 'P' || next == 'S') {
        ++i_;
        d.kind = next == 'P' ? DescriptorKind::SignPlus : DescriptorKind::SignSuppress;
      } else if (next == ')' || next == ',') {
        // The comma or parenthesis is left in place for the main loop. A plain S must be followed
        // by one of these two, so S/ is refused although commas are optional elsewhere.
        d.kind = DescriptorKind::SignDefault;
      } else {
        return FORMAT_STRING_ERROR;
      }
      break;
    }
    default: {  // BN, BZ
      if (hasCount) return ILLEGAL_REPEAT_COUNT;
      d.kind = peek() == 'N' ? DescriptorKind::BlanksNull : DescriptorKind::BlanksZero;
      ++i_;
      break;
    }
  }
  append(d);
  return 0;
}

// The descriptors that take an item, and the bare Q; a character that starts
// no descriptor at all ends here too.
std::int32_t Parser::dataDescriptor(int c, bool hasCount, std::int64_t count) {
  const std::int32_t repeat = hasCount ? static_cast<std::int32_t>(count) : 1;
  switch (c) {
    case 'I': return integerLike(DescriptorKind::Integer, repeat);
    case 'B': return integerLike(DescriptorKind::Binary, repeat);
    case 'O': return integerLike(DescriptorKind::Octal, repeat);
    case 'Z': return integerLike(DescriptorKind::Hexadecimal, repeat);
    case 'F': return realLike(DescriptorKind::Fixed, repeat);
    case 'D': return realLike(DescriptorKind::ExponentD, repeat);
    case 'G': return realLike(DescriptorKind::General, repeat);
    case 'E': {
      const int next = peek();
      if (next == 'S' || next == 'N') {
        ++i_;
        return realLike(next == 'S' ? DescriptorKind::Scientific : DescriptorKind::Engineering, repeat);
      }
      return realLike(DescriptorKind::Exponent, repeat);
    }
    case 'Q': {
      // Qw.d edits a real; Q alone counts the characters left in the record.
      const int next = peek();
      // The peek above has already skipped blanks, so s_[i_] is the character it returned. The
      // digit is left for realLike to read as the width.
      if (next != END_OF_TEXT && isDigit(s_[i_])) return realLike(DescriptorKind::ExponentQ, repeat);
      if (hasCount) return NON_REPEATABLE_DESCRIPTOR;
      EditDescriptor d;
      d.kind = DescriptorKind::RemainingCharacters;
      append(d);
      return 0;
    }
    case 'L':
    case 'A': {
      EditDescriptor d;
      d.kind = c == 'L' ? DescriptorKind::Logical : DescriptorKind::Character;
      d.repeat = repeat;
      bool present = false;
      if (std::int32_t rc = readNumber(present, d.w)) return rc;
      // L0 is refused, whereas A0 passes with widthGiven true and w = 0.
      if (c == 'L' && present && d.w < 1) return FORMAT_STRING_ERROR;
      d.widthGiven = present;
      append(d);
      return 0;
    }
    default: return FORMAT_STRING_ERROR;
  }
}

std::int32_t Parser::run(std::vector<EditDescriptor>& elements, std::string& texts, bool& hasData) {
  elements_ = &elements;
  texts_ = &texts;
  hasData_ = &hasData;

  // The label digits at the very start take no part in the layout.
  while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
  if (peek() != '(') return FORMAT_MISSING_OPEN_PAREN;
  ++i_;

  for (bool closed = false; !closed;) {
    int c = peek();
    bool hasCount = false;
    std::int64_t count = 0;
    // A sign is accepted before any element at this point; a negative or zero count is then
    // refused for everything but P. So -3P gives scale -3, and -3X ends in ILLEGAL_REPEAT_COUNT.
    if (c == '+' || c == '-' || (c != END_OF_TEXT && isDigit(s_[i_]))) {
      bool negative = c == '-';
      if (c == '+' || c == '-') ++i_;
      while (peek() != END_OF_TEXT && isDigit(s_[i_])) {
        hasCount = true;
        count = count * 10 + (s_[i_] - '0');
        if (count > TEMPLATE_NUMBER_LIMIT) count = TEMPLATE_NUMBER_LIMIT + 1;
        ++i_;
      }
      if (!hasCount) return FORMAT_STRING_ERROR;
      if (negative) count = -count;
      c = peek();
    }
    // P is let through because its range check in controlDescriptor also admits zero and
    // negatives. For the others this guarantees 1 to 32767, so the later casts to 32 bits and to
    // size_t lose nothing.
    if (hasCount && c != 'P' && (count < 1 || count > TEMPLATE_NUMBER_LIMIT)) return ILLEGAL_REPEAT_COUNT;
    if (c == END_OF_TEXT) return FORMAT_UNMATCHED_PARENS;
    ++i_;
    if (std::int32_t rc = element(c, hasCount, count, closed)) return rc;
    if (!closed) {
      skipBlanks();
      // Takes at most one comma and requires none: f5.1/f5.1 parses, and so does a comma before
      // the closing parenthesis. A second comma in a row reaches the loop as an element and is
      // refused.
      if (i_ < s_.size() && s_[i_] == ',') ++i_;
    }
  }

  EditDescriptor end;
  end.kind = DescriptorKind::TemplateEnd;
  // For (f5.1,20(:",",f5.1)) the elements are F at 0, group open at 1, colon 2, literal 3, F 4,
  // group close 5, and this end at 6 with reversion point 1. Without an inner group the walk
  // reverts to element 0.
  end.reversionPoint = hasTopGroup_ ? static_cast<std::int32_t>(lastTopGroup_) : 0;
  elements.push_back(end);
  return 0;
}

}  // namespace

// Parses into a local object and moves it out only after success, which is what keeps `out`
// untouched on a parse error or when memory runs out midway. As the friend of ParsedFormat, this
// function hands the private parts to the parser, which has no access of its own.
std::int32_t parseTemplate(FormatTemplate text, ParsedFormat& out) {
  try {
    ParsedFormat parsed;
    Parser parser(text);
    if (std::int32_t rc = parser.run(parsed.elements_, parsed.texts_, parsed.hasDataDescriptor_)) {
      return rc;
    }
    parsed.elements_.shrink_to_fit();
    out = std::move(parsed);
    return 0;
  } catch (const std::bad_alloc&) {
    return BUFFER_ALLOCATION_FAILED;
  }
}

}  // namespace recio::detail
