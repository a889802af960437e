// The parameter file through the program's own READ: every hand-edited field
// of the field table in its place in a whole file, and the defaults written
// by the program read back to the default record.
#include "app/parameter_file.h"

#include <array>
#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/parameters.h"
#include "recio/errors/catalogue.h"
#include "recio/errors/termination.h"
#include "recio/format/statements/statement_in_progress.h"
#include "recio/recio.h"
#include "tests/support/expected_files.h"
#include "tests/support/input_field_cases.h"
#include "tests/support/fake_platform.h"

namespace recio::cases {
using namespace recio::detail;
// Failure messages name the case instead of dumping its bytes.
void PrintTo(const InputFieldCase& c, std::ostream* out) { *out << c.name; }
}  // namespace recio::cases

namespace bjt {
namespace {

using recio::cases::FieldKind;
using recio::cases::InputFieldCase;

const std::string FILE_NAME = "BJT_input_data.txt";
constexpr std::int32_t UNIT = 13;

// The ten records as the program writes them with the defaults.
const std::vector<std::string> DEFAULT_RECORDS = e2e::defaultParameterRecords();

// The eight fields in file order; the record of each is its index + 2.
constexpr std::size_t FIELDS = 8;
constexpr std::size_t NIBASE_FIELD = 5;
constexpr std::size_t REAL_FIELDS[] = {0, 1, 2, 3, 4, 6, 7};

// The fields as bits (reals) or values (the integer), so that one comparison
// shows every field and a sign or NaN payload counts.
using FieldBits = std::array<std::uint64_t, FIELDS>;

FieldBits fieldsOf(const TransistorParameters& p) {
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  return {bits(p.beta),    bits(p.Saturation_Resistance), bits(p.Early_Voltage),
          bits(p.IC0),     bits(p.IBDelta),               static_cast<std::uint64_t>(static_cast<std::int64_t>(p.NIBase)),
          bits(p.V_CEDelta), bits(p.V_CEMax)};
}

// What the default file's fields read as, before the unit conversion.
FieldBits defaultFileFields() { return fieldsOf(TransistorParameters{350, 45, 100, 200, 10, 6, 1, 20}); }

// Distinct from every value any case reads.
constexpr TransistorParameters SENTINEL{-777.25, -777.25, -777.25, -777.25, -777.25, -777, -777.25, -777.25};

std::string fileOf(const std::vector<std::string>& records) { return e2e::joined(records); }

class ParameterFile : public ::testing::Test {
 protected:
  void SetUp() override {
    recio::detail::resetRecordLayer();
    savedHook_ = recio::detail::exitHook;
    parameters() = SENTINEL;
  }
  void TearDown() override {
    recio::detail::resetRecordLayer();
    recio::detail::exitHook = savedHook_;
  }

  // OPEN, the program's READ, CLOSE, as the driver issues them; the status the
  // program ended with, or 0 when it went on.
  std::int32_t readFile(const std::string& bytes) {
    os.files[FILE_NAME] = fake::FakeFile{bytes};
    try {
      recio::openStatement(UNIT, FILE_NAME.data(), FILE_NAME.size());
      readParameterFile(UNIT);
      recio::closeStatement(UNIT);
    } catch (const fake::ProgramExit& exit) {
      return exit.status;
    }
    return 0;
  }

  fake::FakePlatform os;

 private:
  recio::detail::ExitHook savedHook_ = nullptr;
};

class FieldInItsRecord : public ParameterFile, public ::testing::WithParamInterface<InputFieldCase> {};

// A real case goes into one of the seven real records, a different one from
// case to case, so every item of the READ meets some of the table; an
// integer case goes into record 7.
std::size_t fieldFor(const InputFieldCase& c) {
  if (c.kind == FieldKind::Integer) return NIBASE_FIELD;
  const std::size_t index = static_cast<std::size_t>(&c - recio::cases::INPUT_FIELD_CASES);
  return REAL_FIELDS[index % std::size(REAL_FIELDS)];
}

TEST_P(FieldInItsRecord, ReadsAsItsValueOrEndsTheProgramWithItsReport) {
  const InputFieldCase& c = GetParam();
  const std::size_t field = fieldFor(c);
  std::vector<std::string> records = DEFAULT_RECORDS;
  records[field + 1] = std::string(c.record);
  const std::string bytes = fileOf(records);

  const std::int32_t status = readFile(bytes);

  FieldBits expected = defaultFileFields();
  if (c.error == 0) {
    ASSERT_EQ(status, 0) << os.standardError;
    expected[field] = c.kind == FieldKind::Real ? c.realBits
                                                : static_cast<std::uint64_t>(static_cast<std::int64_t>(c.integer));
    EXPECT_EQ(os.standardError, "");
  } else {
    ASSERT_EQ(status, -1);
    EXPECT_EQ(os.standardError, "? MERIDEX Runtime Error:\r\n? " + std::string(recio::detail::catalogueText(c.error)) +
                                    "\r\n? READ(UNIT=13,...\n");
    // The fields before the failing one were stored; it and those after keep
    // what they held.
    const FieldBits untouched = fieldsOf(SENTINEL);
    for (std::size_t i = field; i < FIELDS; ++i) expected[i] = untouched[i];
  }
  EXPECT_EQ(fieldsOf(parameters()), expected) << "field " << field;
  EXPECT_EQ(os.standardOutput, "");
  EXPECT_EQ(os.files[FILE_NAME].data, bytes);  // only read, never rewritten
  EXPECT_EQ(os.openHandles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldInItsRecord, ::testing::ValuesIn(recio::cases::INPUT_FIELD_CASES),
                         [](const ::testing::TestParamInfo<InputFieldCase>& info) { return info.param.name; });

TEST_F(ParameterFile, DefaultsWrittenByTheProgramReadBackToTheDefaultRecord) {
  setDefaultParameters();
  const FieldBits defaults = fieldsOf(parameters());
  recio::openStatement(UNIT, FILE_NAME.data(), FILE_NAME.size());
  writeParameterFile(UNIT);
  recio::closeStatement(UNIT);
  const std::string written = os.files[FILE_NAME].data;
  ASSERT_EQ(written, fileOf(DEFAULT_RECORDS));

  parameters() = SENTINEL;
  ASSERT_EQ(readFile(written), 0) << os.standardError;
  EXPECT_EQ(fieldsOf(parameters()), defaultFileFields());
  convertFileUnits();
  EXPECT_EQ(fieldsOf(parameters()), defaults);
  // 200 / 1e9 and 10 / 1e6 are the binary64 values nearest to 2e-7 and 1e-5.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(parameters().IC0), std::bit_cast<std::uint64_t>(2e-7));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(parameters().IBDelta), std::bit_cast<std::uint64_t>(1e-5));
}

// The file is read in loads of 8192 bytes: a title of 8191 bytes puts its CR
// last in the first load and its LF first in the next, one of 8192 the CR
// first; a longer one spans three loads.
TEST_F(ParameterFile, AnyTitleIsSkippedWhereverTheBufferLoadsEnd) {
  for (std::size_t length : {0, 8190, 8191, 8192, 20000}) {
    recio::detail::resetRecordLayer();
    parameters() = SENTINEL;
    std::vector<std::string> records = DEFAULT_RECORDS;
    records[0] = std::string(length, 'T');
    ASSERT_EQ(readFile(fileOf(records)), 0) << length << os.standardError;
    EXPECT_EQ(fieldsOf(parameters()), defaultFileFields()) << "title of " << length;
  }
}

}  // namespace
}  // namespace bjt
