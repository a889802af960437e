// Records under every terminator bjt_vi can write, split across chunks anywhere.
#include "plot/record_reader.h"

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fake_platform.h"

namespace plot {
namespace {

struct Read {
  std::vector<std::string> records;
  RecordReader::Status last;
  std::uint64_t line;
  std::int32_t error;
};

// The file's records, read from memory; read number `failedRead` fails.
Read readAll(const std::string& bytes, std::size_t chunk, int failedRead = 0) {
  fake::FakePlatform os;
  os.files["t.csv"].data = bytes;
  if (failedRead > 0) os.failCall(fake::Op::readFile, failedRead, platform::ERRNO_CODE_BASE + EIO);
  RecordReader reader(os.openFile("t.csv", platform::OpenMode::probe), chunk);
  Read read;
  std::string_view record;
  while ((read.last = reader.next(record)) == RecordReader::Status::record) read.records.emplace_back(record);
  read.line = reader.lineNumber();
  read.error = reader.readError();
  return read;
}

TEST(RecordReader, EveryTerminatorGivesTheSameRecordsAtEveryChunkSize) {
  const std::vector<std::string> expected = {"V_CE V, 0.0 uA", "0.0,0.0", "", "20.0,25.2"};
  const char* const files[] = {
      "V_CE V, 0.0 uA\r\n0.0,0.0\r\n\r\n20.0,25.2\r\n",  // CR LF, as bjt_vi writes
      "V_CE V, 0.0 uA\n0.0,0.0\n\n20.0,25.2\n",          // LF
      "V_CE V, 0.0 uA\n\r0.0,0.0\n\r\n\r20.0,25.2\n\r",  // LF CR (-maceol)
      "V_CE V, 0.0 uA\r\n0.0,0.0\r\n\r\n20.0,25.2",      // no terminator after the last
      "V_CE V, 0.0 uA\n\r0.0,0.0\n\r\n\r20.0,25.2\r",    // ... nor after the last of LF CR
  };
  for (const char* file : files) {
    for (std::size_t chunk : {1, 2, 3, 7, 1 << 20}) {
      const Read read = readAll(file, chunk);
      EXPECT_EQ(read.records, expected) << "chunk " << chunk << " of " << testing::PrintToString(file);
      EXPECT_EQ(read.last, RecordReader::Status::end);
      EXPECT_EQ(read.line, 4u);
    }
  }
}

TEST(RecordReader, EmptyFileHasNoRecord) {
  const Read read = readAll("", 16);
  EXPECT_TRUE(read.records.empty());
  EXPECT_EQ(read.last, RecordReader::Status::end);
}

TEST(RecordReader, RecordBeyondTheLimitStopsWithItsNumber) {
  const std::string longRecord(RecordReader::MAX_RECORD_LENGTH + 1, 'x');
  for (const std::string& tail : {std::string("\r\n"), std::string()}) {
    const Read read = readAll("first\r\n" + longRecord + tail + "after\r\n", 1 << 16);
    ASSERT_EQ(read.records.size(), 1u);
    EXPECT_EQ(read.records[0], "first");
    EXPECT_EQ(read.last, RecordReader::Status::tooLong);
    EXPECT_EQ(read.line, 2u);
  }
  // At the limit the record is still one, its terminator not counted.
  const std::string atLimit(RecordReader::MAX_RECORD_LENGTH, 'x');
  for (const std::string& tail : {std::string("\r\n"), std::string("\n"), std::string()}) {
    const Read read = readAll(atLimit + tail, 1 << 16);
    ASSERT_EQ(read.records.size(), 1u);
    EXPECT_TRUE(read.records[0] == atLimit);
    EXPECT_EQ(read.last, RecordReader::Status::end);
  }
}

TEST(RecordReader, FailedReadStopsAtTheRecordBeingRead) {
  // Chunks of 4: "one\r", "\ntwo", then the read that fails. The "two" kept
  // is not a record: the file is not known to end there.
  const Read read = readAll("one\r\ntwo\r\nthree\r\n", 4, 3);
  EXPECT_EQ(read.records, std::vector<std::string>{"one"});
  EXPECT_EQ(read.last, RecordReader::Status::readError);
  EXPECT_EQ(read.line, 2u);
  EXPECT_EQ(read.error, platform::ERRNO_CODE_BASE + EIO);

  const Read first = readAll("one\r\n", 4, 1);
  EXPECT_TRUE(first.records.empty());
  EXPECT_EQ(first.last, RecordReader::Status::readError);
  EXPECT_EQ(first.line, 1u);
}

}  // namespace
}  // namespace plot
