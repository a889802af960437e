// recio/units/statement_name.h: a statement's kind and the unit it names, as a report shows them.
//
// Unit lookup depends on the kind (unit * is the console input for a READ and
// the console output otherwise; OPEN, CLOSE and INQUIRE map no console
// number), and an error report ends with the statement's name, a line like
// "? WRITE(UNIT=11,...".
#pragma once

#include <cstdint>

#include "recio/units/unit.h"

namespace recio::detail {

// Numbered from 0 in the order of the error report's statement names:
// REWIND, OPEN, CLOSE, INQUIRE, READ, WRITE.
enum class StatementKind : std::int8_t { none = -1, rewind, open, close, inquire, read, write };

// The unit a statement names, as its error report shows it.
struct StatementUnit {
  enum class Form : std::uint8_t {
    none,         // the statement names no unit (INQUIRE by file name)
    number,       // a unit number, shown in decimal
    defaultUnit,  // unit *, shown as "*"
    internal,     // an internal file, shown as "INTERNAL"
  };
  Form form = Form::none;
  std::int32_t number = 0;

  static StatementUnit ofNumber(std::int32_t n) {
    return n == DEFAULT_UNIT ? StatementUnit{Form::defaultUnit, n} : StatementUnit{Form::number, n};
  }
  static StatementUnit internalFile() { return StatementUnit{Form::internal, 0}; }
};

// What a report names: no statement at all (kind none) gives no unit line.
struct StatementName {
  StatementKind kind = StatementKind::none;
  StatementUnit unit;
};

}  // namespace recio::detail
