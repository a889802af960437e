// recio/format/file_statements.h: the OPEN, CLOSE and INQUIRE statements.
//
// Each is one whole statement as the program issues it: the statement lock
// and the statement's name for the report, the run-time options on first
// use, the work of the unit registry (unit_table.h), and any failure
// reported, which ends the program.
#pragma once

#include <cstddef>
#include <cstdint>

namespace recio {

// OPEN with UNIT= and FILE=: an existing file is opened as it is, a missing
// one created. The statement's record buffers are made here if need be.
void openStatement(std::int32_t number, const char* name, std::size_t length);

// CLOSE with UNIT=: the buffer written out, the file kept. A number that is
// not connected is no error.
void closeStatement(std::int32_t number);

// INQUIRE with FILE= and EXIST=: EXIST as the statement stores it, 1 or 0.
std::int32_t inquireStatement(const char* name, std::size_t length);

// Files that belong together: those the program closes from now on wait,
// complete, and take their names together at closeAndReleaseStatement (or
// at a STOP); a program that fails first leaves every name as it was
// (holdFileNames in unit_table.h says more).
void holdFileNamesStatement();
// CLOSE with UNIT= of the last file of such a group: the unit closed, then it
// and every file held back take their names; a name that cannot be taken is
// this CLOSE's failure.
void closeAndReleaseStatement(std::int32_t number);

}  // namespace recio
