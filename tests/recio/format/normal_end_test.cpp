// A program that ends without STOP (return from main, exit, exit from
// another thread or inside a statement of its own) leaves what STOP would
// leave: every unit closed, each file complete under its name, nothing
// hidden beside it, and a buffer that cannot be written reported. A child
// it forks leaves the parent's units to the parent.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

struct Ending {
  const char* how;
  int status;
  std::map<std::string, std::string> files;  // what the directory holds afterwards
  const char* err = "";
};

TEST(NormalEnd, UnitsLeftOpenAreClosedAsAtStop) {
  const std::string two = "a\r\nb\r\n";
  const Ending endings[] = {
      {"return", 0, {{"out.txt", two}}},
      {"exit", 3, {{"out.txt", two}}},
      {"exit-from-thread", 0, {{"out.txt", two}}},
      {"exit-in-statement", 0, {{"out.txt", two}}},
      // A child made by fork ends with exit: it leaves the parent's units
      // alone, neither writing their records again nor naming their files.
      {"fork", 0, {{"out.txt", two + "c\r\n"}}},
      // A unit never opened is connected to fort.30 at its WRITE.
      {"never-opened", 0, {{"fort.30", two}}},
      // A static object made after the first connection writes from its
      // destructor, before the units are closed.
      {"static-destructor", 0, {{"out.txt", two}, {"fort.41", two}}},
      // The last buffer cannot be written: reported as at STOP, the file
      // given up, the status -1.
      {"full", 255, {}, "? System Error:\r\n? File too large.\r\n"},
  };
  for (const Ending& ending : endings) {
    ProgramRun place;
    ChildRun program{.program = NORMAL_END_PROGRAM_PATH, .arguments = {ending.how}, .directory = place.directory()};
    EXPECT_EQ(program.run(), ending.status) << ending.how << ": " << program.err;
    EXPECT_EQ(program.err, ending.err) << ending.how;
    EXPECT_EQ(program.out, "") << ending.how;
    EXPECT_EQ(directoryEntries(place.directory()), ending.files) << ending.how;
  }
}

TEST(NormalEnd, AnOlderFileIsReplacedWholeAndKeptWhenTheEndFails) {
  for (const char* how : {"return", "full"}) {
    ProgramRun place;
    place.putFile("out.txt", std::string(10000, 'x'));
    ChildRun program{.program = NORMAL_END_PROGRAM_PATH, .arguments = {how}, .directory = place.directory()};
    program.run();
    const std::string kept = std::string(how) == "return" ? "a\r\nb\r\n" : std::string(10000, 'x');
    EXPECT_EQ(directoryEntries(place.directory()), (std::map<std::string, std::string>{{"out.txt", kept}})) << how;
  }
}

}  // namespace
}  // namespace e2e
