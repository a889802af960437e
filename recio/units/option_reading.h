// recio/units/option_reading.h: the run-time options read from the environment.
//
// ZEPHRA_RT_FLAGS's switches into RuntimeOptions (runtime_options.h), and
// TABSIZE; both are read once per process.
#pragma once

#include <cstdint>
#include <string_view>

#include "recio/units/runtime_options.h"

namespace recio::detail {

// Applies one value of ZEPHRA_RT_FLAGS to `options`, writing a warning for
// each unknown switch.
void parseRuntimeOptions(std::string_view value, RuntimeOptions& options);

// The tab stop distance: TABSIZE on the first call, the kept value after.
std::int32_t readTabSize();

// Forgets the options and the tab size, so that the next statement and the
// next connection read the environment again. For tests, which run many
// programs in one process.
void forgetRuntimeOptions();

}  // namespace recio::detail
