// tests/support/param_name.h: readable names for the cases of parameterised tests.
//
// A case name must be letters, digits and underscores. paramName keeps the
// words of a text, joins them with "_" and spells out the control characters
// (CR, LF, TAB) that the cases are about; hyphens and quotes are dropped.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace testnames {

inline std::string paramName(std::string_view text) {
  std::string name;
  auto separate = [&name] {
    if (!name.empty() && name.back() != '_') name += '_';
  };
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte)) {
      name += c;
    } else if (c == '\r' || c == '\n' || c == '\t') {
      separate();
      name += c == '\r' ? "CR" : c == '\n' ? "LF" : "TAB";
      name += '_';
    } else if (c != '-' && c != '"' && c != '\'') {
      separate();
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "Empty" : name;
}

}  // namespace testnames
