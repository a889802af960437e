// app/usage_notes.h: ReadMe2Use.txt, written with template 3000 on a run that created the parameter file.
#pragma once

#include <cstdint>
#include <string_view>

namespace bjt {

// The template: the notes' text, with the names as A items.
std::string_view usageNotesTemplate();

// One WRITE of the 23 records on `unit`, already connected. The names go into
// records 4, 6 and 19.
void writeUsageNotes(std::int32_t unit, std::string_view parameterFile, std::string_view parameterFileAgain,
                     std::string_view tableBaseName);

}  // namespace bjt
