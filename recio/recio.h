// recio/recio.h: what a program calls to use recio.
//
// Templates kept once (KeptFormat), READ and WRITE on numbered units, the
// console and internal records, OPEN, CLOSE and INQUIRE, the run-time
// options, STOP, and items made from the program's own values. Every
// statement comes in two forms: the plain one reports a failure as the
// layer does (three lines on standard error, every unit's data written out,
// the process ended with status -1), the execute one returns 0 or the code
// and leaves the program running (errorMessage gives the code's text).
//
// One statement runs at a time: a statement is taken whole under the
// layer's lock, in any thread. Items point at the program's values, which
// must live until the statement that names them has returned.
//
// Every statement here is defined in recio.cpp, which hands it to the room
// of recio that carries it out; the types it takes are those of the four
// headers below, which are installed with it.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "recio/format/statements/kept_format.h"
#include "recio/format/statements/statement.h"
#include "recio/format/statements/statement_sequence.h"
#include "recio/units/runtime_options.h"

namespace recio {

// ------------------------------------------------------------------ items

// An item of an I/O list from a C++ value: a 64-bit real or a 32-bit integer
// (a READ stores into it), a character text, or a run of reals or integers
// (an array, its elements in order).
inline DataItem item(double& value) { return DataItem::real64(value); }
inline DataItem item(const double& value) { return DataItem::real64(value); }
inline DataItem item(std::int32_t& value) { return DataItem::integer32(value); }
inline DataItem item(const std::int32_t& value) { return DataItem::integer32(value); }
// Any other number, or an enumerator, would be converted into a temporary
// value that the item would point at after it is gone.
template <typename Number>
  requires std::is_arithmetic_v<Number> || std::is_enum_v<Number>
DataItem item(const Number& value) = delete;
inline DataItem item(std::string_view text) { return DataItem::character(text); }
// A string literal, without its NUL. A character buffer of the program's
// says its length: item(std::string_view(buffer, length)).
template <std::size_t N>
DataItem item(const char (&text)[N]) {
  return DataItem::character(std::string_view(text, N - 1));
}
template <std::size_t N>
DataItem item(char (&buffer)[N]) = delete;
inline DataItem item(std::span<const double> values) { return DataItem::real64Array(values.data(), values.size()); }
inline DataItem item(std::span<const std::int32_t> values) {
  return DataItem::integer32Array(values.data(), values.size());
}

// A value item() makes an item of, as the program hands it over.
template <typename Value>
concept ItemValue = requires(Value& value) { item(value); };

// A value a READ can store into: a 64-bit real or a 32-bit integer, or a
// run of them, that the program may change.
template <typename Target>
concept ReadTarget = std::same_as<Target, double> || std::same_as<Target, std::int32_t> ||
                     std::convertible_to<Target&, std::span<double>> ||
                     std::convertible_to<Target&, std::span<std::int32_t>>;

// The items of a list, one per value, in order.
template <ItemValue... Values>
std::array<DataItem, sizeof...(Values)> items(Values&... values) {
  return {item(values)...};
}

// ------------------------------------------------------------ READ, WRITE

// A statement as IoStatement describes it, in one call or in several (begin,
// more items, end).
void write(const IoStatement& statement);
std::int32_t executeWrite(const IoStatement& statement);
void read(const IoStatement& statement);
std::int32_t executeRead(const IoStatement& statement);

// A whole statement in one call: the unit (UnitDesignation::unit(n),
// ::defaultUnit() or ::internal(buffer, length)), the format (a KeptFormat's
// designation, FormatDesignation::of(text) or ::listDirected()) and the
// program's values.
template <typename... Values>
  requires(ItemValue<Values> && ...)
void write(UnitDesignation unit, FormatDesignation format, Values&&... values) {
  const std::array<DataItem, sizeof...(Values)> list{item(values)...};
  write(IoStatement{.unit = unit, .format = format, .items = list});
}
template <typename... Values>
  requires(ItemValue<Values> && ...)
std::int32_t executeWrite(UnitDesignation unit, FormatDesignation format, Values&&... values) {
  const std::array<DataItem, sizeof...(Values)> list{item(values)...};
  return executeWrite(IoStatement{.unit = unit, .format = format, .items = list});
}
template <ReadTarget... Targets>
void read(UnitDesignation unit, FormatDesignation format, Targets&... targets) {
  const std::array<DataItem, sizeof...(Targets)> list{item(targets)...};
  read(IoStatement{.unit = unit, .format = format, .items = list});
}
template <ReadTarget... Targets>
std::int32_t executeRead(UnitDesignation unit, FormatDesignation format, Targets&... targets) {
  const std::array<DataItem, sizeof...(Targets)> list{item(targets)...};
  return executeRead(IoStatement{.unit = unit, .format = format, .items = list});
}

// --------------------------------------------------- OPEN, CLOSE, INQUIRE

// OPEN with UNIT= and FILE=: an existing file is opened as it is, a missing
// one created. A file the program writes takes its name only when complete,
// at its CLOSE (or STOP); until then it stays as it was.
void openStatement(std::int32_t number, std::string_view name);
std::int32_t executeOpen(std::int32_t number, std::string_view name);

// CLOSE with UNIT=: the buffer written out, the file kept. A number that is
// not connected is no error.
void closeStatement(std::int32_t number);
std::int32_t executeClose(std::int32_t number);

// INQUIRE with FILE= and EXIST=: the plain form returns EXIST as the
// statement stores it, 1 or 0.
std::int32_t inquireStatement(std::string_view name);
std::int32_t executeInquire(std::string_view name, bool& exists);

inline void openStatement(std::int32_t number, const char* name, std::size_t length) {
  openStatement(number, std::string_view(name, length));
}
inline std::int32_t inquireStatement(const char* name, std::size_t length) {
  return inquireStatement(std::string_view(name, length));
}

// Files that belong together: those the program closes from now on wait,
// complete, and take their names together at closeAndReleaseStatement (or
// at a STOP), all or none; a program that fails first leaves every name as
// it was.
void holdFileNamesStatement();
// CLOSE with UNIT= of the last file of such a group: the unit closed, then it
// and every file held back take their names; a name that cannot be taken is
// this CLOSE's failure, reported under the unit its file was written
// through, and the names taken before it are put back as they were.
void closeAndReleaseStatement(std::int32_t number);

// --------------------------------------------------------------- the rest

// The text a report shows for a code that a statement returned: the
// layer's own message, or the operating system's.
std::string errorMessage(std::int32_t code);

// STOP without a stop code: every unit closed, nothing printed, status 0.
[[noreturn]] void stopProgram();
// STOP with a stop code: under -printstop " STOP", a blank when the code is
// not empty, the code unless empty or a single blank, and CR LF, on standard
// error; then the end as above.
[[noreturn]] void stopProgram(std::string_view code);
[[noreturn]] inline void stopProgram(const char* code, std::size_t length) {
  stopProgram(std::string_view(code, length));
}

// ------------------------------------------- records and ends of a program's own

// A WRITE of one call whose record is laid out as in an internal file of
// one record of `recordLength` characters (what goes past it is dropped, and
// so are the records after the first) and then loses every blank, leading,
// inner and trailing alike: the record that an internal WRITE, the removal
// of its blanks and a WRITE of the rest by "(a)" make, in one statement. A
// failure is reported as by write.
void writeWithoutBlanks(const IoStatement& statement, std::size_t recordLength);

// The records of a file as a READ takes them (the run-time options' record
// terminator, its companion byte dropped, tabs expanded to TABSIZE's stops,
// the same longest record), without a unit: the file is opened for reading
// alone, shared with every other program and held against none, so that a
// program may show what a READ would see without standing in the way of one.
class FileRecords {
 public:
  // The columns of each record kept for columns(); its length counts them all.
  explicit FileRecords(std::size_t keptColumns);
  ~FileRecords();
  FileRecords(const FileRecords&) = delete;
  FileRecords& operator=(const FileRecords&) = delete;

