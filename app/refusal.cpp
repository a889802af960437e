// app/refusal.cpp: the three lines of a refusal and the end of the run.
#include "app/refusal.h"

#include "recio/errors/report.h"
#include "recio/errors/termination.h"

namespace bjt {

void refuseRun(const Refusal& refusal) {
  recio::writeReportLine(refusal.heading);
  recio::writeReportLine(refusal.reason);
  recio::writeReportLine(refusal.outcome);
  recio::endProgram(-1);
}

}  // namespace bjt
