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

class PictureFile : public ::testing::Test {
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

TEST_F(PictureFile, NewContentReplacesTheOldWhole) {
  const fs::path target = directory / "BJT_Transistor_vi.svg";
  EXPECT_EQ(replaceFileWhole(target, "first"), "");
  std::ofstream(directory / "other.txt") << "untouched";
  EXPECT_EQ(replaceFileWhole(target, "the second picture"), "");
  EXPECT_EQ(read(target), "the second picture");
  EXPECT_EQ(entries(), 2u);
}

TEST_F(PictureFile, FailureLeavesTheTargetAndNoOtherFile) {
  // A directory in the target's place cannot be replaced by a file.
  const fs::path inTheWay = directory / "picture.svg";
  fs::create_directory(inTheWay);
  std::ofstream(inTheWay / "inside.txt") << "kept";
  const std::string problem = replaceFileWhole(inTheWay, "picture");
  EXPECT_EQ(problem, "cannot replace it: Is a directory");
  EXPECT_EQ(read(inTheWay / "inside.txt"), "kept");
  EXPECT_EQ(entries(), 1u);

  EXPECT_EQ(replaceFileWhole(directory / "missing" / "picture.svg", "picture"),
            "cannot create a file beside it: No such file or directory");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(PictureFile, FailedWriteLeavesTheOldPicture) {
  const fs::path target = directory / "BJT_Transistor_vi.svg";
  std::ofstream(target) << "the old picture";
  // A file size limit makes the write fail part way, as a full disk would.
  const auto limitedWrite = [&target] {
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &limit);  // beyond it the write fails: the platform keeps SIGXFSZ away
    std::fputs(replaceFileWhole(target, std::string(1 << 20, 'x')).c_str(), stderr);
    std::_Exit(0);
  };
  EXPECT_EXIT(limitedWrite(), ::testing::ExitedWithCode(0), "^cannot write: File too large$");
  EXPECT_EQ(read(target), "the old picture");
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace plot
