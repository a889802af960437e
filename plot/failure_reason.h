// plot/failure_reason.h: the words for why a file operation failed.
//
// A bjt_plot message ends with the reason in the words its users know from
// the system's other programs ("No such file or directory"), without a full
// stop: the line is the program's, not a sentence of the system's. Each of
// the platform's named codes stands for a few system errors; it gets words
// that are true of all of them.
#pragma once

#include <cstdint>
#include <string>

namespace plot {

// The reason for a platform error code (platform/platform.h).
std::string failureReason(std::int32_t code);

}  // namespace plot
