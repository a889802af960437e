// tests/windows/failing_memory.cpp: operator new that fails from a chosen allocation on.
#include "tests/windows/failing_memory.h"

#include <cstdlib>
#include <new>

namespace {

std::uint64_t allocationCount = 0;
std::uint64_t failingFrom = 0;

void* allocate(std::size_t size) {
  // Allocations are counted only while a limit is set. With failingFrom 3, two succeed, then the
  // third and all later ones throw.
  if (failingFrom != 0 && ++allocationCount >= failingFrom) throw std::bad_alloc();
  // malloc(0) may return null, which would pass for exhausted memory, so one byte is asked for.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

namespace wintest {

void failAllocationsFrom(std::uint64_t from) {
  // Counting starts afresh with each new limit.
  allocationCount = 0;
  failingFrom = from;
}

}  // namespace wintest

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// Memory comes from malloc above, so every delete form must hand it to free.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
