// recio/format/kept_format.h: a constant template parsed once and kept by its caller.
//
// The program executes its templates over and over (a row template once per
// table row); each keeps its parsed form here and hands it to every
// statement. A template that does not parse is handed over as text alone, so
// the statement parses it and reports its error in the usual way.
#pragma once

#include <string_view>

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
    }
    return FormatDesignation::of(text_, parsedOk_ ? &parsed_ : nullptr);
  }

 private:
  std::string_view text_;
  ParsedFormat parsed_;
  bool tried_ = false;
  bool parsedOk_ = false;
};

}  // namespace recio
