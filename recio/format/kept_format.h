// recio/format/kept_format.h: a constant template parsed once and kept by its caller.
//
// The program executes its templates over and over (a row template once per
// table row); each keeps its parsed form here, with its first pass compiled
// (format_program.h), and hands both to every statement. A template that does
// not parse is handed over as text alone, so the statement parses it and
// reports its error in the usual way.
#pragma once

#include <string_view>

#include "recio/format/format_program.h"
#include "recio/format/statement.h"
#include "recio/format/template.h"

namespace recio {

class KeptFormat {
 public:
  explicit KeptFormat(std::string_view text) : text_(text) {}

  FormatDesignation designation() {
    if (!tried_) {
      tried_ = true;
      parsedOk_ = parseTemplate(text_, parsed_) == 0;
      if (parsedOk_) program_ = compileProgram(parsed_);
    }
    if (!parsedOk_) return FormatDesignation::of(text_);
    return FormatDesignation::of(text_, &parsed_, program_.compiled() ? &program_ : nullptr);
  }

 private:
  std::string_view text_;
  ParsedFormat parsed_;
  FormatProgram program_;
  bool tried_ = false;
  bool parsedOk_ = false;
};

}  // namespace recio
