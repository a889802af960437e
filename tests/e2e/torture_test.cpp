// Torture: the real program on thousands of mutated parameter files.
//
// A seeded generator takes a valid parameter file and damages it as a hand,
// an editor or a disk would: bytes deleted, duplicated or swapped, lines
// moved, random characters in the value columns 1-25, huge and tiny
// numbers, lines of megabytes, NUL bytes, no line ends. Every run must end
// with status 0 and a table, or with 255 and exactly one report; never a
// signal, never past its time, and never with the parameter file changed.
//
// Each run has a small file system of its own when one can be mounted
// (root), and a file size limit always, so no table grows large. The count
// is CI-sized; for a longer run by hand:
//   BJT_TORTURE_RUNS=50000 BJT_TORTURE_SEED=7 build-rel/tests/e2e/torture_tests
// (the count is shared among the shards; a failure names its seed and case,
// and BJT_TORTURE_KEEP=DIR keeps the parameter file of every failed case there).
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/expected_files.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

constexpr int SHARDS = 8;
constexpr int CI_RUNS = 2000;                     // over all shards
constexpr double RUN_TIMEOUT_SECONDS = 30;        // a run still going then is a hang
constexpr unsigned long long FILE_LIMIT = 4 << 20;  // no file of a run grows past this

long environmentNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

// Numbers that parameters meet at their edges.
const char* const EDGE_NUMBERS[] = {
    "1.e308",  "1.e309", "-1.e308", "1.e-308", "1.e-320", "4.9e-324", "-0.",        "0.",       "1.e-14",
    "1.e-9",   "1.e-7",  "2.e-10",  "1.e17",   "1.e400",  "NaN",      "-Inf",       "Inf",      "2147483647",
    "2147483648", "-2147483648", "-2147483649", "32766", "32767", "99999999999999999999", "1.5D+3", "  -  ",
    ".",       "+",      "1e",      "1.2.3",   "0.000001", "123456789012345678901234567890",
};

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : random_(seed) {}

  std::string mutate(std::string file) {
    const int count = 1 + pick(4);
    for (int i = 0; i < count; ++i) file = once(std::move(file));
    return file;
  }

 private:
  std::size_t pick(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  char anyByte() { return static_cast<char>(pick(256)); }
  char printable() {
    static const std::string chars = "0123456789+-.eEdDqQ \t,*/:NaIifnx";
    return pick(4) == 0 ? static_cast<char>(32 + pick(95)) : chars[pick(chars.size())];
  }

  // Line starts: the offsets just after each LF (and 0).
  std::vector<std::size_t> lineStarts(const std::string& file) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < file.size(); ++i) {
      if (file[i] == '\n' && i + 1 < file.size()) starts.push_back(i + 1);
    }
    return starts;
  }

  std::string once(std::string file) {
    const std::size_t size = file.size();
    switch (pick(11)) {
      case 0: {  // bytes deleted
        if (size == 0) break;
        const std::size_t at = pick(size);
        file.erase(at, 1 + pick(std::min<std::size_t>(40, size - at)));
        break;
      }
      case 1: {  // bytes duplicated
        if (size == 0) break;
        const std::size_t at = pick(size);
        const std::size_t n = 1 + pick(std::min<std::size_t>(80, size - at));
        file.insert(at, file.substr(at, n));
        break;
      }
      case 2: {  // bytes swapped
        if (size < 2) break;
        std::swap(file[pick(size)], file[pick(size)]);
        break;
      }
      case 3: {  // a line moved
        const auto starts = lineStarts(file);
        const std::size_t from = starts[pick(starts.size())];
        const std::size_t end = file.find('\n', from);
        const std::string line = file.substr(from, end == std::string::npos ? std::string::npos : end - from + 1);
        file.erase(from, line.size());
        const auto rest = lineStarts(file);
        file.insert(std::min(rest[pick(rest.size())], file.size()), line);
        break;
      }
      case 4:
      case 5: {  // random characters in the value columns
        const auto starts = lineStarts(file);
        const std::size_t line = starts[pick(starts.size())];
        const int n = 1 + static_cast<int>(pick(6));
        for (int i = 0; i < n; ++i) {
          const std::size_t at = line + pick(25);
          if (at < file.size()) file[at] = printable();
        }
        break;
      }
      case 6: {  // a huge or tiny number in a value field
        const auto starts = lineStarts(file);
        const std::size_t line = starts[1 + pick(starts.size() > 1 ? starts.size() - 1 : 1) - 1];
        std::string number = EDGE_NUMBERS[pick(sizeof EDGE_NUMBERS / sizeof EDGE_NUMBERS[0])];
        number.insert(0, pick(25 - std::min<std::size_t>(number.size(), 24)), ' ');
        number.resize(std::max<std::size_t>(number.size(), 25), ' ');
        if (line < file.size()) file.replace(line, std::min<std::size_t>(25, file.size() - line), number.substr(0, 25));
        break;
      }
      case 7: {  // a line of megabytes
        if (pick(4) != 0) break;  // rarer: each costs a megabyte or more to read
        const std::size_t length = (1 + pick(2)) << 20;
        const char fill = pick(2) == 0 ? ' ' : printable();
        file.insert(pick(size + 1), std::string(length, fill));
        break;
      }
      case 8: {  // NUL bytes
        const int n = 1 + static_cast<int>(pick(8));
        for (int i = 0; i < n; ++i) file.insert(file.begin() + static_cast<std::ptrdiff_t>(pick(file.size() + 1)), '\0');
        break;
      }
      case 9: {  // no line ends, or CR alone, or LF alone
        const char keep = "\0\r\n"[pick(3)];
        std::string out;
        for (char c : file) {
          if (c == '\r' || c == '\n') {
            if (keep != '\0' && c == keep) out += c;
          } else {
            out += c;
          }
        }
        file = out;
        break;
      }
      case 10: {  // a random byte anywhere, or the file cut short
        if (pick(2) == 0 && size > 0) {
          file[pick(size)] = anyByte();
        } else {
          file.resize(pick(size + 1));
        }
        break;
      }
    }
    return file;
  }

  std::mt19937_64 random_;
};

