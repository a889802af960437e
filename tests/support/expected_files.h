// tests/support/expected_files.h: the bytes a run is expected to leave, record by record.
#pragma once

#include <string>
#include <vector>

namespace e2e {

// The parameter file as a first run writes it, one string per record.
std::vector<std::string> defaultParameterRecords();

// The usage notes, 23 records.
std::vector<std::string> usageNoteRecords();

// The two console lines of a run with the default parameters.
std::vector<std::string> defaultConsoleRecords();

// Records joined, each followed by `eol`.
std::string joined(const std::vector<std::string>& records, const std::string& eol = "\r\n");

// A golden file of tests/e2e/golden.
std::string golden(const std::string& name);

// A parameter file whose value fields (columns 1-25) are the given texts, in
// file order, with the usual title, labels and empty tenth record.
std::string parameterFile(const std::vector<std::string>& fields, const std::string& eol = "\r\n");

// The value fields a first run writes.
std::vector<std::string> defaultFields();

}  // namespace e2e
