// recio/recio.h: what a program calls to use recio.
//
// Templates kept once (KeptFormat), READ and WRITE on numbered units, the
// console and internal records, formatted or list-directed, OPEN (with its
// STATUS= and ACTION=), CLOSE, INQUIRE and REWIND, the run-time options,
// STOP, and items made from the program's own values. Every statement comes
// in two forms: the plain one reports a failure as the layer does (three
// lines on standard error, every unit's data written out, the process ended
// with status -1), the execute one returns 0 or the code (a Code, below) and
// leaves the program running (errorMessage gives the code's text).
//
// One statement runs at a time: a statement is taken whole under the
// layer's lock, in any thread. Items point at the program's values, which
// must live until the statement that names them has returned. A program
// that ends without STOP (returning from main, exit) has the units it left
// open closed as STOP closes them.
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

// ------------------------------------------------------------------ codes

// What a statement's execute form returns: 0 when it did what it was asked,
// otherwise the code of its failure. The codes from 10000 on are the layer's
// own, named here with the text errorMessage gives (and the error report
// shows); every other code is the operating system's, with its text from
// errorMessage too. A code is compared with these names as it stands:
//
//   const std::int32_t rc = recio::executeRead(...);
//   if (rc == recio::Code::readPastEndOfFile) ...   // the file has ended
//   else if (rc != 0) ...                           // any other failure
//
// Many of the names stand for features the layer does not offer (namelist,
// direct access, the array intrinsics); their codes are never returned.
enum class Code : std::int32_t {
  fileNotOpenForRead = 10000,  // File not open for read
  fileNotOpenForWrite = 10001,  // File not open for write
  fileNotFound = 10002,  // File not found
  recordLengthNotPositive = 10003,  // Record length negative or 0
  bufferAllocationFailed = 10004,  // Buffer allocation failed
  badIoListSpecifier = 10005,  // Bad iolist specifier
  formatStringError = 10006,  // Error in format string
  illegalRepeatCount = 10007,  // Illegal repeat count
  hollerithCountExceedsFormat = 10008,  // Hollerith count exceeds remaining format string
  formatMissingOpeningParenthesis = 10009,  // Format string missing opening (
  formatUnmatchedParentheses = 10010,  // Format string has unmatched parens
  formatUnmatchedQuotes = 10011,  // Format string has unmatched quotes
  nonRepeatableDescriptor = 10012,  // Non-repeatable format descriptor
  readPastEndOfFile = 10013,  // Attempt to read past end of file
  badFileSpecification = 10014,  // Bad file specification
  formatGroupTableOverflow = 10015,  // Format group table overflow
  illegalNumericCharacter = 10016,  // Illegal character in numeric input
  noRecordForDirectAccess = 10017,  // No record specified for direct access
  maximumRecordNumberExceeded = 10018,  // Maximum record number exceeded
  illegalFileTypeForNamelist = 10019,  // Illegal file type for namelist directed I/O
  illegalNamelistInput = 10020,  // Illegal input for namelist directed I/O
  variableNotInNamelist = 10021,  // Variable not present in current namelist
  typeOrSizeMismatch = 10022,  // Variable type or size does not match edit descriptor
  illegalDirectAccessRecordNumber = 10023,  // Illegal direct access record number
  illegalInternalFileUse = 10024,  // Illegal use of internal file
  reclOnlyForDirectAccess = 10025,  // RECL= only valid for direct access files
  blockOnlyForUnformattedSequential = 10026,  // BLOCK= only valid for unformatted sequential files
  cannotTruncateAfterPositioning = 10027,  // Unable to truncate file after rewind, backspace, or endfile
  structureNeedsUnformattedIo = 10028,  // Entire structures can only be read/written with unformatted I/O
  illegalUnit = 10029,  // Unconnected or illegal unit specified
  openSpecificationsMismatch = 10030,  // Specifications in OPEN statement must match currently open file
  cannotImplicitlyOpenDirectAccess = 10031,  // Cannot implicitly open for direct access -- record length unknown
  statusNewForExistingFile = 10032,  // Status 'NEW' specified for an existing file
  commandNotAllowedForUnitType = 10033,  // Command not allowed for unit type
  quorlRequired = 10034,  // QUORL is required for that feature
  badWindowSpecification = 10035,  // Bad specification for window
  badEndianSpecifier = 10036,  // Endian specifier not BIG_ENDIAN or LITTLE_ENDIAN
  cannotEndianConvertStructures = 10037,  // Cannot ENDIAN convert entire structures
  readPastEndOfRecord = 10038,  // Attempt to read past end of record
  readPastEndOfRecordNonAdvancing = 10039,  // Attempt to read past end of record in non-advancing I/O
  illegalAdvanceSpecifier = 10040,  // Illegal specifier for ADVANCE=
  illegalDelimSpecifier = 10041,  // Illegal specifier for DELIM=
  illegalPadSpecifier = 10042,  // Illegal specifier for PAD=
  sizeWithAdvanceYes = 10043,  // SIZE= specified with ADVANCE=YES
  eorWithAdvanceYes = 10044,  // EOR= specified with ADVANCE=YES
  cannotDeallocateUnallocated = 10045,  // Cannot DEALLOCATE disassociated pointer or unallocated array
  cannotDeallocatePortion = 10046,  // Cannot DEALLOCATE a portion of an original allocation
  arrayAlreadyAllocated = 10047,  // An allocatable array has already been allocated
  internalError = 10048,  // Internal or unknown runtime library error
  unknownDataType = 10049,  // Unknown data type passed to runtime library
  illegalDimArgument = 10050,  // Illegal DIM argument to array intrinsic
  reshapeSourceTooSmall = 10051,  // Size of SOURCE argument to RESHAPE smaller than SHAPE array
  reshapeShapeNegative = 10052,  // SHAPE array for RESHAPE contains a negative value
  unallocatedArrayToInquiry = 10053,  // Unallocated or disassociated array passed to inquiry function
  repeatNcopiesNegative = 10054,  // The ncopies argument to REPEAT is negative
  nearestSNegative = 10055,  // The S argument to NEAREST is negative
  reshapeOrderIllegal = 10056,  // The ORDER argument to RESHARE is contains an illegal value
  transferResultTooSmall = 10057,  // Result of TRANSFER with no SIZE is smaller than source
  reshapeShapeZeroSized = 10058,  // SHAPE array for RESHAPE is zero sized array
  unpackVectorTooShort = 10059,  // VECTOR argument to UNPACK contains insufficient values
  recordTooLong = 10060,  // Attempt to write a record longer than specified record length
  advanceForDirectOrUnformatted = 10061,  // ADVANCE= specified for direct access or unformatted file
  namelistNameTooLong = 10062,  // NAMELIST name is longer than specified record length
  namelistVariableNameTooLong = 10063,  // NAMELIST variable name exceeds maximum length
  padForUnformatted = 10064,  // PAD= specified for unformatted file
  namelistMultipleStridedArrays = 10065,  // NAMELIST input contains multiple strided arrays
  namelistExpectedAmpersandOrDollar = 10066,  // Expected & or $ as first character for NAMELIST input
  namelistGroupMismatch = 10067,  // NAMELIST group does not match current input group
  pointerNotAssociated = 10068,  // Pointer or allocatable array not associated or allocated
  namelistNegativeStride = 10069,  // NAMELIST input contains negative array stride
  runtimeAllocationFailed = 10070,  // Runtime memory allocation fails
  matmulIllegalRank = 10071,  // Illegal rank for matrix argument to MATMUL array instrinsic
  matmulNotConformable = 10072,  // Matrix arguments to MATMUL array intrinsic are not conformable
  conflictingFlagValues = 10073,  // Non-conformal flag value array or conflicting flag values
  underflowControlUnsupported = 10074,  // Control of gradual/abrupt underflow is not supported in this environment
  impliedDoInfiniteLoop = 10075,  // Infinite loop detected in execution of I/O implied do loop
  integerOutOfRange = 10076,  // Integer value out of range in numeric input
};

