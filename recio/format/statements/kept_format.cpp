// recio/format/statements/kept_format.cpp: a template's parsed form and compiled first pass, kept.
#include "recio/format/statements/kept_format.h"

#include "recio/format/statements/format_program.h"
#include "recio/format/templates/template.h"

namespace recio {

// Parsed form and compiled program share one heap block that the designation points into, so no
// copy of it may be used after its KeptFormat is gone.
struct KeptFormat::Kept {
  detail::ParsedFormat parsed;
  detail::FormatProgram program;
};

KeptFormat::KeptFormat(std::string_view text)
    : kept_(std::make_unique<Kept>()), designation_(FormatDesignation::of(text)) {
  if (detail::parseTemplate(text, kept_->parsed) == 0) {
    kept_->program = detail::compileProgram(kept_->parsed);
    // A first pass that does not compile leaves the program null; the parsed form is still handed
    // over.
    designation_ = FormatDesignation::of(text, &kept_->parsed, kept_->program.compiled() ? &kept_->program : nullptr);
  }
}

// Defaulted here because unique_ptr's deleter needs Kept complete.
KeptFormat::~KeptFormat() = default;

}  // namespace recio
