// recio/units/statement_kind.h: the kinds of statement of the record I/O layer.
//
// Unit lookup depends on the kind (unit * is the console input for a READ and
// the console output otherwise; OPEN, CLOSE and INQUIRE map no console
// number), and an error report names the statement by it.
#pragma once

#include <cstdint>

namespace recio {

// Numbered as the error report names them.
enum class StatementKind : std::int8_t {
  none = -1,
  rewind = 0,
  backspace = 1,
  open = 2,
  close = 3,
  inquire = 4,
  read = 5,
  write = 6,
  endfile = 7,
};

}  // namespace recio
