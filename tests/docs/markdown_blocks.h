// tests/docs/markdown_blocks.h: the tables and code blocks of a markdown document.
//
// The reference for reusers keeps its examples in forms a program can read:
// tables whose header names the columns (template, items, records, ...) and
// fenced code blocks with an info string ("cpp", "text volts.txt"). This
// reads both, with the line each starts on, so a failing example is named by
// its line. Cells are split at every "|" not escaped as "\|".
#pragma once

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace docs {

struct TableRow {
  std::size_t line = 0;  // 1-based line of the row in the document
  std::vector<std::string> cells;
};

struct Table {
  std::size_t line = 0;
  std::vector<std::string> header;
  std::vector<TableRow> rows;

  // The index of the column with this header text, or -1.
  int column(const std::string& name) const {
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (header[i] == name) return static_cast<int>(i);
    }
    return -1;
  }
};

struct CodeBlock {
  std::size_t line = 0;  // the line of the opening fence
  std::string info;      // what follows the opening fence
  std::string text;      // the lines between the fences, each ended by LF
};

struct Document {
  std::vector<Table> tables;
  std::vector<CodeBlock> blocks;
};

inline std::string trimmed(const std::string& s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The cells of "| a | b \| c |": "a" and "b | c".
inline std::vector<std::string> tableCells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  std::size_t i = line.find('|') + 1;
  for (; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (line[i] == '|') {
      cells.push_back(trimmed(cell));
      cell.clear();
    } else {
      cell += line[i];
    }
  }
  if (!trimmed(cell).empty()) cells.push_back(trimmed(cell));
  return cells;
}

inline Document readDocument(const std::string& path) {
  Document document;
  std::ifstream in(path);
  std::string line;
  std::size_t number = 0;
  CodeBlock* block = nullptr;
  Table* table = nullptr;
  while (std::getline(in, line)) {
    ++number;
    if (block != nullptr) {
      if (line.rfind("```", 0) == 0) {
        block = nullptr;
      } else {
        block->text += line + "\n";
      }
      continue;
    }
    if (line.rfind("```", 0) == 0) {
      table = nullptr;
      document.blocks.push_back({number, trimmed(line.substr(3)), ""});
      block = &document.blocks.back();
      continue;
    }
    if (trimmed(line).rfind('|', 0) != 0) {
      table = nullptr;
      continue;
    }
    if (table == nullptr) {
      document.tables.push_back({number, tableCells(line), {}});
      table = &document.tables.back();
    } else if (line.find("---") != std::string::npos && table->rows.empty() &&
               line.find_first_not_of("|-: \t") == std::string::npos) {
      // the line under the header
    } else {
      table->rows.push_back({number, tableCells(line)});
    }
  }
  return document;
}

}  // namespace docs
