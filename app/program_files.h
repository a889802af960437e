// app/program_files.h: the program's three files, their names, and that no two are one.
//
// The parameter file, the usage notes and the curve table live in the current
// directory under fixed names. A run writes over whatever those names reach,
// so two names that reach one file (a symbolic link, a hard link, a link to a
// name not there yet) would make one file hold another's text: such a run is
// refused before it writes anything.
#pragma once

#include <optional>
#include <string_view>

#include "app/refusal.h"

namespace bjt {

// The names as the program holds them: 40-character fields padded with
// blanks, used without their trailing blanks.
inline constexpr std::string_view PARAMETER_FILE_FIELD = "BJT_input_data.txt                      ";
inline constexpr std::string_view NOTES_FILE_FIELD = "ReadMe2Use.txt                          ";
// Lower-case t, as the usage notes quote it.
inline constexpr std::string_view TABLE_BASE_FIELD = "BJT_transistor_vi                       ";
static_assert(PARAMETER_FILE_FIELD.size() == 40 && NOTES_FILE_FIELD.size() == 40 && TABLE_BASE_FIELD.size() == 40);

// The table's name is used as it is, upper-case T.
inline constexpr std::string_view TABLE_FILE_NAME = "BJT_Transistor_vi.csv";

constexpr std::string_view trimmed(std::string_view field) {
  return field.substr(0, field.find_last_not_of(' ') + 1);
}

// Which of the program's files a run writes: the table always, the usage
// notes (with the parameter file) only on a first run.
enum class FilesWritten { table, all };

// The first pair of the run's files that reach one file, as the refusal of
// the later one written: the table against the parameter file and the usage
// notes, whose text it would replace, and on a first run (FilesWritten::all)
// the notes against the parameter file. Asked of a first run before it
// writes, `outcome` says that no file was written.
std::optional<Refusal> findSharedFile(std::string_view parameterFile, std::string_view notesFile,
                                      FilesWritten written, std::string_view outcome);

// What a first run asks before it writes its first file: the three files it
// writes must be three (findSharedFile with FilesWritten::all and the usage
// notes' name), or none is written.
std::optional<Refusal> findFirstRunRefusal(std::string_view parameterFile);

}  // namespace bjt
