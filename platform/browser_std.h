// platform/browser_std.h: the C++20 pieces the WebAssembly build's standard library lacks, made from what it has.
//
// Emscripten's libc++ (version 13 in the packaged Emscripten) has no
// std::bit_cast and no floating-point std::to_chars and std::from_chars. The
// toolchain file of that build puts this header in front of every source
// (cmake/emscripten.cmake), so the code goes on naming the standard
// functions; each piece stands only while the library lacks it, and goes
// once the library has it.
//
// The conversions are the C library's, which is correctly rounded in both
// directions: from_chars takes exactly the text std::from_chars takes in
// chars_format::general (no blanks, no "+", no hexadecimal, "inf",
// "infinity" and "nan(...)" in any case) and answers result_out_of_range as
// the native builds' library does, for a value too large and for a nonzero
// one that becomes zero, leaving the value alone. Only the forms the project
// uses are offered.
#pragma once

#include <version>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#if !defined(__cpp_lib_to_chars)
namespace platform::browser_std {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether [at, last) begins with `word`, in any case.
inline bool startsWith(const char* at, const char* last, const char* word) {
  for (; *word != '\0'; ++at, ++word) {
    if (at == last || lower(*at) != *word) return false;
  }
  return true;
}

}  // namespace platform::browser_std

namespace std {

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
  if (format != chars_format::scientific) return {last, errc::not_supported};
  char text[400];
  const int length = std::snprintf(text, sizeof text, "%.*e", precision, value);
  if (length < 0 || length >= static_cast<int>(sizeof text) || length > last - first) {
    return {last, errc::value_too_large};
  }
  for (int i = 0; i < length; ++i) first[i] = text[i];
  return {first + length, errc{}};
}

inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  using namespace platform::browser_std;
  const char* at = first;
  const bool negative = at != last && *at == '-';
  if (negative) ++at;
  if (startsWith(at, last, "inf")) {
    at += startsWith(at, last, "infinity") ? 8 : 3;
    value = negative ? -HUGE_VAL : HUGE_VAL;
    return {at, errc{}};
  }
  if (startsWith(at, last, "nan")) {
    at += 3;
    if (at != last && *at == '(') {
      const char* close = at + 1;
      while (close != last && (isDigit(*close) || (lower(*close) >= 'a' && lower(*close) <= 'z') || *close == '_')) {
        ++close;
      }
      if (close != last && *close == ')') at = close + 1;
    }
    value = std::copysign(NAN, negative ? -1.0 : 1.0);
    return {at, errc{}};
  }
  bool nonzero = false;
  bool anyDigit = false;
  for (; at != last && isDigit(*at); ++at) {
    anyDigit = true;
    nonzero = nonzero || *at != '0';
  }
  if (at != last && *at == '.') {
    ++at;
    for (; at != last && isDigit(*at); ++at) {
      anyDigit = true;
      nonzero = nonzero || *at != '0';
    }
  }
  if (!anyDigit) return {first, errc::invalid_argument};
  if (at != last && lower(*at) == 'e') {
    const char* exponent = at + 1;
    if (exponent != last && (*exponent == '+' || *exponent == '-')) ++exponent;
    if (exponent != last && isDigit(*exponent)) {
      while (exponent != last && isDigit(*exponent)) ++exponent;
      at = exponent;
    }
  }
  const std::string text(first, at);
  const double converted = std::strtod(text.c_str(), nullptr);
  if (std::isinf(converted) || (converted == 0 && nonzero)) return {at, errc::result_out_of_range};
  value = converted;
  return {at, errc{}};
}

}  // namespace std
#endif
