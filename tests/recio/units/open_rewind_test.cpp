// OPEN's STATUS= and ACTION= with their refusals, and REWIND: what a unit
// reads and writes after it, on the fake platform and on real files.
#include <sys/stat.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/layer_fixture.h"

namespace recio::testing {
namespace {

constexpr std::int32_t UNIT = 20;
const std::string NAME = "data.txt";

// One record of text, or the code of the READ that wanted one.
std::string readLine(std::int32_t unit = UNIT) {
  std::string text(8, '#');
  const std::int32_t rc = executeRead(UnitDesignation::unit(unit), FormatDesignation::of("(a)"), std::span(text));
  if (rc != 0) return "error " + std::to_string(rc);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::int32_t writeLines(const std::vector<std::string>& lines, std::int32_t unit = UNIT) {
  for (const std::string& line : lines) {
    if (std::int32_t rc = executeWrite(UnitDesignation::unit(unit), FormatDesignation::of("(a)"), line)) return rc;
  }
  return 0;
}

using OpenOptionsOnFake = FakeLayer;

TEST_F(OpenOptionsOnFake, StatusSaysWhatTheFileMustBe) {
  using S = OpenStatus;
  struct Case {
    const char* what;
    bool there;  // the file stands before the OPEN, holding "old"
    OpenOptions options;
    std::int32_t rc;
    bool write;         // the program writes "new" and closes the unit
    const char* after;  // what stands under the name then; nullptr for nothing
  } const cases[] = {
      {"old, there", true, {.status = S::old}, 0, false, "old"},
      {"old, not there", false, {.status = S::old}, NO_SUCH_FILE, false, nullptr},
      {"new, there", true, {.status = S::newFile}, STATUS_NEW_FOR_EXISTING_FILE, false, "old"},
      {"new, not there", false, {.status = S::newFile}, 0, true, "new\r\n"},
      {"replace, nothing written", true, {.status = S::replace}, 0, false, ""},
      {"replace, written", true, {.status = S::replace}, 0, true, "new\r\n"},
      {"replace, not there", false, {.status = S::replace}, 0, false, ""},
      {"unknown, opened and closed", true, {}, 0, false, "old"},
      {"read, not there", false, {.action = OpenAction::read}, NO_SUCH_FILE, false, nullptr},
      {"write, not there", false, {.action = OpenAction::write}, 0, true, "new\r\n"},
  };
  for (const Case& c : cases) {
    resetRecordLayer();
    os.files.clear();
    if (c.there) os.files[NAME] = fake::FakeFile{"old"};
    EXPECT_EQ(executeOpen(UNIT, NAME, c.options), c.rc) << c.what;
    if (c.rc != 0) {
      EXPECT_EQ(unitNumbered(UNIT), nullptr) << c.what;
    }
    if (c.write) {
      EXPECT_EQ(writeLines({"new"}), 0) << c.what;
    }
    EXPECT_EQ(executeClose(UNIT), 0) << c.what;
    EXPECT_EQ(os.files.contains(NAME), c.after != nullptr) << c.what;
    if (c.after != nullptr) {
      EXPECT_EQ(os.files[NAME].data, c.after) << c.what;
    }
    EXPECT_EQ(os.files.size(), c.after != nullptr ? 1u : 0u) << c.what;  // nothing hidden left
  }
}

TEST_F(OpenOptionsOnFake, ActionSaysWhatTheUnitDoes) {
  os.files[NAME] = fake::FakeFile{"line\r\n"};
  ASSERT_EQ(executeOpen(UNIT, NAME, {.action = OpenAction::read}), 0);
  EXPECT_EQ(writeLines({"x"}), FILE_NOT_OPEN_FOR_WRITE);
  EXPECT_EQ(readLine(), "line");
  ASSERT_EQ(executeClose(UNIT), 0);

  ASSERT_EQ(executeOpen(UNIT, NAME, {.action = OpenAction::write}), 0);
  EXPECT_EQ(readLine(), "error " + std::to_string(FILE_NOT_OPEN_FOR_READ));
  EXPECT_EQ(writeLines({"x"}), 0);
  ASSERT_EQ(executeClose(UNIT), 0);
  EXPECT_EQ(os.files[NAME].data, "x\r\n");

  // A file this user may not write opens for reading alone, and is read.
  os.files[NAME] = fake::FakeFile{"kept\r\n", true};
  EXPECT_EQ(executeOpen(UNIT, NAME), platform::ACCESS_DENIED);
  ASSERT_EQ(executeOpen(UNIT, NAME, {.action = OpenAction::read}), 0);
  EXPECT_EQ(readLine(), "kept");
  ASSERT_EQ(executeClose(UNIT), 0);
  EXPECT_EQ(os.openHandles(), 0);
}

TEST_F(OpenOptionsOnFake, AConnectedFileKeepsItsConnectionOnlyForTheSameSpecifiers) {
  os.files[NAME] = fake::FakeFile{"a\r\nb\r\n"};
  ASSERT_EQ(executeOpen(UNIT, NAME, {.action = OpenAction::read}), 0);
  EXPECT_EQ(readLine(), "a");
  EXPECT_EQ(executeOpen(UNIT, NAME, {.status = OpenStatus::old, .action = OpenAction::read}), 0);
  EXPECT_EQ(executeOpen(UNIT, NAME), OPEN_SPECIFICATIONS_MISMATCH);
  EXPECT_EQ(executeOpen(UNIT, NAME, {.status = OpenStatus::replace, .action = OpenAction::read}),
            OPEN_SPECIFICATIONS_MISMATCH);
  // The connection stands, where it was.
  EXPECT_EQ(readLine(), "b");
}

using Rewind = FakeLayer;

TEST_F(Rewind, WhatWasWrittenIsReadBackAndAWriteFromTheStartCutsTheRest) {
  ASSERT_EQ(executeOpen(UNIT, NAME), 0);
  ASSERT_EQ(writeLines({"one", "two", "three"}), 0);
  ASSERT_EQ(executeRewind(UNIT), 0);
  EXPECT_EQ(readLine(), "one");
  EXPECT_EQ(readLine(), "two");
  // The file is not there yet: what stood under the name is untouched.
  EXPECT_FALSE(os.files.contains(NAME));
  ASSERT_EQ(executeRewind(UNIT), 0);
  ASSERT_EQ(writeLines({"new"}), 0);
  ASSERT_EQ(executeClose(UNIT), 0);
  EXPECT_EQ(os.files[NAME].data, "new\r\n");
  EXPECT_EQ(os.files.size(), 1u);
}

TEST_F(Rewind, AnExistingFileIsReadAgainAndRewrittenWhole) {
  // Longer than a buffer load, so that the rewind goes back over blocks.
  std::string lines;
  for (int i = 0; i < 2000; ++i) lines += "line " + std::to_string(i % 10) + "\r\n";
  os.files[NAME] = fake::FakeFile{lines};
  ASSERT_EQ(executeOpen(UNIT, NAME), 0);
  for (int i = 0; i < 1500; ++i) ASSERT_EQ(readLine(), "line " + std::to_string(i % 10));
  ASSERT_EQ(executeRewind(UNIT), 0);
  EXPECT_EQ(readLine(), "line 0");
  ASSERT_EQ(writeLines({"short"}), 0);
  ASSERT_EQ(executeClose(UNIT), 0);
  EXPECT_EQ(os.files[NAME].data, "line 0\r\nshort\r\n");

  // Written past a buffer load, rewound, written short: the file is short.
  ASSERT_EQ(executeOpen(UNIT, NAME, {.status = OpenStatus::replace}), 0);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(writeLines({"long line"}), 0);
  ASSERT_EQ(executeRewind(UNIT), 0);
  ASSERT_EQ(writeLines({"short"}), 0);
  ASSERT_EQ(executeClose(UNIT), 0);
  EXPECT_EQ(os.files[NAME].data, "short\r\n");
}

TEST_F(Rewind, TheEndOfTheFileIsACodeAfterWhichTheProgramGoesOn) {
  os.files[NAME] = fake::FakeFile{"only\r\n"};
  ASSERT_EQ(executeOpen(UNIT, NAME, {.status = OpenStatus::old, .action = OpenAction::read}), 0);
  EXPECT_EQ(readLine(), "only");
  EXPECT_EQ(readLine(), "error " + std::to_string(READ_PAST_END_OF_FILE));
  EXPECT_EQ(readLine(), "error " + std::to_string(READ_PAST_END_OF_FILE));
  ASSERT_EQ(executeRewind(UNIT), 0);
  EXPECT_EQ(readLine(), "only");
}

TEST_F(Rewind, UnitsThatCannotBeRewound) {
  os.files["fifo"] = fake::FakeFile{"", false, false, platform::FileKind::other};
  ASSERT_EQ(executeOpen(21, "fifo"), 0);
  const struct {
    std::int32_t unit;
    std::int32_t rc;
  } cases[] = {{30, 0}, {6, COMMAND_NOT_ALLOWED_FOR_UNIT}, {21, COMMAND_NOT_ALLOWED_FOR_UNIT}, {-1, ILLEGAL_UNIT}};
  for (const auto& c : cases) EXPECT_EQ(executeRewind(c.unit), c.rc) << c.unit;
  EXPECT_EQ(exitStatusOf([] { rewindStatement(6); }), -1);
  EXPECT_EQ(os.standardError, "? MERIDEX Runtime Error:\r\n? Command not allowed for unit type\r\n? REWIND(UNIT=6,...\n");
}

class OpenOptionsOnRealFiles : public RealFiles {};

// The real platform's replacement is read back after a REWIND, and cut
// behind a write from the start.
TEST_F(OpenOptionsOnRealFiles, RewindReadsTheReplacementBack) {
  put(NAME, "old\r\n");
  ASSERT_EQ(executeOpen(UNIT, path(NAME)), 0);
  ASSERT_EQ(writeLines({"one", "two"}), 0);
  ASSERT_EQ(executeRewind(UNIT), 0);
  EXPECT_EQ(readLine(), "one");
  EXPECT_EQ(content(NAME), "old\r\n");
  ASSERT_EQ(executeRewind(UNIT), 0);
  ASSERT_EQ(writeLines({"3"}), 0);
  ASSERT_EQ(executeClose(UNIT), 0);
  EXPECT_EQ(content(NAME), "3\r\n");
  EXPECT_EQ(entries(), std::vector<std::string>{NAME});
}

#if !defined(_WIN32)
// (On Windows a file marked read-only is another matter: the platform's tests hold it.)
TEST_F(OpenOptionsOnRealFiles, AFileThisUserMayOnlyReadIsReadWhenTheUnitOnlyReads) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  put(NAME, "3\r\n");
  ASSERT_EQ(::chmod(path(NAME).c_str(), 0444), 0);
  EXPECT_EQ(executeOpen(UNIT, path(NAME)), platform::ACCESS_DENIED);
  ASSERT_EQ(executeOpen(UNIT, path(NAME), {.status = OpenStatus::old, .action = OpenAction::read}), 0);
  EXPECT_EQ(readLine(), "3");
  ASSERT_EQ(executeClose(UNIT), 0);
}
#endif

}  // namespace
}  // namespace recio::testing
