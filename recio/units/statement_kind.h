// recio/units/statement_kind.h: the kinds of statement of the record I/O layer.
//
// Unit lookup depends on the kind (unit * is the console input for a READ and
// the console output otherwise; OPEN, CLOSE and INQUIRE map no console
// number), and an error report names the statement by it.
#pragma once

#include <cstdint>

namespace recio {

// Numbered from 0 in the order of the error report's statement names:
// REWIND, BACKSPACE, OPEN, CLOSE, INQUIRE, READ, WRITE, ENDFILE.
enum class StatementKind : std::int8_t { none = -1, rewind, backspace, open, close, inquire, read, write, endfile };
static_assert(static_cast<int>(StatementKind::rewind) == 0 && static_cast<int>(StatementKind::endfile) == 7);

}  // namespace recio
