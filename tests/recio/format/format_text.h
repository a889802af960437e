// Test helper: a parsed template as one readable line, one word per element.
#pragma once

#include <string>

#include "recio/format/templates/template.h"

namespace recio::test {
using namespace recio::detail;

inline std::string describe(const ParsedFormat& format, const EditDescriptor& d) {
  using K = DescriptorKind;
  auto n = [](std::int32_t v) { return std::to_string(v); };
  std::string repeat = d.repeat > 1 ? n(d.repeat) : "";
  auto integerLike = [&](const char* letter) {
    return repeat + letter + (d.widthGiven ? n(d.w) + "." + n(d.d) : "");
  };
  auto realLike = [&](const char* letter, bool exponent) {
    if (!d.widthGiven) return repeat + letter;
    std::string s = repeat + letter + n(d.w) + "." + n(d.d);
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
    case K::GroupOpen: return n(d.repeat) + "(" + (d.hollow ? "hollow" : "");
    case K::GroupClose: return ")";
    case K::TemplateEnd: return std::string("END>") + n(d.reversionPoint);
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
  return "?";
}

inline std::string describe(const ParsedFormat& format) {
  std::string s;
  for (const EditDescriptor& d : format.elements()) {
    if (!s.empty()) s += ' ';
    s += describe(format, d);
  }
  return s;
}

// The program's two long templates, put together from their pieces with the
// runs of tabs and blanks the stored strings hold between them.
inline std::string parameterFileTemplate() {
  const char* pieces[] = {
      "1000(\"Data file for BJT model and v-i courve plotter\"/",
      "g25.15,\",beta\"/",
      "g25.15,\",Saturation_Resistance, Ohms; typically 100 Ohms or less\"/",
      "g25.15,\",Early voltage, typically 50 Volts to 100 Volts\"/",
      "g25.15,\",IC0, picoamps; collector leakage current\"/",
      "g25.15,\",IBDelta, microamps; difference in base currents for v-i plots\"/",
      "I25,\",NIBasee, number of v-i plots; IBase = i*IBDelta+VTransistion, i=0,NIBase\"/",
      "g25.15,\",V_CEDelta, Volts; plot granularity in constant current region\"/",
      "g25.15,\",V_CEMax, Volts; maximum drain voltage for v-i plots\"/)",
  };
  std::string s;
  for (int i = 0; i < 9; ++i) {
    if (i > 0) s += i == 5 ? "\t\t\t  " : "\t  ";
    s += pieces[i];
  }
  return s;
}

inline const char* USAGE_NOTICE = "Copyright 2024 the holder of the rights in this program.";

inline std::string usageNotesTemplate() {
  const std::string pieces[] = {
      std::string("\"") + USAGE_NOTICE + "\"/",
      "\"There are no warranties on this program, express or implied.\"//",
      "\"To use, edit the file \",a//",
      "\"If the program is called and \",a,\" is not present, it generates a new\"/",
      "\"one with default parameters.\"//",
      "\"The first four parameters determine the transistor characteristics.\"/",
      "\"The next two parameters determine the range of base currents used.\"/",
      "\"The last two parameters determine the maximum collector voltage plotted\"/",
      "\"and the granularity of the data in the constant current region.  The\"/",
      "\"program automatically adjusts the granularity for the saturation region.\"//",
      "\"If the Early voltage is not given but the output admittance is provided\"/",
      "\"collector current, the Early voltage is the collector current divided\"/",
      "\"by the output admittance.\"//",
      "\"To plot the v-i curves, load the output file \" a \".csv\"/",
      "\"into a spreadsheet program.  Click on the Chart Wizard, select chart\"/",
      "\"type \"\"XY (scatter)\"\", of type \"\"data points connected by lines\"\"\"/",
      "\"without markers.\"\"\"/",
  };
  std::string s = "3000(";
  for (int i = 0; i < 17; ++i) {
    if (i > 0) s += "\t\t  ";
    s += pieces[i];
  }
  return s + ")";
}

}  // namespace recio::test
