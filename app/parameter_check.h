// app/parameter_check.h: bjt_vi --check, the parameter file read as a run reads it and explained.
//
// The check asks what a run asks (does the parameter file exist), takes the
// file's records as a run's READ takes them (the same record transport, with
// TABSIZE and the record terminator of the run-time options) and reads them
// with the run's own READ statement and template, from an internal file, so
// that every field reads to the bit as in a run but a failure comes back as
// a code instead of a report. It then prints, for each parameter, its line,
// the text of columns 1-25, the value in the file's units and in SI and what
// a run makes of it; says when a field reads other than it looks (a value
// cut at column 25, no decimal point, blank, text past column 25, a decimal
// comma, a label one line off), the cause before what follows from it, and
// where a READ would fail; marks a value line after the ninth, never read;
// gives the refusal a run would print, an older table the run's OPEN would
// fail on, or the table's size; and ends with status 0 when a run would go
// ahead cleanly, 1 otherwise.
//
// Nothing is created or written, and nothing is held: the parameter file is
// read through a handle that only reads and lets every other program in, and
// what a run's OPENs would meet (the parameter file opened for reading and
// writing; the table and, on a first run, all three names written in their
// folder) is asked of the platform without opening anything for writing
// (writeRefusal), so that a check beside running programs never makes one of
// them fail. A file that is not a regular file (a FIFO, a device) is not
// opened at all, since reading would take what a run would read.
#pragma once

namespace bjt {

// Prints the check on standard output and ends the process. Does not return.
[[noreturn]] void checkParameterFile();

}  // namespace bjt
