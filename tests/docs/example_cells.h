// tests/docs/example_cells.h: what the cells of an example table say.
//
// A template cell holds the template in a code span: `(f6.2)`. A records
// cell holds one quoted string per record, in C's escapes ("a\"b"), or
// "error N" for a statement that returns code N. An items or values cell
// lists values: a number with a point, an exponent, a hexadecimal form, inf
// or nan is a 64-bit real; digits alone are a 32-bit integer; a quoted
// string is a character item. A values cell of a READ that fails says
// "error N reading a real" (or "an integer"), after the values read before,
// or "error N at the end" when the READ fails after its last variable.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace docs {

struct ExampleValue {
  enum class Kind { real, integer, text } kind = Kind::real;
  double real = 0;
  std::int32_t integer = 0;
  std::string text;

  friend bool operator==(const ExampleValue& a, const ExampleValue& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
      case Kind::real:
        // The same bits, as far as the document can say them: -0.0 is not
        // 0.0, and a NaN is a NaN of its sign.
        if (std::isnan(a.real) || std::isnan(b.real)) {
          return std::isnan(a.real) && std::isnan(b.real) && std::signbit(a.real) == std::signbit(b.real);
        }
        return a.real == b.real && std::signbit(a.real) == std::signbit(b.real);
      case Kind::integer: return a.integer == b.integer;
      case Kind::text: return a.text == b.text;
    }
    return false;
  }
};

// The text of the first code span of a cell, or the cell itself.
inline std::string codeSpan(const std::string& cell) {
  const std::size_t open = cell.find('`');
  if (open == std::string::npos) return cell;
  const std::size_t close = cell.find('`', open + 1);
  return cell.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// A quoted string starting at text[i] (the quote), its escapes undone; i
// ends past the closing quote.
inline std::string quoted(const std::string& text, std::size_t& i) {
  std::string out;
  for (++i; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      ++i;
      switch (text[i]) {
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        default: out += text[i];
      }
    } else {
      out += text[i];
    }
  }
  ++i;
  return out;
}

inline std::vector<std::string> quotedStrings(const std::string& cell) {
  std::vector<std::string> strings;
  for (std::size_t i = 0; i < cell.size();) {
    if (cell[i] == '"') {
      strings.push_back(quoted(cell, i));
    } else {
      ++i;
    }
  }
  return strings;
}

// "error N" in a cell: N.
inline std::optional<std::int32_t> errorCode(const std::string& cell) {
  const std::size_t at = cell.find("error ");
  if (at == std::string::npos) return std::nullopt;
  return static_cast<std::int32_t>(std::strtol(cell.c_str() + at + 6, nullptr, 10));
}

// The kind of variable "error N reading an integer" (or "a real") names;
// none for "error N at the end", a failure after the last variable.
inline std::optional<ExampleValue::Kind> failingTarget(const std::string& cell) {
  if (cell.find("at the end") != std::string::npos) return std::nullopt;
  return cell.find("reading an integer") != std::string::npos ? ExampleValue::Kind::integer
                                                              : ExampleValue::Kind::real;
}

inline bool isIntegerToken(const std::string& token) {
  std::size_t i = token[0] == '-' || token[0] == '+' ? 1 : 0;
  if (i == token.size()) return false;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return false;
  }
  return true;
}

// The values of an items or values cell, up to an "error" if it has one.
// False when a token is none of the forms above.
inline bool exampleValues(const std::string& cell, std::vector<ExampleValue>& values) {
  const std::string text = cell.substr(0, cell.find("error "));
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == ' ' || c == ',' || c == '`') {
      ++i;
    } else if (c == '"') {
      ExampleValue v;
      v.kind = ExampleValue::Kind::text;
      v.text = quoted(text, i);
      values.push_back(v);
    } else {
      const std::size_t end = text.find_first_of(" ,`", i);
      const std::string token = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i += token.size();
      ExampleValue v;
      if (isIntegerToken(token)) {
        v.kind = ExampleValue::Kind::integer;
        v.integer = static_cast<std::int32_t>(std::strtol(token.c_str(), nullptr, 10));
      } else {
        char* rest = nullptr;
        v.real = std::strtod(token.c_str(), &rest);
        if (rest == token.c_str() || *rest != '\0') return false;
      }
      values.push_back(v);
    }
  }
  return true;
}

}  // namespace docs
