// recio/recio.cpp: the face's statements, each handed to the room that carries it out.
//
// The plain form reports a failure and the execute form hands its code back;
// the statements themselves are recio/format/statements', the texts of the
// codes the catalogue's (recio/errors/catalogue.h).
#include "recio/recio.h"

#include "recio/errors/catalogue.h"
#include "recio/format/statements/file_statements.h"
#include "recio/format/statements/formatted_input.h"
#include "recio/format/statements/formatted_output.h"
#include "recio/format/statements/stop_statement.h"

namespace recio {

using detail::OnFailure;

void write(const IoStatement& statement) { (void)detail::writeStatement(statement, OnFailure::report); }
std::int32_t executeWrite(const IoStatement& statement) {
  return detail::writeStatement(statement, OnFailure::handBack);
}
void read(const IoStatement& statement) { (void)detail::readStatement(statement, OnFailure::report); }
std::int32_t executeRead(const IoStatement& statement) { return detail::readStatement(statement, OnFailure::handBack); }

void openStatement(std::int32_t number, std::string_view name) {
  (void)detail::openStatement(number, name, OnFailure::report);
}
std::int32_t executeOpen(std::int32_t number, std::string_view name) {
  return detail::openStatement(number, name, OnFailure::handBack);
}

void closeStatement(std::int32_t number) { (void)detail::closeStatement(number, OnFailure::report); }
std::int32_t executeClose(std::int32_t number) { return detail::closeStatement(number, OnFailure::handBack); }

std::int32_t inquireStatement(std::string_view name) {
  bool exists = false;
  (void)detail::inquireStatement(name, exists, OnFailure::report);
  return exists ? 1 : 0;
}
std::int32_t executeInquire(std::string_view name, bool& exists) {
  return detail::inquireStatement(name, exists, OnFailure::handBack);
}

void holdFileNamesStatement() { detail::holdFileNamesStatement(); }
void closeAndReleaseStatement(std::int32_t number) { detail::closeAndReleaseStatement(number); }

std::string errorMessage(std::int32_t code) {
  if (detail::isCatalogueCode(code)) return std::string(detail::catalogueText(code));
  return detail::systemErrorText(code);
}

void stopProgram() { detail::stopStatement(); }
void stopProgram(std::string_view code) { detail::stopStatement(code); }

}  // namespace recio