  // 0, or the operating system's code when the file cannot be opened.
  std::int32_t open(std::string_view name);
  // A file on a disk, not a directory, a FIFO or a device (whose reading
  // would take what another reader is waiting for).
  bool regularFile() const;

  // The next record: 0; at the file's end the code of the end of file, with
  // the columns of a last line that has no terminator (none when the file
  // ended after one); any other code when the record cannot be read (a line
  // past the longest record, a failed read).
  std::int32_t next();
  std::string_view columns() const;  // at most keptColumns, blanks where tabs were
  std::size_t length() const;        // every column of the record

 private:
  struct Reading;
  std::unique_ptr<Reading> reading_;
};

// The end of a program that ran well, with `status`: every unit closed as
// STOP closes it (a buffer that cannot be written is reported instead, and
// the status is -1), nothing printed.
[[noreturn]] void exitProgram(std::int32_t status);

// The report of `code` as a plain statement makes it, naming the statement
// in progress (or, between statements, the one before): every unit closed,
// three lines on standard error, status -1. For a failure the program finds
// outside a statement that belongs to one, as memory that runs out.
[[noreturn]] void reportFailure(std::int32_t code);

// A failure of the program's own, reported in the layer's manner: every unit
// closed as a failed program leaves it (a file being written is dropped,
// what stood under its name stays as it was, the files held back take no
// name), each line on standard error as a report's line ("? ", the text, CR
// LF), status -1.
[[noreturn]] void reportFailure(std::span<const std::string_view> lines);

}  // namespace recio