// The base files the mutations start from: the defaults, and some valid
// variants that reach other parts of the table.
std::vector<std::string> baseFiles() {
  std::vector<std::string> bases{joined(defaultParameterRecords())};
  auto variant = [&](std::size_t field, const char* text, const std::string& eol = "\r\n") {
    std::vector<std::string> fields = defaultFields();
    fields[field] = text;
    bases.push_back(parameterFile(fields, eol));
  };
  variant(5, "                       40");
  variant(6, "                     0.01");
  variant(7, "                      0.5", "\n");
  variant(5, "                       -1", "\r");
  return bases;
}

int reportHeaders(const std::string& err) {
  int n = 0;
  for (const char* header : {"? MERIDEX Runtime Error:\r\n", "? System Error:\r\n", "? Parameter refused:\r\n",
                             "? Table refused:\r\n"}) {
    for (auto at = err.find(header); at != std::string::npos; at = err.find(header, at + 1)) ++n;
  }
  return n;
}

class Torture : public ::testing::TestWithParam<int> {};

TEST_P(Torture, EveryRunEndsInATableOrOneReport) {
  const int shard = GetParam();
  const long runs = environmentNumber("BJT_TORTURE_RUNS", CI_RUNS);
  const std::uint64_t seed = static_cast<std::uint64_t>(environmentNumber("BJT_TORTURE_SEED", 1));
  const char* keep = std::getenv("BJT_TORTURE_KEEP");
  const std::vector<std::string> bases = baseFiles();

  int tables = 0, reports = 0, failures = 0;
  for (long index = shard; index < runs; index += SHARDS) {
    Mutator mutator(seed * 1000003 + static_cast<std::uint64_t>(index));
    const std::string parameters = mutator.mutate(bases[static_cast<std::size_t>(index) % bases.size()]);

    ProgramRun run;
    const bool mounted = ::mount("tmpfs", run.directory().c_str(), "tmpfs", 0, "size=8m") == 0;
    run.putFile("BJT_input_data.txt", parameters);
    run.limit(RLIMIT_FSIZE, FILE_LIMIT);
    // A write past the limit must fail as a write, not kill the program.
    run.ignoreSignal(SIGXFSZ);
    run.timeoutAfter(RUN_TIMEOUT_SECONDS);
    const int status = run.run();
    const bool kept = run.file("BJT_input_data.txt") == parameters;
    const std::string err = run.err();
    const bool tableWritten = status == 0 && run.hasFile("BJT_Transistor_vi.csv") && err.empty() &&
                              run.out().find("Normal exit.") != std::string::npos;
    const bool oneReport = status == 255 && reportHeaders(err) == 1;
    if (mounted) ::umount2(run.directory().c_str(), MNT_DETACH);

    if (status == 0) ++tables;
    if (status == 255) ++reports;
    if (!kept || !(tableWritten || oneReport)) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << " case " << index << ": status " << status
                    << (status == ProgramRun::TIMED_OUT ? " (timed out)" : "") << (kept ? "" : ", parameter file changed")
                    << ", standard error \"" << err.substr(0, 300) << '"';
      if (keep != nullptr) {
        std::ofstream(std::string(keep) + "/torture-" + std::to_string(seed) + "-" + std::to_string(index),
                      std::ios::binary)
            << parameters;
      }
      if (failures >= 5) break;
    }
  }
  // Both ends are reached: the mutations are not all fatal, nor all harmless.
  std::printf("shard %d: %d tables, %d reports\n", shard, tables, reports);
  EXPECT_GT(tables, 0);
  EXPECT_GT(reports, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, Torture, ::testing::Range(0, SHARDS));

}  // namespace
}  // namespace e2e
