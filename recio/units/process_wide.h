// recio/units/process_wide.h: how the layer's process-wide objects are declared.
//
// The unit table and the statement in progress are made before any code
// runs, with no guard on the way to them (every transfer asks for them), and
// constinit has the compiler hold to that. A standard library whose
// std::vector has no constant constructor yet (the WebAssembly build's
// libc++ 13) cannot have that checked: there the two are made by the start-up
// code, before main and before anything that could ask for them.
#pragma once

#include <version>

#if defined(__cpp_lib_constexpr_vector)
#define RECIO_PROCESS_WIDE constinit
#else
#define RECIO_PROCESS_WIDE
#endif
