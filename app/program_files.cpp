// app/program_files.cpp: the pairs of the program's files that must not be one file.
#include "app/program_files.h"

#include <string>

#include "platform/platform.h"

namespace bjt {

namespace {

struct FilePair {
  std::string_view written;  // the file a run writes later
  std::string_view what;     // what it is, for the heading
  std::string_view kept;     // the file it would replace
  std::string_view keptWhat;
};

bool oneFile(std::string_view first, std::string_view second) {
  return platform::current().sameFile(std::string(first).c_str(), std::string(second).c_str());
}

}  // namespace

std::optional<Refusal> findSharedFile(std::string_view parameterFile, std::string_view notesFile,
                                      FilesWritten written, std::string_view outcome) {
  // In the order a first run writes them: the notes after the parameter
  // file, the table after both. Notes a run does not write may be what the
  // user likes, a link to the parameter file among them.
  const FilePair pairs[] = {
      {written == FilesWritten::all ? notesFile : std::string_view(), "usage notes", parameterFile,
       "the parameter file"},
      {TABLE_FILE_NAME, "table", parameterFile, "the parameter file"},
      {TABLE_FILE_NAME, "table", notesFile, "the usage notes"},
  };
  for (const FilePair& pair : pairs) {
    if (pair.written.empty() || pair.kept.empty() || !oneFile(pair.written, pair.kept)) continue;
    std::string heading(pair.what);
    heading[0] = static_cast<char>(heading[0] - 'a' + 'A');
    return Refusal{
        .heading = heading + " refused:",
        .reason = std::string(pair.written) + " is " + std::string(pair.keptWhat) + " " + std::string(pair.kept) +
                  " under another name: the " + std::string(pair.what) + " would replace it.",
        .outcome = std::string(outcome),
    };
  }
  return std::nullopt;
}

std::optional<Refusal> findFirstRunRefusal(std::string_view parameterFile) {
  return findSharedFile(parameterFile, trimmed(NOTES_FILE_FIELD), FilesWritten::all, "No file was written.");
}

}  // namespace bjt
