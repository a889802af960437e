// recio/format/write_roads.h: which road a WRITE takes, and the map of every road.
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
//                  modes is compiled with its width and layout as constants
//                  (a tenth of a b_200k row's instructions; the compiled
//                  pass takes about three times the row's, the walk six).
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
// Below the statement, an F field (any road) takes the first of its own:
//
//   tenths          writeFixedTenths (fixed_direct.h). F(w,1), w from
//                   TENTHS_NARROWEST to TENTHS_WIDEST, no scale factor: the
//                   rounded tenths from the value's bits, the layout from
//                   fixedParts by width and modes.
//   scaled digits   writeFixedDirect (fixed_direct.h). Fw.d with w > d and
//                   d up to 16, no scale factor: the digits from the scaled
//                   value, laid out by fixedParts.
//   digit string    real_layout.cpp: every real form, from the digit string.
//
// A value a field road cannot take (a subnormal one on the tenths road, INF,
// NaN, digits beyond the 16 significant ones) goes down to the next.
// Held by FastRoads.FixedDirectRoadWritesTheDigitStringsText,
// ...FixedDirectRoadWithoutScratchStaysInItsField and
// ...TenthsBesideAHalfFollowTheScaledDigits.
#pragma once

#include <cstdint>

#include "recio/format/digits.h"
#include "recio/format/statement.h"

namespace recio::detail {

enum class WriteRoad : std::uint8_t { joinedFields, compiledPass, walk, listDirected };

// The first road of a write statement's call; `withoutBlanks` for a row of
// writeWithoutBlanks.
WriteRoad chooseWriteRoad(const IoStatement& statement, bool withoutBlanks);

enum class FixedRoad : std::uint8_t { tenths, scaledDigits, digitString };

// The widths of F(w,1) that writeFixedTenths lays out: from the narrowest F
// with a decimal to the widest whose overflow begins at a power of ten
// below 10^17.
inline constexpr std::int32_t TENTHS_NARROWEST = 2;
inline constexpr std::int32_t TENTHS_WIDEST = 17;

// The first road of an F field of width w (given, from 1) and d decimals
// under scale factor k. A field no wider than its decimals always
// overflows, and more decimals than significant digits need the digit
// string's zeros: both are the digit string's.
constexpr FixedRoad fixedRoadOf(std::int32_t w, std::int32_t d, std::int32_t k) {
  if (k != 0 || w <= d || d < 0 || d > SIGNIFICANT_DIGITS) return FixedRoad::digitString;
  if (d == 1 && w >= TENTHS_NARROWEST && w <= TENTHS_WIDEST) return FixedRoad::tenths;
  return FixedRoad::scaledDigits;
}

}  // namespace recio::detail
