// tests/docs/code_examples.h: the C++ examples of the reference, compiled into its test.
//
// extract_code_examples turns every "cpp" block of the document into a
// function of its own (its body the block, its #include lines moved to the
// top) and lists them here by the line of their opening fence.
#pragma once

#include <cstddef>
#include <vector>

namespace docs {

struct CodeExample {
  std::size_t line;
  void (*run)();
};

extern const std::vector<CodeExample> CODE_EXAMPLES;

}  // namespace docs
