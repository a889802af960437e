// recio/format/statements/kept_format.h: a constant template parsed once and kept by its caller.
//
// A program executes its templates over and over (a row template once per
// table row); each keeps its parsed form here, with its first pass compiled,
// and hands both to every statement through its designation. A template
// that does not parse is handed over as text alone, so that the statement
// parses it and reports its error in the usual way.
#pragma once

#include <memory>
#include <string_view>

#include "recio/format/statements/statement.h"

namespace recio {

class KeptFormat {
 public:
  // Parses and compiles `text` (label digits and the parenthesised list),
  // which must outlive the object.
  explicit KeptFormat(std::string_view text);
  ~KeptFormat();
  KeptFormat(const KeptFormat&) = delete;
  KeptFormat& operator=(const KeptFormat&) = delete;

  // The template for a statement.
  FormatDesignation designation() const { return designation_; }

 private:
  struct Kept;
  std::unique_ptr<Kept> kept_;
  FormatDesignation designation_;
};

}  // namespace recio
