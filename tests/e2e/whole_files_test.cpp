// Whole files or untouched ones: whatever stops a run (a failure, a file size
// limit, an interrupt, a kill), every file it writes is complete under its
// name or was never changed, and nothing half-written stays behind.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/expected_files.h"
#include "tests/support/child_process.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The names of the hidden files a run writes before they take their names.
std::vector<std::string> hiddenFiles(const ProgramRun& run) {
  std::vector<std::string> hidden;
  for (const auto& entry : fs::directory_iterator(run.directory())) {
    const std::string name = entry.path().filename().string();
    if (name.find(".incomplete-") != std::string::npos) hidden.push_back(name);
  }
  return hidden;
}

// Waits until the running program has made `count` hidden files.
bool waitForHiddenFiles(const ProgramRun& run, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (hiddenFiles(run).size() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::map<std::string, std::string> firstRunFiles() {
  return {{"BJT_input_data.txt", joined(defaultParameterRecords())},
          {"ReadMe2Use.txt", joined(usageNoteRecords())},
          {"BJT_Transistor_vi.csv", golden("table_default.csv")}};
}

// The parameter file, the notes and the table belong together: a first run
// that fails at any of them leaves none (and old notes as they were), so the
// next run is a first run again and writes all three.
TEST(WholeFiles, AFirstRunThatFailsLeavesNothingAndTheNextWritesAllThree) {
  for (const bool oldNotes : {false, true}) {
    ProgramRun run;
    const std::string notes = std::string(5000, 'n') + "\r\n";
    if (oldNotes) run.putFile("ReadMe2Use.txt", notes);
    run.limitFileSize(700);  // the parameter file fits, the notes do not
    EXPECT_EQ(run.run(), 255);
    EXPECT_EQ(run.err(), "? System Error:\r\n? File too large.\r\n? CLOSE(UNIT=12,...\n");
    if (oldNotes) {
      EXPECT_EQ(run.files(), (std::map<std::string, std::string>{{"ReadMe2Use.txt", notes}}));
    } else {
      EXPECT_EQ(run.files(), (std::map<std::string, std::string>{}));
    }

    ProgramRun next(run.directory());
    EXPECT_EQ(next.run(), 0) << next.err();
    EXPECT_EQ(next.files(), firstRunFiles());
  }
}

// The three names are taken all or none: when the notes' name cannot be
// taken (a rename failed by strace, after the table's took its name), the
// table taken first is put back, nothing new stays, and the report names the
// notes' unit.
TEST(WholeFiles, AFirstRunWhoseSecondNameFailsPutsTheFirstBack) {
  const std::string STRACE = "/usr/bin/strace";
  if (::access(STRACE.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << STRACE << " to fail a rename";
  ProgramRun place;
  const std::map<std::string, std::string> older = {{"ReadMe2Use.txt", "older notes\r\n"},
                                                    {"BJT_Transistor_vi.csv", "an older table\r\n"}};
  for (const auto& [name, bytes] : older) place.putFile(name, bytes);
  ChildRun run{.program = STRACE,
               .arguments = {"-f", "-o", "/dev/null", "-e", "inject=rename:error=EIO:when=2", BJT_VI_PATH},
               .directory = place.directory()};
  run.run();
  if (run.status != 255 && run.err.find("inject") != std::string::npos) GTEST_SKIP() << "strace cannot inject: " << run.err;
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err, "? System Error:\r\n? Input/output error.\r\n? CLOSE(UNIT=12,...\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(directoryEntries(place.directory()), older);
}

// A table rewritten over an older, longer one stays the older one, whole,
// when the new one cannot be finished: no new head on an old tail.
TEST(WholeFiles, ARewrittenTableStaysWholeWhenTheRunStopsHalfWay) {
  ProgramRun run;
  std::vector<std::string> fields = defaultFields();
  fields[6] = "0.002";  // some 10000 rows
  const std::string parameters = parameterFile(fields);
  const std::string older = std::string(300000, 'x');
  run.putFile("BJT_input_data.txt", parameters);
  run.putFile("BJT_Transistor_vi.csv", older);
  run.limitFileSize(4000);
  EXPECT_EQ(run.run(), 255);
  EXPECT_EQ(run.err(), "? System Error:\r\n? File too large.\r\n? WRITE(UNIT=11,...\n");
  EXPECT_EQ(run.files(), (std::map<std::string, std::string>{{"BJT_input_data.txt", parameters},
                                                             {"BJT_Transistor_vi.csv", older}}));
}

// SIGINT, SIGTERM and SIGHUP remove the hidden files and end the run as the
// signal would (a shell shows 128 + its number). Here a first run waits for
// the reader of a table FIFO, its parameter file and notes written and held
// back; after it nothing of the run is left.
TEST(WholeFiles, AnInterruptRemovesWhatTheRunLeftHalfDone) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    ProgramRun run;
    ASSERT_EQ(::mkfifo(run.path("BJT_Transistor_vi.csv").c_str(), 0600), 0);
    run.start();
    ASSERT_TRUE(waitForHiddenFiles(run, 2)) << signal;
    ::kill(run.pid(), signal);
    EXPECT_EQ(run.wait(), 128 + signal);
    EXPECT_EQ(hiddenFiles(run), std::vector<std::string>{}) << signal;
    EXPECT_EQ(run.files(), (std::map<std::string, std::string>{})) << signal;
  }
}

// A signal sent twice, to the process and then to its group, as timeout,
// shells and service managers send it: the second waits until the hidden
// file is gone, and the run ends by the first. The two come microseconds
// apart, so whether the second meets the first's removal varies: the run is
// made several times, each interrupted while it writes a long table.
TEST(WholeFiles, AnInterruptSentTwiceStillRemovesWhatTheRunLeftHalfDone) {
  std::vector<std::string> fields = defaultFields();
  fields[6] = "0.00001";  // some 2 million rows: seconds of writing
  const std::string parameters = parameterFile(fields);
  for (int attempt = 0; attempt < 12; ++attempt) {
    ProgramRun run;
    run.putFile("BJT_input_data.txt", parameters);
    run.start();
    ASSERT_TRUE(waitForHiddenFiles(run, 1)) << attempt;
    ::kill(run.pid(), SIGINT);
    ::kill(run.pid(), SIGINT);
    EXPECT_EQ(run.wait(), 128 + SIGINT) << attempt;
    EXPECT_EQ(hiddenFiles(run), std::vector<std::string>{}) << attempt;
    if (HasFailure()) break;
  }
}

// A run killed outright leaves its hidden files; the next run of the program
// there removes those of its own names whose process no longer runs.
TEST(WholeFiles, HiddenFilesOfAKilledRunAreRemovedByTheNext) {
  ProgramRun run;
  ASSERT_EQ(::mkfifo(run.path("BJT_Transistor_vi.csv").c_str(), 0600), 0);
  run.start();
  ASSERT_TRUE(waitForHiddenFiles(run, 2));
  ::kill(run.pid(), SIGKILL);
  EXPECT_EQ(run.wait(), 128 + SIGKILL);
  EXPECT_EQ(hiddenFiles(run).size(), 2u);
  fs::remove(run.path("BJT_Transistor_vi.csv"));
  ProgramRun next(run.directory());
  EXPECT_EQ(next.run(), 0) << next.err();
  EXPECT_EQ(hiddenFiles(next), std::vector<std::string>{});
  EXPECT_EQ(next.files(), firstRunFiles());
}

// A link to the table is followed: the file it leads to is replaced, the link
// stays. A hard link is another name of the old file, which keeps the old
// table; the replaced table keeps its permission bits.
TEST(WholeFiles, LinksAreFollowedAndTheReplacedTableKeepsItsMode) {
  ProgramRun run;
  const std::string parameters = joined(defaultParameterRecords());
  run.putFile("BJT_input_data.txt", parameters);
  fs::create_directory(run.path("tables"));
  const std::string older = "an older table\r\n";
  {
    std::FILE* f = std::fopen(run.path("tables/t.csv").c_str(), "wb");
    std::fputs(older.c_str(), f);
    std::fclose(f);
  }
  ::chmod(run.path("tables/t.csv").c_str(), 0640);
  fs::create_hard_link(run.path("tables/t.csv"), run.path("tables/kept.csv"));
  fs::create_symlink("tables/t.csv", run.path("BJT_Transistor_vi.csv"));
  EXPECT_EQ(run.run(), 0) << run.err();
  EXPECT_TRUE(fs::is_symlink(run.path("BJT_Transistor_vi.csv")));
  EXPECT_EQ(run.file("tables/t.csv"), golden("table_default.csv"));
  EXPECT_EQ(run.file("tables/kept.csv"), older);
  struct stat info {};
  ASSERT_EQ(::stat(run.path("tables/t.csv").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(run.path("tables"))) ++entries;
  EXPECT_EQ(entries, 2u);  // no hidden file beside the target
}

}  // namespace
}  // namespace e2e
