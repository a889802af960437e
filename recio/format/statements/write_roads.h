// recio/format/statements/write_roads.h: which road a WRITE takes, and the map of every road.
//
// The walk is the general road: any template, any items, a statement in
// any number of calls. Every other road is there for speed alone and writes
// the same bytes; it is taken only where its precondition holds, and a
// differential test in tests/recio/format/fast_road_test.cpp holds it
// against the road it stands for. The roads of a statement, in the order
// chooseWriteRoad tries them:
//
//   joined fields  runJoinedFields (format_program.h). A row without
//                  blanks (writeWithoutBlanks); the compiled pass below
//                  applies; every item a 64-bit real; the template's first
//                  pass is JoinedFields (F(w,1) of the tenths road joined by
//                  one text, the walk writing nothing after the last item).
//                  A value off the tenths road sends the row to the
//                  compiled pass. The curve table's F5.1 under the default
//                  modes is compiled with its width and layout as constants.
//                  Held by FastStatements.RowWithoutBlanksWritesWhatTheThreeStatementsWrite.
//   compiled pass  runProgram (format_program.h). A kept template whose
//                  first pass compiles; the whole statement in one call;
//                  every item a single value or an array of 64-bit reals or
//                  characters, no more elements than the first pass takes.
//                  An item that meets a step of another kind, or a row
//                  without blanks longer than its record, sends the
//                  statement back to its start on the walk.
//                  Held by FastStatements.CompiledPassWritesWhatTheWalkWrites
//                  and ...ItemsOfAnotherKindOrBeyondThePassGoTheWalksWay.
//   walk           formatted_output.cpp: the template walked item by item.
//                  For a row without blanks, the internal WRITE it stands
//                  for, the blanks removed, the rest written by "(a)".
//   list-directed  list_output.h: no template; the only road of its kind.
//
// That each statement takes the road its preconditions give, where the
// bytes alone could not tell, is held by
// WriteRoads.EachStatementTakesTheRoadItsPreconditionsGive.
//
// Every road begins the same way (beginTransfer, statement_in_progress.h);
// a fast road skips only the walk's preparation, which it makes when it
// hands the statement to the walk. The unit a transfer found last is taken
// again while no unit came or went (FastStatements.AUnitClosedAndOpenedAgainIsFoundAnew);
// a StatementSequence spares each statement of its thread the floating-
// point mode (FastStatements.ASequenceUnderAnotherModeLeavesTheStatementsTheirOwn,
// ...ASequenceOfOneThreadLeavesAnotherThreadsStatementsTheirMode).
//
// Below the statement, on every road, an F field takes a road of its own:
// their map is recio/format/editing/fixed_roads.h.
#pragma once

#include <cstdint>

#include "recio/format/statements/statement.h"

namespace recio::detail {

enum class WriteRoad : std::uint8_t { joinedFields, compiledPass, walk, listDirected };

// The first road of a write statement's call; `withoutBlanks` for a row of
// writeWithoutBlanks.
WriteRoad chooseWriteRoad(const IoStatement& statement, bool withoutBlanks);

}  // namespace recio::detail
