// app/allocation_failure.h: memory that cannot be had ends the program in a report.
//
// The record I/O layer reports a record buffer it cannot get as
// recio::Code::bufferAllocationFailed ("Buffer allocation failed") and ends
// the program with status -1. Every
// other allocation, of the program's arrays or inside the standard
// containers the layer uses, would throw std::bad_alloc, which nothing
// catches: the process would die of a signal. The program makes them all
// one: its new handler reports bufferAllocationFailed for the statement in
// progress and ends the program with status -1. The layer installs no handler of its own,
// so a host program keeps whatever handling it chose.
#pragma once

namespace bjt {

// Installs the handler for the whole process; the program's entry calls it
// before anything else.
void reportAllocationFailures();

}  // namespace bjt
