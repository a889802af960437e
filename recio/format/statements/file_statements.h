// recio/format/statements/file_statements.h: OPEN, CLOSE, INQUIRE and REWIND as whole statements.
//
// Each runs under its own name (the one an error report shows) and hands
// the work to the unit table (recio/units/unit_table.h); a failure is
// reported or handed back as the caller says.
#pragma once

#include <cstdint>
#include <string_view>

#include "recio/format/statements/statement_in_progress.h"
#include "recio/units/unit_table.h"

namespace recio::detail {

// OPEN with UNIT= and FILE= (recio::openStatement, recio::executeOpen), and
// STATUS= and ACTION= as `specifiers` say.
std::int32_t openStatement(std::int32_t number, std::string_view name, const OpenSpecifiers& specifiers,
                           OnFailure onFailure);

// REWIND with UNIT= (recio::rewindStatement, recio::executeRewind).
std::int32_t rewindStatement(std::int32_t number, OnFailure onFailure);

// CLOSE with UNIT= (recio::closeStatement, recio::executeClose).
std::int32_t closeStatement(std::int32_t number, OnFailure onFailure);

// INQUIRE with FILE= and EXIST= (recio::inquireStatement,
// recio::executeInquire); `exists` is false after a failure.
std::int32_t inquireStatement(std::string_view name, bool& exists, OnFailure onFailure);

// The file names held back from the next CLOSE on, and the CLOSE that
// releases them (recio::holdFileNamesStatement,
// recio::closeAndReleaseStatement); a failure of the CLOSE is reported.
void holdFileNamesStatement();
void closeAndReleaseStatement(std::int32_t number);

}  // namespace recio::detail
