// tests/docs/extract_code_examples.cpp: writes the C++ examples of a markdown document as functions.
//
//   extract_code_examples <document.md> <out.cpp>
//
// Every block fenced as "cpp" becomes `void example_<line>()`, its lines
// under a #line directive so that a compiler error names the document's own
// line; #include lines are moved to the top of the file.
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "tests/docs/markdown_blocks.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: extract_code_examples <document.md> <out.cpp>\n";
    return 2;
  }
  const std::string documentPath = argv[1];
  const docs::Document document = docs::readDocument(documentPath);
  std::set<std::string> includes = {"#include \"recio/recio.h\"", "#include \"tests/docs/code_examples.h\""};
  std::ostringstream functions, table;
  for (const docs::CodeBlock& block : document.blocks) {
    if (block.info != "cpp") continue;
    functions << "void example_" << block.line << "() {\n#line " << block.line + 1 << " \"" << documentPath << "\"\n";
    std::istringstream lines(block.text);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("#include", 0) == 0) {
        includes.insert(line);
        line.clear();  // the line stays, empty, so the numbering holds
      }
      functions << line << "\n";
    }
    functions << "}\n\n";
    table << "    {" << block.line << ", example_" << block.line << "},\n";
  }
  std::ofstream out(argv[2]);
  out << "// Generated from " << documentPath << " by extract_code_examples: do not edit.\n";
  for (const std::string& include : includes) out << include << "\n";
  out << "\nnamespace docs {\nnamespace {\n\n"
      << functions.str() << "}  // namespace\n\nconst std::vector<CodeExample> CODE_EXAMPLES = {\n"
      << table.str() << "};\n\n}  // namespace docs\n";
  return out ? 0 : 1;
}
