// app/refusal.cpp: the three lines of a refusal and the end of the run.
#include "app/refusal.h"

#include <string_view>

#include "recio/recio.h"

namespace bjt {

void refuseRun(const Refusal& refusal) {
  // A refused run writes nothing: what a first run wrote before its table was
  // refused (the parameter file and the notes, held back) is dropped, so the
  // next run is a first run again.
  const std::string_view lines[] = {refusal.heading, refusal.reason, refusal.outcome};
  recio::reportFailure(lines);
}

}  // namespace bjt
