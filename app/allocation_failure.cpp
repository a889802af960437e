// app/allocation_failure.cpp: the new handler of the program.
#include "app/allocation_failure.h"

#include <new>

#include "recio/recio.h"

namespace bjt {

namespace {

// Called by operator new in place of throwing, wherever the allocation was.
// The report needs no memory: its lines are composed on the stack, closing
// the units only frees. An allocation that fails while the report runs ends
// the process at once, with the same status.
void allocationFailed() { recio::reportFailure(recio::Code::bufferAllocationFailed); }

}  // namespace

void reportAllocationFailures() { std::set_new_handler(allocationFailed); }

}  // namespace bjt
