// Output editing speed: ns per value for the program's real forms (F5.1 in
// table rows, F4.1 in the header, G25.15 in the parameter file, list-directed
// G) beside std::to_chars and snprintf on the same values.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "recio/format/editing/output_editing.h"
#include "recio/format/templates/template.h"

namespace {

using namespace recio::detail;

// A fixed linear congruential sequence, so every run edits the same values.
std::vector<double> values(double low, double high, std::size_t count) {
  std::vector<double> v;
  std::uint64_t state = 12345;
  for (std::size_t i = 0; i < count; ++i) {
    // Unsigned arithmetic wraps modulo 2^64, which is the modulus of the sequence; a signed state
    // would overflow with undefined behaviour.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift keeps the top 53 bits, which a double holds exactly, and the divisor is 2^53, so
    // the fraction lies in [0, 1). With low 0 and high 30, a fraction of 0.5 gives 15.
    v.push_back(low + (high - low) * static_cast<double>(state >> 11) / 9007199254740992.0);
  }
  return v;
}

const std::vector<double>& currents() {  // collector currents of a row, mA
  // Built on the first call and kept until exit, so the reference stays valid and the timed loops
  // never pay for generating values.
  static const std::vector<double> v = values(0.0, 30.0, 4096);
  return v;
}
const std::vector<double>& voltages() {  // knee and grid voltages, V
  static const std::vector<double> v = [] {
    std::vector<double> grid = values(0.0, 1.0, 2048);
    // Repeated addition carries its rounding along: the fourth point is 0.30000000000000004, not
    // 0.3, so the editors also meet values just off a tenth.
    for (double x = 0.0; x <= 20.0; x += 0.1) grid.push_back(x);
    return grid;
  }();
  return v;
}
const std::vector<double>& parameters() {  // parameter-file values and their kin
  static const std::vector<double> v = [] {
    std::vector<double> p = {350.0, 45.0, 100.0, 2e-7 * 1e9, 1e-5 * 1e6, 1.0, 20.0, 0.2, 1e-7, 0.05};
    // 1014 generated values after the ten fixed ones make 1024.
    for (double x : values(1e-3, 1e4, 1014)) p.push_back(x);
    return p;
  }();
  return v;
}

EditDescriptor parsed(const char* text) {
  static ParsedFormat format;  // one descriptor at a time; copied out
  parseTemplate(text, format);
  // Only the first descriptor is returned, so a template passed here should hold a single one.
  return format[0];
}

void editWith(benchmark::State& state, const char* templ, const std::vector<double>& v) {
  // Parsed before the loop, so the timing covers editing alone.
  const EditDescriptor d = parsed(templ);
  RecordBuffer record;
  record.reserve(64);
  std::size_t i = 0;
  for (auto _ : state) {
    record.clear();
    editReal(d, v[i], EditingState{}, record);
    benchmark::DoNotOptimize(record.data.get());
    // A compare instead of a remainder keeps a division out of the timed work. v must not be
    // empty, since v[i] is read before this test.
    if (++i == v.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Edit_F5_1_currents(benchmark::State& s) { editWith(s, "(f5.1)", currents()); }
void BM_Edit_F5_1_voltages(benchmark::State& s) { editWith(s, "(f5.1)", voltages()); }
void BM_Edit_F4_1_currents(benchmark::State& s) { editWith(s, "(f4.1)", currents()); }
void BM_Edit_G25_15_parameters(benchmark::State& s) { editWith(s, "(g25.15)", parameters()); }

void BM_EditList_parameters(benchmark::State& state) {
  const std::vector<double>& v = parameters();
  RecordBuffer record;
  record.reserve(64);
  std::size_t i = 0;
  for (auto _ : state) {
    record.clear();
    // List-directed editing takes no descriptor, hence a loop of its own beside editWith.
    editListReal(v[i], EditingState{}, record);
    benchmark::DoNotOptimize(record.data.get());
    if (++i == v.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void toChars(benchmark::State& state, const std::vector<double>& v, std::chars_format form, int precision) {
  char out[64];
  std::size_t i = 0;
  for (auto _ : state) {
    // Writes neither padding nor a terminating null, so it does less than the fixed-width forms it
    // is compared with.
    auto result = std::to_chars(out, out + sizeof out, v[i], form, precision);
    benchmark::DoNotOptimize(result.ptr);
    benchmark::DoNotOptimize(out);
    if (++i == v.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ToChars_fixed1_currents(benchmark::State& s) { toChars(s, currents(), std::chars_format::fixed, 1); }
void BM_ToChars_general15_parameters(benchmark::State& s) {
  toChars(s, parameters(), std::chars_format::general, 15);
}

void printfLike(benchmark::State& state, const std::vector<double>& v, const char* pattern) {
  char out[64];
  std::size_t i = 0;
  for (auto _ : state) {
    // The pattern is interpreted on each call, whereas editWith reuses a descriptor parsed once.
    int n = std::snprintf(out, sizeof out, pattern, v[i]);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(out);
    if (++i == v.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Snprintf_5_1f_currents(benchmark::State& s) { printfLike(s, currents(), "%5.1f"); }
// Width 25 and 15 significant digits mirror g25.15, blank padding included.
void BM_Snprintf_25_15g_parameters(benchmark::State& s) { printfLike(s, parameters(), "%25.15g"); }

BENCHMARK(BM_Edit_F5_1_currents);
BENCHMARK(BM_Edit_F5_1_voltages);
BENCHMARK(BM_Edit_F4_1_currents);
BENCHMARK(BM_Edit_G25_15_parameters);
BENCHMARK(BM_EditList_parameters);
BENCHMARK(BM_ToChars_fixed1_currents);
BENCHMARK(BM_ToChars_general15_parameters);
BENCHMARK(BM_Snprintf_5_1f_currents);
BENCHMARK(BM_Snprintf_25_15g_parameters);

}  // namespace

// Supplies main, which runs the benchmarks registered above, or those picked by
// --benchmark_filter.
BENCHMARK_MAIN();
