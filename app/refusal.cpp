// app/refusal.cpp: the three lines of a refusal and the end of the run.
#include "app/refusal.h"

#include "recio/errors/report.h"
#include "recio/errors/termination.h"
#include "recio/units/unit_table.h"

namespace bjt {

void refuseRun(const Refusal& refusal) {
  // A refused run writes nothing: what a first run wrote before its table was
  // refused (the parameter file and the notes, held back) is dropped, so the
  // next run is a first run again.
  (void)recio::detail::closeAllUnits(false);
  recio::detail::writeReportLine(refusal.heading);
  recio::detail::writeReportLine(refusal.reason);
  recio::detail::writeReportLine(refusal.outcome);
  recio::detail::endProgram(-1);
}

}  // namespace bjt