constexpr bool operator==(std::int32_t rc, Code code) { return rc == static_cast<std::int32_t>(code); }

// ------------------------------------------------------------------ items

// An item of an I/O list from a C++ value: a 64-bit real or a 32-bit integer
// (a READ stores into it), a character text, a character variable (a READ
// stores into it), or a run of reals or integers (an array, its elements in
// order).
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
// A character variable: the program's characters as a span, std::span(buffer)
// for a char buffer. A READ fills all of it (blank-padded as the descriptor
// or the list-directed value says); a WRITE writes it whole.
template <std::size_t Extent>
DataItem item(std::span<char, Extent> variable) {
  return DataItem::characterVariable(variable);
}
inline DataItem item(std::span<const double> values) { return DataItem::real64Array(values.data(), values.size()); }
inline DataItem item(std::span<const std::int32_t> values) {
  return DataItem::integer32Array(values.data(), values.size());
}

// A value item() makes an item of, as the program hands it over.
template <typename Value>
concept ItemValue = requires(Value& value) { item(value); };

template <typename Target>
inline constexpr bool isSpanReadInto = false;
template <typename Element, std::size_t Extent>
inline constexpr bool isSpanReadInto<std::span<Element, Extent>> =
    std::same_as<Element, double> || std::same_as<Element, std::int32_t> || std::same_as<Element, char>;

// A value a READ can store into, as a forwarding reference hands it over
// (Target is T& for a variable): a 64-bit real or a 32-bit integer that the
// program may change, a run of them (an array, a vector), or a span of
// reals, integers or characters, a variable itself or made on the spot.
template <typename Target>
concept ReadTarget =
    std::same_as<Target, double&> || std::same_as<Target, std::int32_t&> ||
    (std::is_lvalue_reference_v<Target> &&
     (std::convertible_to<Target, std::span<double>> || std::convertible_to<Target, std::span<std::int32_t>>)) ||
    isSpanReadInto<std::remove_cvref_t<Target>>;


// ------------------------------------------------------------ READ, WRITE

