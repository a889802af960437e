// The record buffer: growth, the blank fill after a move, blanks held as runs.
#include "recio/units/record_buffer.h"

#include <string>

#include <gtest/gtest.h>

namespace recio::detail {
namespace {

std::string text(const RecordBuffer& r) { return std::string(r.data.get(), r.length); }

TEST(RecordBuffer, GrowsFrom1024InStepsOf8192AndKeepsItsBytes) {
  RecordBuffer r;
  ASSERT_EQ(r.append("abc", 3), 0);
  EXPECT_EQ(r.capacity, 1024u);
  std::string big(2000, 'x');
  ASSERT_EQ(r.append(big.data(), big.size()), 0);
  EXPECT_EQ(r.capacity, 1024u + 8192u);
  EXPECT_EQ(text(r), "abc" + big);
}

TEST(RecordBuffer, MovePastTheLengthLeavesBlanksOnlyWhenTextFollows) {
  RecordBuffer r;
  r.append("ab", 2);
  r.position = 5;  // a move right: the record does not grow by itself
  EXPECT_EQ(r.length, 2u);
  r.append("c", 1);
  EXPECT_EQ(text(r), "ab   c");
  r.position = 1;  // a move left overwrites
  r.append("X", 1);
  EXPECT_EQ(text(r), "aX   c");
}

// A record of n bytes costs O(n) copying: the capacity grows by half again
// at least, so a long record takes a few dozen moves, not n / 8192.
TEST(RecordBuffer, GrowsGeometricallyAndKeepsItsBytes) {
  RecordBuffer r;
  std::string piece(4096, ' ');
  std::size_t grown = 0;
  std::size_t last = 0;
  for (std::size_t n = 0; n < 4096; ++n) {  // 16 MiB
    piece[0] = static_cast<char>('a' + n % 26);
    ASSERT_EQ(r.append(piece.data(), piece.size()), 0);
    if (r.capacity != last) {
      ++grown;
      last = r.capacity;
    }
  }
  EXPECT_LE(grown, 40u);
  EXPECT_LT(r.capacity, 2 * r.length);
  for (std::size_t n = 0; n < 4096; n += 1000) EXPECT_EQ(r.data[n * 4096], static_cast<char>('a' + n % 26));
}

// An input record built of held bytes and blanks, wide blank stretches held
// as runs, shows every window of columns as the fully expanded text does.
TEST(RecordBuffer, BlankRunsReadAsTheBlanksTheyStandFor) {
  const std::size_t wide = HELD_TAB_BLANKS + 7;
  RecordBuffer r;
  std::string expanded;
  auto held = [&](const std::string& text) {
    ASSERT_EQ(r.appendHeld(text.data(), text.size()), 0);
    expanded += text;
  };
  auto blanks = [&](std::size_t n) {
    ASSERT_EQ(r.appendBlanks(n), 0);
    expanded += std::string(n, ' ');
  };
  blanks(wide);  // a run at the start
  held("a,b");
  blanks(3);  // held as blanks
  held(",");
  blanks(wide);
  blanks(wide + 1);  // merges with the run before it
  held("xyz,");
  blanks(wide);  // a run at the end
  ASSERT_EQ(r.length, expanded.size());
  EXPECT_EQ(r.unheld.size(), 3u);
  EXPECT_EQ(r.held(), 3u + 3u + 1u + 4u);
  for (std::size_t from = 0; from <= expanded.size(); ++from) {
    for (std::size_t count = 0; from + count <= expanded.size(); ++count) {
      std::string copy(count, '?');
      r.copyColumns(from, count, copy.data());
      ASSERT_EQ(copy, expanded.substr(from, count)) << from << "+" << count;
      const std::size_t comma = expanded.substr(from, count).find(',');
      ASSERT_EQ(r.findByte(from, count, ','), comma == std::string::npos ? from + count : from + comma)
          << from << "+" << count;
      const std::size_t blank = expanded.substr(from, count).find(' ');
      ASSERT_EQ(r.findByte(from, count, ' '), blank == std::string::npos ? from + count : from + blank);
    }
  }
  r.clear();
  EXPECT_TRUE(r.unheld.empty());
  EXPECT_EQ(r.held(), 0u);
}

}  // namespace
}  // namespace recio::detail
