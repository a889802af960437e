// Input record speed: one long line (1, 16 and 64 MiB) and a line of three
// tabs at the widest tab stop, read from a real file through the unit layer:
// the cost follows the bytes of the line, never the tab distance.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "recio/units/record_transport.h"
#include "recio/units/unit_table.h"

namespace {

using namespace recio::detail;

// A file holding `line` and a line end, removed when the benchmark ends.
class LineFile {
 public:
  explicit LineFile(const std::string& line) {
    path_ = (std::filesystem::temp_directory_path() / ("record_bench_" + std::to_string(::getpid()))).string();
    std::ofstream(path_, std::ios::binary) << line << "\r\n";
  }
  ~LineFile() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Opens the file on unit 13, reads one record, closes it.
void readOnce(benchmark::State& state, const std::string& path, std::int32_t tabSize) {
  resetUnitTable();
  if (openUnit(13, path.data(), path.size()) != 0) state.SkipWithError("cannot open");
  Unit* unit = nullptr;
  findUnit(13, StatementKind::read, unit);
  unit->tabSize = tabSize;
  RecordBuffer record;
  if (readRecord(*unit, record) != 0) state.SkipWithError("cannot read");
  benchmark::DoNotOptimize(record.length);
  closeUnit(13);
}

void longLine(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
  const LineFile file(std::string(bytes, 'x'));
  for (auto _ : state) readOnce(state, file.path(), 8);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(longLine)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

void widestTabStop(benchmark::State& state) {
  const LineFile file("ab\t\t\tx");
  for (auto _ : state) readOnce(state, file.path(), 2147483647);
}
BENCHMARK(widestTabStop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
