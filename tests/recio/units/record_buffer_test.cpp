// The record buffer: growth steps and the blank fill after a move.
#include "recio/units/record_buffer.h"

#include <string>

#include <gtest/gtest.h>

namespace recio {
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

}  // namespace
}  // namespace recio
