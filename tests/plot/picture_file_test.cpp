// The picture file is replaced whole or not at all, and nothing is left beside it:
// on real files, where the system's own refusals show.
#include "plot/picture_file.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace plot {
namespace {

namespace fs = std::filesystem;

class PictureOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "bjt_plot_file_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory = pattern;
  }
  void TearDown() override { fs::remove_all(directory); }
  std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::size_t entries() { return std::distance(fs::directory_iterator(directory), fs::directory_iterator()); }
  fs::path directory;
};

// The picture written in pieces, as drawPicture hands them out.
std::string written(const fs::path& target, std::string_view bytes, bool commit = true) {
  PictureFile file;
  std::string problem = file.open(target.string());
  if (!problem.empty()) return problem;
  for (std::size_t at = 0; at < bytes.size(); at += 1000) file.write(bytes.substr(at, 1000));
  return commit ? file.commit() : "not committed";
}

TEST_F(PictureOnDisk, NewContentReplacesTheOldWhole) {
  const fs::path target = directory / "BJT_Transistor_vi.svg";
  EXPECT_EQ(written(target, "first"), "");
  std::ofstream(directory / "other.txt") << "untouched";
  const std::string second(5555, 's');
  EXPECT_EQ(written(target, second), "");
  EXPECT_EQ(read(target), second);
  EXPECT_EQ(entries(), 2u);
}

TEST_F(PictureOnDisk, FailureLeavesTheTargetAndNoOtherFile) {
  // A directory in the target's place cannot be replaced by a file.
  const fs::path inTheWay = directory / "picture.svg";
  fs::create_directory(inTheWay);
  std::ofstream(inTheWay / "inside.txt") << "kept";
  EXPECT_EQ(written(inTheWay, "picture"), "cannot replace it: Is a directory");
  EXPECT_EQ(read(inTheWay / "inside.txt"), "kept");
  EXPECT_EQ(entries(), 1u);

  EXPECT_EQ(written(directory / "missing" / "picture.svg", "picture"),
            "cannot create a file beside it: No such file or directory");
  EXPECT_EQ(entries(), 1u);

  // A run that ends before its commit (a table fault, memory run out).
  const fs::path target = directory / "old.svg";
  std::ofstream(target) << "the old picture";
  EXPECT_EQ(written(target, std::string(3000, 'x'), false), "not committed");
  EXPECT_EQ(read(target), "the old picture");
  EXPECT_EQ(entries(), 2u);
}

TEST_F(PictureOnDisk, FailedWriteLeavesTheOldPicture) {
  const fs::path target = directory / "BJT_Transistor_vi.svg";
  std::ofstream(target) << "the old picture";
  // A file size limit makes a write fail part way, as a full disk would.
  const auto limitedWrite = [&target] {
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &limit);  // beyond it the write fails: the platform keeps SIGXFSZ away
    std::fputs(written(target, std::string(1 << 20, 'x')).c_str(), stderr);
    std::_Exit(0);
  };
  EXPECT_EXIT(limitedWrite(), ::testing::ExitedWithCode(0), "^cannot write: File too large$");
  EXPECT_EQ(read(target), "the old picture");
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace plot