// A statement as IoStatement describes it, in one call or in several (begin,
// more items, end). In the execute form a statement has one status: after a
// call fails, the calls left do nothing and return its code, the end call
// too (so a program may look at the end call's code alone); a begin call
// starts the next statement afresh. The format may be list-directed: a WRITE
// edits each item in the form of its kind, a READ takes one value for each
// element from the records (docs/recio.md says what a value is: numbers,
// character values with or without quotes, r*c repeats, null values that
// leave the element as it was, a slash that ends the values). The end of a
// file is Code::readPastEndOfFile; the unit stays, for a REWIND or a CLOSE.
void write(const IoStatement& statement);
[[nodiscard]] std::int32_t executeWrite(const IoStatement& statement);
void read(const IoStatement& statement);
[[nodiscard]] std::int32_t executeRead(const IoStatement& statement);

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
[[nodiscard]] std::int32_t executeWrite(UnitDesignation unit, FormatDesignation format, Values&&... values) {
  const std::array<DataItem, sizeof...(Values)> list{item(values)...};
  return executeWrite(IoStatement{.unit = unit, .format = format, .items = list});
}
template <typename... Targets>
  requires(ReadTarget<Targets> && ...)
void read(UnitDesignation unit, FormatDesignation format, Targets&&... targets) {
  const std::array<DataItem, sizeof...(Targets)> list{item(targets)...};
  read(IoStatement{.unit = unit, .format = format, .items = list});
}
template <typename... Targets>
  requires(ReadTarget<Targets> && ...)
[[nodiscard]] std::int32_t executeRead(UnitDesignation unit, FormatDesignation format, Targets&&... targets) {
  const std::array<DataItem, sizeof...(Targets)> list{item(targets)...};
  return executeRead(IoStatement{.unit = unit, .format = format, .items = list});
}

// --------------------------------------------------- OPEN, CLOSE, INQUIRE

// STATUS= of an OPEN: what the file must be beforehand.
enum class OpenStatus : std::uint8_t {
  unknown,  // taken as it is found: an existing file opened as it is, a missing one created
  old,      // it must exist: Code::fileNotFound otherwise
  newFile,  // it must not exist: Code::statusNewForExistingFile otherwise; then created
  replace,  // written anew whether it exists or not: empty if nothing is written
};
// ACTION= of an OPEN: what the unit does. A READ on a unit that only writes
// is Code::fileNotOpenForRead, a WRITE on one that only reads
// Code::fileNotOpenForWrite.
enum class OpenAction : std::uint8_t { readWrite, read, write };
struct OpenOptions {
  OpenStatus status = OpenStatus::unknown;
  OpenAction action = OpenAction::readWrite;
};

// OPEN with UNIT= and FILE= (and STATUS= and ACTION=, as `options` say; by
// default unknown and readWrite). A file the program writes, or replaces,
// takes its name only when complete, at its CLOSE (or when the program
// ends); until then what stood under the name stays as it was. A unit that
// only reads refuses a file that is not there as old does (nothing could be
// read, and a file made for it would stand empty) and opens a file this user
// may read but not write. An OPEN of a connected unit with the same name
// keeps the connection, if it asks for what it does (status unknown or old,
// the same action; else Code::openSpecificationsMismatch); with another name
// it closes the old connection first.
void openStatement(std::int32_t number, std::string_view name, OpenOptions options = {});
[[nodiscard]] std::int32_t executeOpen(std::int32_t number, std::string_view name, OpenOptions options = {});

// CLOSE with UNIT=: the buffer written out, the file kept. A number that is
// not connected is no error.
void closeStatement(std::int32_t number);
[[nodiscard]] std::int32_t executeClose(std::int32_t number);

// INQUIRE with FILE= and EXIST=: the plain form returns EXIST as the
// statement stores it, 1 or 0.
std::int32_t inquireStatement(std::string_view name);
[[nodiscard]] std::int32_t executeInquire(std::string_view name, bool& exists);

// REWIND with UNIT=: a file unit's buffer written out and the unit at the
// file's start, so that the next READ reads its first record (what was
// written is there to read) and the next WRITE writes it anew from there,
// cutting what lay behind. A number not connected is no error; the console
// and a unit on a device or FIFO are Code::commandNotAllowedForUnitType.
void rewindStatement(std::int32_t number);
[[nodiscard]] std::int32_t executeRewind(std::int32_t number);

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
// layer's own message, or the operating system's; "No error" for 0.
std::string errorMessage(std::int32_t code);
inline std::string errorMessage(Code code) { return errorMessage(static_cast<std::int32_t>(code)); }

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
[[noreturn]] inline void reportFailure(Code code) { reportFailure(static_cast<std::int32_t>(code)); }

// A failure of the program's own, reported in the layer's manner: every unit
// closed as a failed program leaves it (a file being written is dropped,
// what stood under its name stays as it was, the files held back take no
// name), each line on standard error as a report's line ("? ", the text, CR
// LF), status -1.
[[noreturn]] void reportFailure(std::span<const std::string_view> lines);

}  // namespace recio
