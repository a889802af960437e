// recio/format/statements/write_roads.cpp: the choice of a write's road (the map is in write_roads.h).
#include "recio/format/statements/write_roads.h"

#include "recio/format/statements/format_program.h"

namespace recio::detail {

WriteRoad chooseWriteRoad(const IoStatement& statement, bool withoutBlanks) {
  const FormatDesignation& format = statement.format;
  if (format.form == FormatForm::listDirected) return WriteRoad::listDirected;
  const FormatProgram* program = format.program;
  // The null test must come first, as the program is used right after it. A split statement walks
  // because no single call holds all its items.
  if (program == nullptr || !program->compiled() || !statement.begin || !statement.end) return WriteRoad::walk;
  const ProgramItems items = programItems(*program, statement.items);
  if (!items.fit) return WriteRoad::walk;
  // The narrowest road is tried before the general one: without blanks, but with an integer among
  // the reals, the statement still takes the compiled pass.
  if (withoutBlanks && items.allReal && program->joinedFields().applies) return WriteRoad::joinedFields;
  return WriteRoad::compiledPass;
}

}  // namespace recio::detail
