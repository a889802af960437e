// tests/support/layer_fixture.h: what the record layer's tests share, from
// the units to the statements and the reports.
//
// Each test is a "program" of its own: the table is emptied and the options
// forgotten before and after it. FakeLayer runs on the in-memory platform;
// RealFiles works in a fresh temporary directory on the real one.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recio/errors/report.h"
#include "recio/format/statements/statement_in_progress.h"
#include "recio/recio.h"
#include "recio/units/record_buffer.h"
#include "recio/units/record_transport.h"
#include "recio/units/runtime_options.h"
#include "recio/units/unit_table.h"
#include "tests/support/fake_platform.h"

namespace recio::testing {
using namespace recio::detail;

// The status the program ended with, or -999 when it did not end.
inline std::int32_t exitStatusOf(const std::function<void()>& program) {
  try {
    program();
  } catch (const fake::ProgramExit& exit) {
    return exit.status;
  }
  return -999;
}

// Ends one record holding `text` on the unit, as a WRITE would.
inline std::int32_t writeRecord(Unit& unit, const std::string& text, bool listDirected = false) {
  RecordBuffer record;
  if (std::int32_t rc = record.append(text.data(), text.size())) return rc;
  return endOutputRecord(unit, record, false, listDirected);
}

inline Unit* unitNumbered(std::int32_t number) {
  for (const auto& unit : unitTable().units) {
    if (unit->number == number) return unit.get();
  }
  return nullptr;
}

// Unit numbers in table order.
inline std::vector<std::int32_t> tableNumbers() {
  std::vector<std::int32_t> numbers;
  for (const auto& unit : unitTable().units) numbers.push_back(unit->number);
  return numbers;
}

inline void openOrFail(std::int32_t number, const std::string& name) {
  ASSERT_EQ(openUnit(number, name.data(), name.size()), 0) << name;
}

// A formatted WRITE of whole records on a unit number, run as the statement
// layer runs one: any failure is reported and ends the program.
inline void writeStatement(std::int32_t number, const std::vector<std::string>& records) {
  beginStatement(StatementKind::write, StatementUnit::ofNumber(number));
  Unit* unit = nullptr;
  if (std::int32_t rc = findOrConnectUnit(number, StatementKind::write, unit)) reportError(rc);
  if (std::int32_t rc = startOutputTransfer(*unit)) reportError(rc);
  for (const std::string& text : records) {
    if (std::int32_t rc = writeRecord(*unit, text, number == DEFAULT_UNIT)) reportError(rc);
  }
  endStatement();
}

// A READ of `count` records; their texts are returned.
inline std::vector<std::string> readStatement(std::int32_t number, int count) {
  beginStatement(StatementKind::read, StatementUnit::ofNumber(number));
  Unit* unit = nullptr;
  if (std::int32_t rc = findOrConnectUnit(number, StatementKind::read, unit)) reportError(rc);
  if (std::int32_t rc = startInputTransfer(*unit)) reportError(rc);
  std::vector<std::string> texts;
  RecordBuffer record;
  for (int i = 0; i < count; ++i) {
    if (std::int32_t rc = readRecord(*unit, record)) reportError(rc);
    texts.emplace_back(record.data.get(), record.length);
  }
  endStatement();
  return texts;
}

class FakeLayer : public ::testing::Test {
 protected:
  void SetUp() override { resetRecordLayer(); }
  void TearDown() override { resetRecordLayer(); }

  fake::FakePlatform os;
};

class RealFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    resetRecordLayer();
    std::string pattern = (std::filesystem::temp_directory_path() / "recio_units_XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    directory_ = name.data();
  }
  void TearDown() override {
    resetRecordLayer();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  std::string path(const std::string& name) const { return directory_ + "/" + name; }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string content(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
  // The names in the directory, sorted; hidden ones included.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string directory_;
};

}  // namespace recio::testing
