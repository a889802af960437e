// plot/svg_text.cpp: escaping, the subscript markup and the number forms.
#include "plot/svg_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plot/power_of_ten.h"

namespace plot {

namespace {

// Appends the UTF-8 sequence at text[i], or U+FFFD when there is none;
// returns the bytes taken.
std::size_t appendUtf8(std::string& out, std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  const std::size_t length = lead >= 0xf0 && lead <= 0xf4   ? 4
                             : lead >= 0xe0 && lead <= 0xef ? 3
                             : lead >= 0xc2 && lead <= 0xdf ? 2
                                                            : 0;  // a stray continuation or an invalid lead
  bool valid = length > 0 && i + length <= text.size();
  for (std::size_t k = 1; valid && k < length; ++k) valid = (byte(i + k) & 0xc0) == 0x80;
  if (valid) {
    // Overlong forms, surrogates and code points beyond U+10FFFF.
    const unsigned char second = byte(i + 1);
    if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) || (lead == 0xf0 && second < 0x90) ||
        (lead == 0xf4 && second > 0x8f)) {
      valid = false;
    }
    // U+FFFE and U+FFFF are not XML characters.
    if (lead == 0xef && second == 0xbf && (byte(i + 2) == 0xbe || byte(i + 2) == 0xbf)) valid = false;
  }
  if (!valid) {
    out += "\xef\xbf\xbd";
    return 1;
  }
  out.append(text.substr(i, length));
  return length;
}

// DejaVu Sans advance widths of ' ' to '~', in 2048ths of the font size.
constexpr unsigned short ASCII_WIDTHS[95] = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799,  690,  799,  1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186, 569,  1995, 1298, 1253,
    1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716};
constexpr double UNITS_PER_EM = 2048.0;
constexpr double WIDEST = 2100.0;  // U+FFFD; the widest letter is 2025

// The width of plain text (no subscript marks) in ems.
double plainWidth(std::string_view text) {
  double units = 0.0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7f) {
      units += ASCII_WIDTHS[byte - 0x20];
    } else if ((byte & 0xc0) != 0x80) {  // the lead byte of a sequence, or a byte that stands alone
      units += WIDEST;
    }
  }
  return units / UNITS_PER_EM;
}

std::string printed(const char* format, int precision, double value) {
  char text[400];  // %.*f of the largest double at a few decimals fits
  std::snprintf(text, sizeof text, format, precision, value);
  return text;
}

}  // namespace

std::string xmlText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      i += appendUtf8(out, text, i);
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // Control characters other than tab are not XML characters at all.
        if (byte < 0x20 && c != '\t') {
          out += "\xef\xbf\xbd";
        } else {
          out += c;
        }
    }
    ++i;
  }
  return out;
}

std::string richText(std::string_view label, double fontSize) {
  // A subscript at two thirds of the size, its baseline a quarter of the
  // size lower; the text after it goes back up by as much.
  const std::string size = formatSignificant(std::round(fontSize * 2.0 / 3.0 * 10.0) / 10.0, 6);
  const std::string drop = formatSignificant(std::round(fontSize * 2.5) / 10.0, 6);
  std::string out;
  bool lowered = false;
  while (!label.empty()) {
    const std::size_t mark = label.find("_{");
    const std::size_t close = mark == std::string_view::npos ? mark : label.find('}', mark);
    const std::string_view plain = label.substr(0, close == std::string_view::npos ? label.size() : mark);
    if (!plain.empty()) {
      if (lowered) {
        out += "<tspan dy=\"-" + drop + "\">" + xmlText(plain) + "</tspan>";
        lowered = false;
      } else {
        out += xmlText(plain);
      }
    }
    if (close == std::string_view::npos) break;
    const std::string_view lower = label.substr(mark + 2, close - mark - 2);
    out += "<tspan font-size=\"" + size + "\" dy=\"" + (lowered ? "0" : drop) + "\">" + xmlText(lower) + "</tspan>";
    lowered = true;
    label.remove_prefix(close + 1);
  }
  return out;
}

std::string textElement(std::string_view attributes, std::string_view label, double fontSize) {
  return "<text xml:space=\"preserve\" " + std::string(attributes) + " font-size=\"" +
         formatSignificant(fontSize, 6) + "\">" + richText(label, fontSize) + "</text>";
}

std::string plainText(std::string_view label) {
  std::string out;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label.substr(i, 2) == "_{") {
      const std::size_t close = label.find('}', i);
      if (close != std::string_view::npos) {
        out.append(label.substr(i + 2, close - i - 2));
        i = close;
        continue;
      }
    }
    out += label[i];
  }
  return out;
}

double textWidth(std::string_view label, double fontSize) {
  double ems = 0.0;
  for (;;) {
    const std::size_t mark = label.find("_{");
    const std::size_t close = mark == std::string_view::npos ? mark : label.find('}', mark);
    if (close == std::string_view::npos) break;
    ems += plainWidth(label.substr(0, mark)) + plainWidth(label.substr(mark + 2, close - mark - 2)) * 2.0 / 3.0;
    label.remove_prefix(close + 1);
  }
  return (ems + plainWidth(label)) * fontSize;
}

double fittingFontSize(std::string_view label, double fontSize, double width, double smallest) {
  const double wide = textWidth(label, fontSize);
  if (wide <= width) return fontSize;
  // A tenth of a unit at a time, so the size prints short.
  return std::max(smallest, std::floor(fontSize * width / wide * 10.0) / 10.0);
}

std::string cutToFit(std::string_view text, double fontSize, double width) {
  double wide = plainWidth(text) * fontSize;
  if (wide <= width) return std::string(text);
  const double room = width - plainWidth(ELLIPSIS) * fontSize;
  std::size_t start = 0;
  while (start < text.size() && wide > room) {
    std::size_t next = start + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xc0) == 0x80) ++next;
    wide -= plainWidth(text.substr(start, next - start)) * fontSize;
    start = next;
  }
  return std::string(ELLIPSIS) + std::string(text.substr(start));
}

std::string formatSignificant(double value, int significant) {
  if (value == 0.0) value = 0.0;  // never "-0"
  return printed("%.*g", significant, value);
}

std::string formatFixed(double value, int decimals) {
  std::string text = printed("%.*f", decimals, value);
  // A value that rounds to zero is shown without its sign.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::string formatWithPrefix(double value, std::string_view unit) {
  static constexpr std::string_view PREFIXES[] = {"p", "n", "\xc2\xb5", "m", "", "k", "M", "G"};
  constexpr int LOWEST = -12, HIGHEST = 9;
  int exponent = 0;
  if (std::isfinite(value) && value != 0.0) {
    exponent = static_cast<int>(std::floor(std::log10(std::fabs(value)) / 3.0)) * 3;
    // 999.96e-9 prints as 1000 at four digits: the next prefix then.
    if (std::fabs(value) / powerOfTen(exponent) >= 999.95) exponent += 3;
    exponent = exponent < LOWEST ? LOWEST : exponent > HIGHEST ? HIGHEST : exponent;
  }
  const double scaled = std::isfinite(value) ? value / powerOfTen(exponent) : value;
  std::string text = formatSignificant(scaled, 4);
  text += ' ';
  text += PREFIXES[(exponent - LOWEST) / 3];
  text += unit;
  return text;
}

}  // namespace plot
