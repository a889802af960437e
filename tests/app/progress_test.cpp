// The progress line: only on a terminal, only after a second, a few updates
// a second, erased at the end, and the clock read seldom however fast the
// rows come. Time is the fake platform's clock, moved by the tests.
#include "app/progress.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/in_process_run.h"
#include "tests/support/fake_platform.h"

namespace bjt::testing {
namespace {

// The texts shown, in order: standard error cut at each CR, blanks and empty
// pieces (the erasing) left out.
std::vector<std::string> shownTexts(const std::string& err) {
  std::vector<std::string> texts;
  std::size_t start = 0;
  while (start <= err.size()) {
    std::size_t end = err.find('\r', start);
    if (end == std::string::npos) end = err.size();
    std::string piece = err.substr(start, end - start);
    piece.erase(piece.find_last_not_of(' ') + 1);
    if (!piece.empty()) texts.push_back(piece);
    start = end + 1;
  }
  return texts;
}

// The erasing that ends a shown line: CR, blanks over the longest text, CR.
bool endsErased(const std::string& err) {
  const std::size_t last = err.find_last_not_of(' ', err.size() - 2);
  return err.ends_with('\r') && last != std::string::npos && err[last] == '\r' && err.size() - last - 2 >= 20;
}

class Progress : public ::testing::Test {
 protected:
  void SetUp() override { os.standardErrorIsTerminal = true; }

  // Rows of one microsecond each: the clock moves 1 ms every 1000 rows.
  void fastRows(std::uint64_t rows, double V = 1.0) {
    for (std::uint64_t i = 1; i <= rows; ++i) {
      if (i % 1000 == 0) ++os.clockMilliseconds;
      line.rowWritten(V);
    }
  }

  fake::FakePlatform os;
  ProgressLine line;
};

TEST_F(Progress, NothingAndNoClockWhenStandardErrorIsNoTerminal) {
  os.standardErrorIsTerminal = false;
  line.start(20.0);
  fastRows(3'000'000);
  line.finish();
  EXPECT_EQ(os.clockReadings, 0);
  EXPECT_EQ(os.standardError, "");
}

TEST_F(Progress, ShownAfterASecondAFewTimesASecondAndErased) {
  line.start(20.0);
  fastRows(990'000);  // 990 ms
  EXPECT_EQ(os.standardError, "");
  fastRows(2'010'000, 12.5);  // to 3000 ms
  const int readings = os.clockReadings;
  // A check every 10 to 40 ms, after the few doublings of the start.
  EXPECT_LT(readings, 3000 / 10 + 40);
  const std::vector<std::string> texts = shownTexts(os.standardError);
  // 2000 ms of updates at least 250 ms apart, each due within a check or two.
  EXPECT_GE(texts.size(), 6u);
  EXPECT_LE(texts.size(), 9u);
  ASSERT_FALSE(texts.empty());
  // The last update came within the last 250 ms and a check: 2.7 to 3 million rows.
  const std::string& last = texts.back();
  ASSERT_TRUE(last.ends_with(" rows written, V_CE 12.5 V of 20 V")) << last;
  const unsigned long long rows = std::stoull(last);
  EXPECT_GE(rows, 2'700'000u);
  EXPECT_LE(rows, 3'000'000u);
  line.finish();
  EXPECT_TRUE(endsErased(os.standardError));
  EXPECT_EQ(os.clockReadings, readings);  // finishing needs no clock
}

TEST_F(Progress, ATableDoneWithinASecondShowsNothing) {
  line.start(20.0);
  fastRows(900'000);
  line.finish();
  EXPECT_EQ(os.standardError, "");
}

TEST_F(Progress, SlowRowsAreCheckedEveryRow) {
  // Thousands of curves: every row takes 300 ms, and the line must not wait
  // for a stride grown on faster rows.
  line.start(20.0);
  for (int row = 1; row <= 3; ++row) {
    os.clockMilliseconds += 300;
    line.rowWritten(row);
  }
  EXPECT_EQ(os.standardError, "");
  os.clockMilliseconds += 300;
  line.rowWritten(4.0);
  EXPECT_EQ(shownTexts(os.standardError), std::vector<std::string>{"4 rows written, V_CE 4 V of 20 V"});
}

TEST_F(Progress, AShorterLineCoversTheLongerOneBeforeIt) {
  line.start(20.0);
  fastRows(1'500'000, 10.125);
  std::vector<std::string> texts = shownTexts(os.standardError);
  ASSERT_FALSE(texts.empty());
  const std::string longer = texts.back();
  ASSERT_TRUE(longer.ends_with(" rows written, V_CE 10.125 V of 20 V")) << longer;
  const std::size_t longerEnd = os.standardError.size();
  fastRows(300'000, 2.0);
  texts = shownTexts(os.standardError);
  ASSERT_TRUE(texts.back().ends_with(" rows written, V_CE 2 V of 20 V")) << texts.back();
  const std::string next = os.standardError.substr(longerEnd, os.standardError.find('\r', longerEnd + 1) - longerEnd);
  EXPECT_EQ(next.size(), 1 + longer.size()) << next;
}

// The whole program on a terminal whose clock moves 50 ms at every reading:
// the default table of 28 rows takes long enough to show. Files and standard
// output are the bytes of a run without a terminal.
TEST(ProgressOfARun, ChangesNothingButStandardError) {
  InProcessRun plain;
  ASSERT_EQ(plain.run(), 0);
  const auto files = plain.os.files;
  const std::string out = plain.os.standardOutput;
  ASSERT_EQ(plain.os.clockReadings, 0);
  ASSERT_EQ(plain.os.standardError, "");

  InProcessRun watched;
  watched.os.standardErrorIsTerminal = true;
  watched.os.clockStepMilliseconds = 50;
  ASSERT_EQ(watched.run(), 0);
  EXPECT_EQ(watched.os.standardOutput, out);
  ASSERT_EQ(watched.os.files.size(), files.size());
  for (const auto& [name, file] : files) EXPECT_EQ(watched.os.files[name].data, file.data) << name;
  const std::vector<std::string> texts = shownTexts(watched.os.standardError);
  ASSERT_FALSE(texts.empty());
  EXPECT_TRUE(texts.back().ends_with(" V of 20 V")) << texts.back();
  EXPECT_TRUE(endsErased(watched.os.standardError));
}

}  // namespace
}  // namespace bjt::testing
