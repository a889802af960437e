// recio/errors/catalogue.cpp: the catalogue and the system error texts.
#include "recio/errors/catalogue.h"

#include "platform/platform.h"

namespace recio::detail {

namespace {

// Indexed by code - 10000. The texts are the system's own, slips included.
constexpr std::string_view ERROR_CATALOGUE[] = {
    "File not open for read",
    "File not open for write",
    "File not found",
    "Record length negative or 0",
    "Buffer allocation failed",
    "Bad iolist specifier",
    "Error in format string",
    "Illegal repeat count",
    "Hollerith count exceeds remaining format string",
    "Format string missing opening (",
    "Format string has unmatched parens",
    "Format string has unmatched quotes",
    "Non-repeatable format descriptor",
    "Attempt to read past end of file",
    "Bad file specification",
    "Format group table overflow",
    "Illegal character in numeric input",
    "No record specified for direct access",
    "Maximum record number exceeded",
    "Illegal file type for namelist directed I/O",
    "Illegal input for namelist directed I/O",
    "Variable not present in current namelist",
    "Variable type or size does not match edit descriptor",
    "Illegal direct access record number",
    "Illegal use of internal file",
    "RECL= only valid for direct access files",
    "BLOCK= only valid for unformatted sequential files",
    "Unable to truncate file after rewind, backspace, or endfile",
    "Entire structures can only be read/written with unformatted I/O",
    "Unconnected or illegal unit specified",
    "Specifications in OPEN statement must match currently open file",
    "Cannot implicitly open for direct access -- record length unknown",
    "Status 'NEW' specified for an existing file",
    "Command not allowed for unit type",
    "QUORL is required for that feature",
    "Bad specification for window",
    "Endian specifier not BIG_ENDIAN or LITTLE_ENDIAN",
    "Cannot ENDIAN convert entire structures",
    "Attempt to read past end of record",
    "Attempt to read past end of record in non-advancing I/O",
    "Illegal specifier for ADVANCE=",
    "Illegal specifier for DELIM=",
    "Illegal specifier for PAD=",
    "SIZE= specified with ADVANCE=YES",
    "EOR= specified with ADVANCE=YES",
    "Cannot DEALLOCATE disassociated pointer or unallocated array",
    "Cannot DEALLOCATE a portion of an original allocation",
    "An allocatable array has already been allocated",
    "Internal or unknown runtime library error",
    "Unknown data type passed to runtime library",
    "Illegal DIM argument to array intrinsic",
    "Size of SOURCE argument to RESHAPE smaller than SHAPE array",
    "SHAPE array for RESHAPE contains a negative value",
    "Unallocated or disassociated array passed to inquiry function",
    "The ncopies argument to REPEAT is negative",
    "The S argument to NEAREST is negative",
    "The ORDER argument to RESHARE is contains an illegal value",
    "Result of TRANSFER with no SIZE is smaller than source",
    "SHAPE array for RESHAPE is zero sized array",
    "VECTOR argument to UNPACK contains insufficient values",
    "Attempt to write a record longer than specified record length",
    "ADVANCE= specified for direct access or unformatted file",
    "NAMELIST name is longer than specified record length",
    "NAMELIST variable name exceeds maximum length",
    "PAD= specified for unformatted file",
    "NAMELIST input contains multiple strided arrays",
    "Expected & or $ as first character for NAMELIST input",
    "NAMELIST group does not match current input group",
    "Pointer or allocatable array not associated or allocated",
    "NAMELIST input contains negative array stride",
    "Runtime memory allocation fails",
    "Illegal rank for matrix argument to MATMUL array instrinsic",
    "Matrix arguments to MATMUL array intrinsic are not conformable",
    "Non-conformal flag value array or conflicting flag values",
    "Control of gradual/abrupt underflow is not supported in this environment",
    "Infinite loop detected in execution of I/O implied do loop",
};
// Ties the number of texts to the range of codes, both ends included. It also catches a comma lost
// between two texts, which would join them into one and shift those after it. It cannot see two
// texts swapped: the position alone gives a text its code, so a new one must not go in the middle.
static_assert(std::size(ERROR_CATALOGUE) == CATALOGUE_LAST - CATALOGUE_FIRST + 1);

// Texts of the codes past the catalogue's end, indexed by code - 10076.
constexpr std::string_view LAYER_EXTENSIONS[] = {
    "Integer value out of range in numeric input",
};
// No + 1 here, because CATALOGUE_LAST itself belongs to the table above: 10076 - 10075 = 1 text.
// Another text at the end needs LAYER_LAST raised with it, or the build stops here.
static_assert(std::size(LAYER_EXTENSIONS) == LAYER_LAST - CATALOGUE_LAST);

}  // namespace

// The view is of a string literal, so it stays valid for the whole run and the caller need not
// copy it. A code outside the layer's range gives an empty view, not an error.
std::string_view catalogueText(std::int32_t code) {
  // Must come first: neither subscript below is checked, and a code under CATALOGUE_FIRST would
  // give a negative index.
  if (!isLayerCode(code)) return {};
  // The extensions follow straight on from the catalogue, so 10076 gives 10076 - 10075 - 1 = 0,
  // their first text.
  if (code > CATALOGUE_LAST) return LAYER_EXTENSIONS[code - CATALOGUE_LAST - 1];
  // For example 10013 gives index 13, "Attempt to read past end of file".
  return ERROR_CATALOGUE[code - CATALOGUE_FIRST];
}

// The codes listed here have fixed wording, so their messages do not depend on what the platform
// would say. The result is an owned string, unlike that of catalogueText(), and the caller may
// keep or extend it.
std::string systemErrorText(std::int32_t code) {
  switch (code) {
    case platform::FILE_NOT_FOUND: return "The system cannot find the file specified.";
    case platform::PATH_NOT_FOUND: return "The system cannot find the path specified.";
    case platform::ACCESS_DENIED: return "Access Denied.";
    case platform::SHARING_VIOLATION:
      return "The process cannot access the file because it is being used by another process.";
    // Two separate codes tell of a full disk, each with its own wording; merging the cases would
    // change one of the messages.
    case platform::HANDLE_DISK_FULL: return "The disk is full.";
    case platform::DISK_FULL: return "There is not enough space on the disk.";
    case platform::INVALID_NAME:
      return "The file name, directory name, or volume label is not syntactically correct.";
    // A code not listed above, zero and negative ones included, goes to the platform unchanged. A
    // new fixed text therefore needs its own case before this one takes effect for it.
    default: return platform::platformErrorText(code);
  }
}

}  // namespace recio::detail
