// tests/windows/failing_memory.h: memory that runs out on demand, in the test program that links it.
//
// failing_memory.cpp replaces operator new for the whole program: from a
// chosen allocation on, every one fails with std::bad_alloc, as when memory
// runs out. Only the calls a test runs inside withMemoryFailingFrom meet it.
#pragma once

#include <cstdint>

namespace wintest {

// Every allocation from the `from`-th on (counted from 1) fails; 0 fails none.
void failAllocationsFrom(std::uint64_t from);

// Runs `call` with every allocation from the `from`-th on failing; what it returns.
template <typename Call>
auto withMemoryFailingFrom(std::uint64_t from, Call call) {
  struct Restore {
    ~Restore() { failAllocationsFrom(0); }
  } restore;
  failAllocationsFrom(from);
  return call();
}

}  // namespace wintest
