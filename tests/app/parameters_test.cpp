// The defaults of a run, exactly: the record a first run's own parameter
// file reads back as.
#include "app/parameters.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/parameter_file.h"
#include "tests/support/expected_files.h"

namespace bjt {
namespace {

TEST(Parameters, DefaultsAreWhatTheDefaultFileReadsAs) {
  const std::vector<std::string> records = e2e::defaultParameterRecords();
  ValueColumnsRead file = readValueColumns(records);
  ASSERT_EQ(file.code, 0);
  convertFileUnits(file.values);
  parameters() = TransistorParameters{1, 2, 3, 4, 5, 7, 8, 9};
  setDefaultParameters();
  const TransistorParameters& p = parameters();
  for (const ParameterLine& line : PARAMETER_LINES) {
    if (line.integer()) {
      EXPECT_EQ(p.NIBase, file.values.NIBase);
    } else {
      // To the bit: 2e-7 and 1e-5 are the nearest binary64 values, which is
      // what 200 / 1e9 and 10 / 1e6 give.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(p.*line.real), std::bit_cast<std::uint64_t>(file.values.*line.real))
          << line.name;
    }
  }
}

}  // namespace
}  // namespace bjt
