// fuzz/real_editing_fuzzer.cpp: a binary64 with a real descriptor through the output editors.
//
// The input is the value's eight bytes, then the descriptor: its letter, w,
// d and e, the scale factor and the SP and -noleadzero modes. The
// descriptor is written as template text and parsed, so it is one the layer
// can meet. The field must have exactly its width, and editReal (with its
// direct road for F) must give the very text of the slow road through the
// digit string.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "recio/format/editing/output_editing.h"
#include "recio/format/templates/template.h"

namespace {

const char* const LETTERS[] = {"F", "E", "D", "ES", "EN", "G", "Q"};
constexpr std::size_t LETTER_COUNT = sizeof LETTERS / sizeof LETTERS[0];

// The descriptor as a template: "(F12.4)", "(E0.5E3)", "(G)", ...
std::string templateText(const char* letter, int w, int d, int e, int form) {
  char text[64];
  const bool exponentLetter = letter[0] != 'F' && letter[0] != 'Q' && letter[0] != 'D';
  switch (form) {
    case 0: std::snprintf(text, sizeof text, "(%s)", letter); break;
    case 1: std::snprintf(text, sizeof text, "(%s%d.%d)", letter, w, d); break;
    default:
      if (exponentLetter) {
        std::snprintf(text, sizeof text, "(%s%d.%d%s%d)", letter, w, d, form == 3 && letter[0] != 'E' ? "D" : "E", e);
      } else {
        std::snprintf(text, sizeof text, "(%s%d.%d)", letter, w, d);
      }
      break;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 14) return 0;
  double value;
  std::memcpy(&value, data, sizeof value);
  const char* letter = LETTERS[data[8] % LETTER_COUNT];
  const int w = data[9] % 64;
  const int d = data[10] % 40;
  const int e = data[11] % 6;
  const int form = data[12] % 4;
  recio::detail::EditingState state;
  state.scaleFactor = static_cast<std::int8_t>(data[13]) % 12;
  state.plusSign = (data[12] & 0x10) != 0;
  state.noLeadZero = (data[12] & 0x20) != 0;

  recio::detail::ParsedFormat parsed;
  if (recio::detail::parseTemplate(templateText(letter, w, d, e, form), parsed) != 0) return 0;
  const recio::detail::EditDescriptor& descriptor = parsed[0];
  if (!recio::detail::isRealDescriptor(descriptor.kind)) return 0;

  static recio::detail::RecordBuffer direct, slow;
  direct.clear();
  slow.clear();
  const std::int32_t directRc = recio::detail::editReal(descriptor, value, state, direct);
  const std::int32_t slowRc = recio::detail::editRealFromDigitString(descriptor, value, state, slow);
  FUZZ_CHECK(directRc == slowRc, "codes %d and %d", directRc, slowRc);
  if (directRc != 0) return 0;

  const std::string directText(direct.data.get(), direct.length);
  const std::string slowText(slow.data.get(), slow.length);
  FUZZ_CHECK(directText == slowText, "%a under %s: \"%s\" where the digit string gives \"%s\"", value,
             templateText(letter, w, d, e, form).c_str(), directText.c_str(), slowText.c_str());
  const recio::detail::EditDescriptor sized = recio::detail::withDefaultWidth(descriptor, recio::detail::ValueKind::Real, 8);
  if (sized.w > 0) {
    FUZZ_CHECK(direct.length == static_cast<std::size_t>(sized.w), "%a under %s: %zu characters for width %d", value,
               templateText(letter, w, d, e, form).c_str(), direct.length, sized.w);
  }
  return 0;
}
