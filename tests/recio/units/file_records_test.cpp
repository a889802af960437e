// FileRecords: a file's records as a READ cuts them, read without a unit
// and without a hold.
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/layer_fixture.h"

namespace recio::testing {
namespace {

struct Scanned {
  std::vector<std::string> columns;  // of every record read
  std::vector<std::size_t> lengths;
  std::int32_t end = 0;         // the code that ended the reading
  std::string unterminated;     // what stood after the last terminator
};

Scanned scan(fake::FakePlatform& os, const std::string& bytes, std::size_t kept = 12) {
  os.files["p.txt"].data = bytes;
  FileRecords records(kept);
  EXPECT_EQ(records.open("p.txt"), 0);
  Scanned scanned;
  while ((scanned.end = records.next()) == 0) {
    scanned.columns.emplace_back(records.columns());
    scanned.lengths.push_back(records.length());
  }
  scanned.unterminated = records.columns();
  return scanned;
}

TEST_F(FakeLayer, FileRecordsCutAsAReadCuts) {
  struct Case {
    const char* what;
    std::string bytes;
    std::map<std::string, std::string> environment;
    std::vector<std::string> columns;
    std::vector<std::size_t> lengths;
    std::string unterminated;
  };
  const Case cases[] = {
      {"CR LF and LF alone", "ab\r\ncd\nef\r\n", {}, {"ab", "cd", "ef"}, {2, 2, 2}, ""},
      {"a CR inside a record is dropped", "a\rb\r\n", {}, {"ab"}, {2}, ""},
      {"a last line without its end", "ab\r\ncd", {}, {"ab"}, {2}, "cd"},
      {"an empty line is a record", "\r\n\r\nx", {}, {"", ""}, {0, 0}, "x"},
      {"the columns cut, the length whole", "0123456789abcdefgh\n", {}, {"0123456789ab"}, {18}, ""},
      {"tabs to stops of 8", "a\tb\n", {}, {"a       b"}, {9}, ""},
      {"TABSIZE=3", "a\tb\n", {{"TABSIZE", "3"}}, {"a  b"}, {4}, ""},
      {"TABSIZE=0 keeps a tab", "a\tb\n", {{"TABSIZE", "0"}}, {"a\tb"}, {3}, ""},
      {"-maceol: records end at CR", "ab\rcd\n\r", {{"ZEPHRA_RT_FLAGS", "-maceol"}}, {"ab", "cd"}, {2, 2}, ""},
  };
  for (const Case& c : cases) {
    resetRecordLayer();
    os.environment = c.environment;
    const Scanned scanned = scan(os, c.bytes);
    EXPECT_EQ(scanned.columns, c.columns) << c.what;
    EXPECT_EQ(scanned.lengths, c.lengths) << c.what;
    EXPECT_TRUE(scanned.end == Code::readPastEndOfFile) << c.what << ": " << scanned.end;
    EXPECT_EQ(scanned.unterminated, c.unterminated) << c.what;
  }
}

TEST_F(FakeLayer, FileRecordsTellTheKindAndTheFailuresOfTheSystem) {
  os.files["fifo"].kind = platform::FileKind::other;
  os.files["p.txt"].data = "ab\ncd\n";
  {
    FileRecords records(10);
    EXPECT_EQ(records.open("missing.txt"), platform::FILE_NOT_FOUND);
  }
  {
    FileRecords records(10);
    ASSERT_EQ(records.open("fifo"), 0);
    EXPECT_FALSE(records.regularFile());
  }
  {
    FileRecords records(10);
    ASSERT_EQ(records.open("p.txt"), 0);
    EXPECT_TRUE(records.regularFile());
    os.failCall(fake::Op::readFile, os.calls(fake::Op::readFile) + 1, platform::ACCESS_DENIED);
    EXPECT_EQ(records.next(), platform::ACCESS_DENIED);
  }
  // Each was closed as it went, and none was opened for writing.
  EXPECT_EQ(os.openHandles(), 0);
  EXPECT_EQ(os.files["p.txt"].data, "ab\ncd\n");
}

// The point of FileRecords: another program's unit on the file, which holds
// it against other writers, neither refuses it nor is refused by it.
TEST_F(RealFiles, FileRecordsHoldNothingAndAreHeldByNothing) {
  put("p.txt", "one\r\ntwo\r\n");
  const int held = ::open(path("p.txt").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  {
    FileRecords records(10);
    ASSERT_EQ(records.open(path("p.txt")), 0);
    ASSERT_EQ(records.next(), 0);
    EXPECT_EQ(records.columns(), "one");
    // While it is open, a writer takes its hold as before.
    const int other = ::open(path("p.txt").c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ::close(held);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    ASSERT_EQ(records.next(), 0);
    EXPECT_EQ(records.columns(), "two");
  }
}

}  // namespace
}  // namespace recio::testing
