// fuzz/template_fuzzer.cpp: any text as a template, parsed and walked.
//
// The parse gives 0 or one of its error codes and leaves a failed parse's
// output untouched. A parsed template is walked for a bounded number of
// steps: each step hands out a data or control descriptor or the template
// end (never a group's open or close), the group stack stays within its
// depth, nextIsControl foretells each step, and a walk that reverts without
// meeting a data descriptor ends in an error instead of going on for ever.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "recio/errors/catalogue.h"
#include "recio/format/templates/template.h"
#include "recio/format/templates/walk.h"

namespace {

constexpr int MAX_STEPS = 4096;

bool isParseError(std::int32_t rc) {
  return rc == recio::detail::BUFFER_ALLOCATION_FAILED || (rc >= recio::detail::FORMAT_STRING_ERROR && rc <= recio::detail::NON_REPEATABLE_DESCRIPTOR);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  recio::detail::ParsedFormat parsed;
  const std::int32_t rc = recio::detail::parseTemplate(text, parsed);
  if (rc != 0) {
    FUZZ_CHECK(isParseError(rc), "code %d", rc);
    FUZZ_CHECK(parsed.size() == 0, "a failed parse left %zu elements", parsed.size());
    return 0;
  }
  FUZZ_CHECK(parsed.size() > 0 && parsed[parsed.size() - 1].kind == recio::detail::DescriptorKind::TemplateEnd,
             "no template end");

  recio::detail::FormatWalk walk;
  recio::detail::startWalk(walk, parsed);
  int endsInARow = 0;
  for (int step = 0; step < MAX_STEPS; ++step) {
    const bool control = recio::detail::nextIsControl(walk);
    const recio::detail::EditDescriptor* next = nullptr;
    const std::int32_t walked = recio::detail::nextDescriptor(walk, next);
    if (walked != 0) {
      FUZZ_CHECK(walked == recio::detail::FORMAT_GROUP_OVERFLOW || walked == recio::detail::FORMAT_STRING_ERROR, "code %d", walked);
      return 0;
    }
    FUZZ_CHECK(next >= &parsed[0] && next <= &parsed[parsed.size() - 1], "a descriptor outside the template");
    FUZZ_CHECK(next->kind != recio::detail::DescriptorKind::GroupOpen && next->kind != recio::detail::DescriptorKind::GroupClose,
               "a group's open or close handed out at step %d", step);
    FUZZ_CHECK(control == recio::detail::isControlDescriptor(next->kind), "nextIsControl said %d at step %d", control, step);
    FUZZ_CHECK(walk.depth >= 0 && walk.depth <= recio::detail::MAX_GROUP_DEPTH, "depth %d", walk.depth);
    if (next->kind == recio::detail::DescriptorKind::TemplateEnd) {
      FUZZ_CHECK(++endsInARow < 64, "endless reversion without data descriptors");
    } else if (recio::detail::takesItem(next->kind)) {
      endsInARow = 0;
    }
  }
  return 0;
}
