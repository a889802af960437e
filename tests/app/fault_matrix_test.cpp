// The fault matrix: whole runs with each platform call that a clean run makes
// failed in turn, every call of every operation. A run that meets a failure
// ends in exactly one report and status -1; what it wrote before stays
// whole, the parameter file that was there is never touched, the run's files
// are all complete or all as they were (no temporary left either), and
// nothing reaches the console after the failing statement.
#include <array>
#include <cerrno>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/support/in_process_run.h"
#include "tests/support/fake_platform.h"

namespace bjt::testing {
namespace {

using fake::Op;
using Files = std::map<std::string, std::string>;

const std::string PARAMETER_FILE = "BJT_input_data.txt";
const std::string NOTES_FILE = "ReadMe2Use.txt";
const std::string TABLE_FILE = "BJT_Transistor_vi.csv";

// One statement of the run as its report names it: "WRITE" and "11" give
// "? WRITE(UNIT=11,...".
struct Statement {
  std::string name;
  std::string unit;
};

// The driver's statements in their order: the parameter file read or
// written (with the notes), the table (the header, then one WRITE for each
// row, which lays the row out, removes its blanks and writes it in one
// statement), two console lines, STOP.
std::vector<Statement> runStatements(bool reading, std::size_t tableRows) {
  // The first takes the lock to hold the files' names back; it makes no call.
  std::vector<Statement> statements = {{"HOLD", ""}, {"INQUIRE", ""}, {"OPEN", "13"}};
  if (reading) {
    statements.insert(statements.end(), {{"READ", "13"}, {"CLOSE", "13"}});
  } else {
    statements.insert(statements.end(),
                      {{"WRITE", "13"}, {"CLOSE", "13"}, {"OPEN", "12"}, {"WRITE", "12"}, {"CLOSE", "12"}});
  }
  statements.insert(statements.end(), {{"OPEN", "11"}, {"WRITE", "11"}});
  for (std::size_t row = 0; row < tableRows; ++row) {
    statements.push_back({"WRITE", "11"});
  }
  statements.insert(statements.end(), {{"CLOSE", "11"}, {"WRITE", "*"}, {"WRITE", "*"}, {"STOP", ""}});
  return statements;
}

// What one run left behind.
struct Observed {
  std::int32_t status = 0;
  Files files;
  std::string out, err;
  int openHandles = 0;
  std::map<std::string, std::size_t> written;  // bytes written to each file
  std::array<int, fake::OP_COUNT> calls{};
  std::vector<fake::TracedCall> trace;
  int statements = 0;
};

Observed runOnce(const Files& before, const std::function<void(fake::FakePlatform&)>& arm) {
  InProcessRun run;
  for (const auto& [name, bytes] : before) run.os.files[name] = fake::FakeFile{bytes};
  arm(run.os);
  Observed seen;
  seen.status = run.run();
  for (const auto& [name, file] : run.os.files) seen.files[name] = file.data;
  seen.out = run.os.standardOutput;
  seen.err = run.os.standardError;
  seen.openHandles = run.os.openHandles();
  for (const fake::WriteCall& call : run.os.writes) seen.written[call.target] += call.bytes;
  for (int op = 0; op < fake::OP_COUNT; ++op) seen.calls[op] = run.os.calls(static_cast<Op>(op));
  seen.trace = run.os.trace();
  seen.statements = run.os.statementsBegun();
  return seen;
}

// Equal bytes; otherwise where they part, without printing whole files.
::testing::AssertionResult sameBytes(const std::string& got, const std::string& expected) {
  if (got == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << got.size() << " bytes where " << expected.size()
                                       << " were expected, first difference at " << at << ": \""
                                       << got.substr(at, 20) << "\" for \"" << expected.substr(at, 20) << '"';
}

std::size_t lineCount(const std::string& bytes) {
  std::size_t lines = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++lines;
  return lines;
}

// The code each operation fails with, and the text its report shows.
struct Injection {
  Op op;
  std::int32_t code;
  const char* text;
};
const Injection INJECTIONS[] = {
    {Op::openFile, platform::ERRNO_CODE_BASE + EMFILE, "Too many open files."},
    {Op::readFile, platform::ACCESS_DENIED, "Access Denied."},
    {Op::writeFile, platform::DISK_FULL, "There is not enough space on the disk."},
    {Op::seekFile, platform::ERRNO_CODE_BASE + EIO, "Input/output error."},
    {Op::fileSize, platform::ERRNO_CODE_BASE + EIO, "Input/output error."},
    {Op::truncateFile, platform::DISK_FULL, "There is not enough space on the disk."},
    {Op::fileKind, platform::ERRNO_CODE_BASE + EIO, "Input/output error."},
    {Op::closeFile, platform::ERRNO_CODE_BASE + EIO, "Input/output error."},
    {Op::deleteFile, platform::ACCESS_DENIED, "Access Denied."},
    {Op::createReplacement, platform::ERRNO_CODE_BASE + EMFILE, "Too many open files."},
    {Op::commitReplacement, platform::ACCESS_DENIED, "Access Denied."},
    {Op::discardReplacement, platform::ACCESS_DENIED, "Access Denied."},
    {Op::endKeptReplacement, platform::ERRNO_CODE_BASE + EIO, "Input/output error."},
    {Op::writeRefusal, platform::SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process."},
};

struct Scenario {
  const char* name;
  Files before;
  bool reading;  // the parameter file is there and is read
};

class Matrix {
 public:
  explicit Matrix(const Scenario& scenario) : scenario_(scenario) {
    clean_ = runOnce(scenario.before, [](fake::FakePlatform&) {});
    statements_ = runStatements(scenario.reading, lineCount(clean_.files[TABLE_FILE]) - 1);
  }

  // Every call of every operation, failed in turn; the number of faults.
  int runAll() {
    EXPECT_EQ(clean_.status, 0) << clean_.err;
    EXPECT_EQ(clean_.err, "");
    // Each statement takes the lock once, so the trace names the statement
    // of every call.
    EXPECT_EQ(clean_.statements, static_cast<int>(statements_.size()));
    if (::testing::Test::HasFailure()) return 0;
    int faults = 0;
    for (const Injection& injection : INJECTIONS) {
      for (int nth = 1; nth <= clean_.calls[static_cast<int>(injection.op)]; ++nth) {
        checkFault(injection, nth, false);
        ++faults;
        if (injection.op == Op::readFile) {
          checkFault(injection, nth, true);
          ++faults;
        }
      }
    }
    return faults;
  }

 private:
  // The statement (0-based) in which the clean run made call `nth` of `op`.
  std::size_t statementOf(Op op, int nth) const {
    int seen = 0;
    for (const fake::TracedCall& call : clean_.trace) {
      if (call.op == op && ++seen == nth) return static_cast<std::size_t>(call.statement - 1);
    }
    ADD_FAILURE() << "no such call";
    return 0;
  }

  // Whether the table's CLOSE, which gives the run's files their names,
  // came before the statement at `index`.
  bool releasedBefore(std::size_t index) const {
    for (std::size_t i = 0; i < index; ++i) {
      if (statements_[i].name == "CLOSE" && statements_[i].unit == "11") return true;
    }
    return false;
  }

  // The console lines of the WRITE statements before `index`.
  std::string consoleBefore(std::size_t index) const {
    std::string out;
    std::size_t from = 0;
    for (std::size_t i = 0; i < index; ++i) {
      if (statements_[i].unit != "*") continue;
      const std::size_t end = clean_.out.find("\r\n", from) + 2;
      out += clean_.out.substr(from, end - from);
      from = end;
    }
    return out;
  }

  // The unit a report names for call `nth` of `op` in `statement`: where the
  // table's CLOSE gives the run's files their names, the unit of the file
  // whose name is asked or taken (the table, then the notes and the
  // parameter file of a first run); elsewhere the statement's own.
  std::string failingUnit(Op op, int nth, const Statement& statement) const {
    const bool releasing = statement.name == "CLOSE" && statement.unit == "11";
    if (!releasing || (op != Op::commitReplacement && op != Op::writeRefusal)) return statement.unit;
    const std::vector<std::string> order =
        scenario_.reading ? std::vector<std::string>{"11"} : std::vector<std::string>{"11", "12", "13"};
    return order.at(static_cast<std::size_t>(nth - 1));
  }

  // Whether `bytes` are an older file of the run's, under `name` a hidden
  // name beside it.
  bool keptCopyOf(const std::string& name, const std::string& bytes) const {
    for (const auto& [file, older] : scenario_.before) {
      if (name.find("." + file + ".incomplete-") != std::string::npos && bytes == older) return true;
    }
    return false;
  }

  std::string old(const std::string& file) const {
    auto it = scenario_.before.find(file);
    return it == scenario_.before.end() ? std::string() : it->second;
  }

  void checkFault(const Injection& injection, int nth, bool emptyRead) {
    const Observed seen = runOnce(scenario_.before, [&](fake::FakePlatform& os) {
      if (emptyRead) {
        os.readNothingAt(nth);
      } else {
        os.failCall(injection.op, nth, injection.code);
      }
    });
    const std::size_t index = statementOf(injection.op, nth);
    const Statement& statement = statements_[index];
    SCOPED_TRACE(std::string(scenario_.name) + ": " + fake::opName(injection.op) + " #" + std::to_string(nth) +
                 (emptyRead ? " reads nothing" : " fails") + " in " + statement.name + "(UNIT=" + statement.unit +
                 ")");
    EXPECT_EQ(seen.openHandles, 0);
    for (const auto& [file, bytes] : seen.files) {
      if (injection.op != Op::endKeptReplacement) {
        EXPECT_FALSE(fake::isTemporaryName(file)) << file << " was left";
      }
    }
    if (!old(PARAMETER_FILE).empty()) {
      EXPECT_TRUE(sameBytes(seen.files.at(PARAMETER_FILE), old(PARAMETER_FILE))) << "the parameter file changed";
    }

    // What cannot fail the run: the close of a handle only read from, a
    // probe's (INQUIRE and OPEN close nothing else here) or that of a file
    // whose replacement took its place (the table's CLOSE, where the names
    // are taken, closes nothing else here).
    const bool readOnlyClose = injection.op == Op::closeFile &&
                               (statement.name == "INQUIRE" || statement.name == "OPEN" ||
                                (statement.name == "CLOSE" && statement.unit == "11"));
    // Nor the removal of an older file kept aside while the names were taken
    // (a clean run ends every kept one so): every name is taken by then, and
    // a copy that stays is only in the way.
    const bool keptCopyStays = injection.op == Op::endKeptReplacement;
    if (readOnlyClose || keptCopyStays) {
      EXPECT_EQ(seen.status, 0);
      EXPECT_EQ(seen.err, "");
      EXPECT_EQ(seen.out, clean_.out);
      for (const auto& [file, bytes] : clean_.files) {
        const std::string got = seen.files.count(file) ? seen.files.at(file) : "<none>";
        EXPECT_TRUE(sameBytes(got, bytes)) << file;
      }
      for (const auto& [file, bytes] : seen.files) {
        if (clean_.files.count(file) != 0) continue;
        // The one file that may stay: an older file of the run's, kept aside.
        EXPECT_TRUE(keptCopyStays && fake::isTemporaryName(file) && keptCopyOf(file, bytes)) << file << " was left";
      }
      return;
    }

    EXPECT_EQ(seen.status, -1);
    std::string report = emptyRead ? "? MERIDEX Runtime Error:\r\n? Attempt to read past end of file\r\n"
                                   : "? System Error:\r\n? " + std::string(injection.text) + "\r\n";
    // A failure inside STOP's close-all names no statement.
    if (statement.name != "STOP" && statement.name != "HOLD") {
      report += "? " + statement.name + "(UNIT=" + failingUnit(injection.op, nth, statement) + ",...\n";
    }
    EXPECT_EQ(seen.err, report);
    EXPECT_EQ(seen.out, consoleBefore(index));

    // The three files take their names together at the table's CLOSE: before
    // it, and when a name cannot be taken inside it, each is as it was
    // (missing, or the older file whole); after it each is complete.
    const bool released = releasedBefore(index);
    for (const std::string& file : {PARAMETER_FILE, NOTES_FILE, TABLE_FILE}) {
      const bool present = seen.files.count(file) != 0;
      const std::string bytes = present ? seen.files.at(file) : "";
      const std::string clean = clean_.files.count(file) ? clean_.files.at(file) : "";
      const bool asBefore = scenario_.before.count(file) != 0 ? present && bytes == old(file) : !present;
      if (released) {
        EXPECT_TRUE(sameBytes(bytes, clean)) << file << " is not complete";
      } else {
        EXPECT_TRUE(asBefore) << file << " changed, and the run's files are not complete";
      }
    }
    if (!scenario_.reading && seen.files.count(PARAMETER_FILE) != 0 && scenario_.before.count(PARAMETER_FILE) == 0) {
      EXPECT_TRUE(seen.files.count(NOTES_FILE) != 0 && seen.files.at(NOTES_FILE) == clean_.files.at(NOTES_FILE))
          << "a parameter file without its usage notes";
    }
  }

  const Scenario& scenario_;
  Observed clean_;
  std::vector<Statement> statements_;
};

void runMatrix(const Scenario& scenario) {
  const int faults = Matrix(scenario).runAll();
  ::testing::Test::RecordProperty("injected_faults", faults);
  std::cout << "[ matrix   ] " << scenario.name << ": " << faults << " injected faults\n";
}

// The files a first run leaves in an empty directory.
Files firstRunFiles() { return runOnce({}, [](fake::FakePlatform&) {}).files; }

// A value field of the parameter file: columns 1 to 25, right-aligned.
std::string field(const std::string& value, const std::string& label) {
  return std::string(25 - value.size(), ' ') + value + label + "\r\n";
}

// The content of an older file, longer than what the runs here write in
// its place.
std::string olderFile(std::size_t bytes) {
  std::string table;
  while (table.size() < bytes) table += "0.5,1.234,2.345,3.456,4.567,5.678,6.789,7.891\r\n";
  return table;
}

// Every file is new: a run that fails before a file's CLOSE leaves nothing
// under its name, so the next run starts afresh instead of reading an empty
// parameter file.
TEST(FaultMatrix, FirstRunInAnEmptyDirectory) { runMatrix({"empty directory", {}, false}); }

TEST(FaultMatrix, FirstRunOverOlderLongerFiles) {
  // The user removed the parameter file to get the defaults back.
  runMatrix({"first run", {{NOTES_FILE, olderFile(3000)}, {TABLE_FILE, olderFile(12000)}}, false});
}

TEST(FaultMatrix, SecondRunReadsTheFirstRunsFile) { runMatrix({"second run", firstRunFiles(), true}); }

TEST(FaultMatrix, ReadingRunWithALongTitleAndATableOfSeveralBufferLoads) {
  // A title line longer than one buffer load makes the READ refill; forty
  // curves on a fine grid make the table three loads long, cut behind the
  // first one inside a WRITE, over an older table longer still.
  const std::string parameters = std::string(9000, 'T') + "\r\n" + field("350.0", ",beta") +
                                 field("45.0", ",Saturation_Resistance") + field("100.0", ",Early voltage") +
                                 field("200.0", ",IC0, picoamps") + field("10.0", ",IBDelta, microamps") +
                                 field("40", ",NIBase") + field("0.25", ",V_CEDelta") + field("20.0", ",V_CEMax") +
                                 "\r\n";
  runMatrix({"long table", {{PARAMETER_FILE, parameters}, {TABLE_FILE, olderFile(40000)}}, true});
}

// Faults the matrix found, each run once. A probe that fails without saying
// whether the file is there must not count as a missing file: the INQUIRE
// would send the run down the default branch, whose WRITE would replace the
// user's parameters with the defaults, and the OPEN would create the file
// anew, emptied, before its READ met the end of the file.
TEST(FaultMatrix, AProbeThatCannotLookLeavesTheParameterFileAlone) {
  const Files before = firstRunFiles();
  const std::int32_t TOO_MANY_FILES = platform::ERRNO_CODE_BASE + EMFILE;
  const struct {
    int nth;  // of openFile
    const char* unitLine;
  } cases[] = {
      {1, "? INQUIRE(UNIT=,...\n"},  // the probe of the INQUIRE
      {2, "? OPEN(UNIT=13,...\n"},   // the probe of the OPEN
  };
  for (const auto& c : cases) {
    const Observed seen =
        runOnce(before, [&](fake::FakePlatform& os) { os.failCall(Op::openFile, c.nth, TOO_MANY_FILES); });
    EXPECT_EQ(seen.status, -1);
    EXPECT_EQ(seen.err, std::string("? System Error:\r\n? Too many open files.\r\n") + c.unitLine);
    EXPECT_EQ(seen.out, "");
    EXPECT_EQ(seen.files, before);
  }
}

// Every run starts as a fresh process would, whatever the run before it
// left: here a run under other options, cut short inside a console WRITE.
TEST(InProcessRun, ARunCutShortLeavesNothingForTheNext) {
  const std::string title = "Data file for BJT model and v-i courve plotter";
  const Observed cut = runOnce({}, [](fake::FakePlatform& os) {
    os.environment["ZEPHRA_RT_FLAGS"] = "-maceol -defaultcarriage";
    os.failCall(Op::writeFile, 4, platform::DISK_FULL);  // the first console line
  });
  ASSERT_EQ(cut.status, -1);
  EXPECT_EQ(cut.err, "? System Error:\r\n? There is not enough space on the disk.\r\n? WRITE(UNIT=*,...\n");
  // The options were in force: records end LF CR.
  EXPECT_EQ(cut.files.at(PARAMETER_FILE).substr(0, title.size() + 2), title + "\n\r");

  const Observed after = runOnce({}, [](fake::FakePlatform&) {});
  EXPECT_EQ(after.status, 0);
  EXPECT_EQ(after.err, "");
  EXPECT_EQ(after.files.at(PARAMETER_FILE).substr(0, title.size() + 2), title + "\r\n");
  EXPECT_EQ(after.out.substr(0, 19), " Output admittance,");  // no carriage control in front
}

}  // namespace
}  // namespace bjt::testing
