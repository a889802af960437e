// app/refusal.cpp: the three lines of a refusal and the end of the run.
#include "app/refusal.h"

#include "recio/errors/report.h"
#include "recio/errors/termination.h"

namespace bjt {

void refuseRun(const Refusal& refusal) {
  recio::detail::writeReportLine(refusal.heading);
  recio::detail::writeReportLine(refusal.reason);
  recio::detail::writeReportLine(refusal.outcome);
  recio::detail::endProgram(-1);
}

}  // namespace bjt
