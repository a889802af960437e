// Whole runs with each allocation they make failed in turn, as memory runs
// out: every one ends in the report of "Buffer allocation failed" and status
// -1, never in an exception that nothing catches. Each run is a child process of its own,
// so what a failed run leaves half-made (a template parsed once and kept,
// say) cannot change the runs after it; the child ends in the exit hook.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "app/allocation_failure.h"
#include "recio/errors/termination.h"
#include "tests/support/in_process_run.h"
#include "tests/support/expected_files.h"

namespace {

// Counted allocations; the one numbered `failingAllocation` fails. 0 fails none.
std::uint64_t allocationCount = 0;
std::uint64_t failingAllocation = 0;

void* allocate(std::size_t size) {
  for (;;) {
    const bool fails = ++allocationCount == failingAllocation;
    if (void* memory = fails ? nullptr : std::malloc(size == 0 ? 1 : size)) return memory;
    // What operator new does when memory runs out.
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

// As the library's: the handler first, null in place of the exception.
void* allocateOrNull(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace bjt::testing {
namespace {

const std::string PARAMETER_FILE = "BJT_input_data.txt";
const std::string ALLOCATION_REPORT = "? MERIDEX Runtime Error:\r\n? Buffer allocation failed\r\n";

struct Outcome {
  bool ended = false;  // the child ended by itself, not by a signal
  std::int32_t status = 0;
  std::string out, err;
  bool parameterFileKept = false;
  std::uint64_t allocations = 0;
};

void putText(int fd, const std::string& text) {
  const std::uint64_t size = text.size();
  (void)!::write(fd, &size, sizeof size);
  (void)!::write(fd, text.data(), text.size());
}

bool takeText(FILE* in, std::string& text) {
  std::uint64_t size = 0;
  if (std::fread(&size, sizeof size, 1, in) != 1) return false;
  text.resize(size);
  return std::fread(text.data(), 1, size, in) == size;
}

// The child's run and where its outcome goes.
InProcessRun* childRun = nullptr;
int childChannel = -1;

// The program ends in the exit hook, just before the process would: the
// child sends what the run left and ends. So the end needs no exception
// (the fake's), which could not pass through a noexcept operator new.
void sendOutcome(std::int32_t status) {
  failingAllocation = 0;
  const std::uint64_t made = allocationCount;
  (void)!::write(childChannel, &status, sizeof status);
  (void)!::write(childChannel, &made, sizeof made);
  putText(childChannel, childRun->os.standardOutput);
  putText(childChannel, childRun->os.standardError);
  auto kept = childRun->os.files.find(PARAMETER_FILE);
  putText(childChannel, kept == childRun->os.files.end() ? std::string() : kept->second.data);
  ::_exit(0);
}

// One run of the program in a child, allocation `nth` failing; a reading run
// finds `parameters` as its parameter file.
Outcome runChild(std::uint64_t nth, const std::string& parameters) {
  int channel[2];
  if (::pipe(channel) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    childChannel = channel[1];
    InProcessRun run;
    childRun = &run;
    if (!parameters.empty()) run.os.files[PARAMETER_FILE].data = parameters;
    recio::detail::exitHook = sendOutcome;
    reportAllocationFailures();
    allocationCount = 0;
    failingAllocation = nth;
    // Anything else is no end through the program's one way out; the child
    // must not go on into the rest of the tests either.
    try {
      run.run();
    } catch (...) {
    }
    ::_exit(3);
  }
  ::close(channel[1]);
  Outcome outcome;
  FILE* in = ::fdopen(channel[0], "rb");
  std::string kept;
  const bool complete = std::fread(&outcome.status, sizeof outcome.status, 1, in) == 1 &&
                        std::fread(&outcome.allocations, sizeof outcome.allocations, 1, in) == 1 &&
                        takeText(in, outcome.out) && takeText(in, outcome.err) && takeText(in, kept);
  std::fclose(in);
  int wstatus = 0;
  ::waitpid(child, &wstatus, 0);
  outcome.ended = complete && WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
  outcome.parameterFileKept = parameters.empty() || kept == parameters;
  return outcome;
}

// The report of "Buffer allocation failed", whole: with the unit line of the statement it
// met, or, between statements, of the statement before.
bool isAllocationReport(const std::string& err) {
  if (err.rfind(ALLOCATION_REPORT, 0) != 0) return false;
  const std::string rest = err.substr(ALLOCATION_REPORT.size());
  return rest.rfind("? ", 0) == 0 && rest.find("(UNIT=") != std::string::npos && rest.size() >= 5 &&
         rest.compare(rest.size() - 5, 5, ",...\n") == 0 && rest.find('\n') == rest.size() - 1;
}

void everyAllocationFailedInTurn(const std::string& parameters) {
  const Outcome clean = runChild(0, parameters);
  ASSERT_TRUE(clean.ended);
  ASSERT_EQ(clean.status, 0) << clean.err;
  ASSERT_GT(clean.allocations, 10u);
  for (std::uint64_t nth = 1; nth <= clean.allocations; ++nth) {
    const Outcome failed = runChild(nth, parameters);
    ASSERT_TRUE(failed.ended) << "allocation " << nth << " of " << clean.allocations
                              << ": the run did not end through its one way out";
    EXPECT_EQ(failed.status, -1) << "allocation " << nth;
    EXPECT_TRUE(isAllocationReport(failed.err)) << "allocation " << nth << ": " << failed.err;
    EXPECT_EQ(clean.out.rfind(failed.out, 0), 0u) << "allocation " << nth << ": " << failed.out;
    EXPECT_TRUE(failed.parameterFileKept) << "allocation " << nth;
  }
}

TEST(AllocationFailure, FirstRunEndsInOneReportWhereverMemoryRunsOut) { everyAllocationFailedInTurn(""); }

TEST(AllocationFailure, ReadingRunEndsInOneReportWhereverMemoryRunsOut) {
  std::vector<std::string> fields = e2e::defaultFields();
  fields[5] = "40";  // rows of two record loads and more
  everyAllocationFailedInTurn(e2e::parameterFile(fields));
}

}  // namespace
}  // namespace bjt::testing
