// bjt_plot as a whole over files in memory: a file fault anywhere on its way
// gives one line and status 1, and leaves the older picture as it was.
#include "plot/plot_command.h"

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot/path_name.h"
#include "plot/record_reader.h"
#include "tests/support/expected_files.h"
#include "tests/support/fake_platform.h"

namespace plot {
namespace {

using fake::Op;

// Copies as std::string, because the tests use these names both as keys of the fake's files and in
// building the expected messages.
const std::string TABLE(DEFAULT_TABLE);
const std::string PICTURE(DEFAULT_PICTURE);
const std::string OLD_PICTURE = "<svg>an older picture</svg>\n";
const std::string HEADER = "V_CE V, 0.0 uA,10.0 uA\r\n";
// The rows of largeTable are copies of this one, 19 bytes each. The fault test divides by this
// length to find a line number, so rows of mixed lengths would break it.
const std::string ROW = "0.500,1.000,2.000\r\n";

// Long enough to take three reads, so that one can fail in the middle.
const std::string& largeTable() {
  // Built at the first call and kept, so the tests share one table and can compare the file with
  // it after a run.
  static const std::string table = [] {
    // The size goes past two full chunks by at least one byte, which forces the third read. Whole
    // rows are added, so the table never ends inside a record.
    std::string text = HEADER;
    while (text.size() < 2 * RecordReader::CHUNK_SIZE + 1) text += ROW;
    return text;
  }();
  return table;
}

// The program's run over the table, beside an older picture.
struct PlotRun {
  // The table and the older picture lie under the default names, so a run without arguments reads
  // the one and replaces the other. Tests that use other names add their own files and can still
  // check that this picture was left alone.
  explicit PlotRun(std::vector<std::string_view> args = {}) : args(std::move(args)) {
    os.files[TABLE].data = largeTable();
    os.files[PICTURE].data = OLD_PICTURE;
  }
  // Returns the exit status; what the command wrote is found in `os` afterwards.
  int operator()() { return runPlotCommand(args); }
  // A replacement is written under a temporary name until it is committed, so such a name among
  // the files means that a run did not clean up.
  bool temporaryLeft() const {
    for (const auto& [name, file] : os.files) {
      if (fake::isTemporaryName(name)) return true;
    }
    return false;
  }

  // runPlotCommand is not handed a platform, so it has to find this one by itself. A test that
  // makes several runs therefore calls each of them before it constructs the next.
  fake::FakePlatform os;
  std::vector<std::string_view> args;
};

TEST(PlotCommand, DrawsThePictureAndLeavesNothingOpen) {
  PlotRun run;
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(run.os.standardError, "");
  EXPECT_EQ(run.os.standardOutput, "");
  // The older picture begins with "<svg>", so this prefix proves that the content was replaced.
  EXPECT_TRUE(run.os.files[PICTURE].data.starts_with("<?xml"));
  EXPECT_EQ(run.os.files[TABLE].data, largeTable());
  EXPECT_FALSE(run.temporaryLeft());
  EXPECT_EQ(run.os.openHandles(), 0);
}

TEST(PlotCommand, EveryFileFaultGivesOneLineAndKeepsTheOlderPicture) {
  // The record the second read stops in: the first chunk holds the header
  // and the rows that end in it.
  const std::string middle =
      std::to_string(2 + (RecordReader::CHUNK_SIZE - HEADER.size()) / ROW.size());
  struct {
    Op op;
    int nth;
    std::int32_t code;
    std::string message;
  } const cases[] = {
      {Op::openFile, 1, platform::ACCESS_DENIED, TABLE + ": cannot open: Access denied"},
      {Op::readFile, 1, platform::ERRNO_CODE_BASE + EIO, TABLE + ":1: cannot read: Input/output error"},
      {Op::readFile, 2, platform::ERRNO_CODE_BASE + EIO, TABLE + ":" + middle + ": cannot read: Input/output error"},
      {Op::createReplacement, 1, platform::DISK_FULL,
       PICTURE + ": cannot create a file beside it: No space left on device"},
      {Op::writeFile, 1, platform::HANDLE_DISK_FULL, PICTURE + ": cannot write: No space left on device"},
      {Op::commitReplacement, 1, platform::ERRNO_CODE_BASE + EIO, PICTURE + ": cannot replace it: Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(fake::opName(c.op)) + " " + std::to_string(c.nth));
    // A fresh run for each case, so that neither call counts nor files carry over from the one
    // before.
    PlotRun run;
    run.os.failCall(c.op, c.nth, c.code);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(run.os.standardError, "bjt_plot: " + c.message + "\n");
    EXPECT_EQ(run.os.standardOutput, "");
    // This holds for a fault in the commit too, the last step: until it succeeds, the old content
    // stays under the picture's name.
    EXPECT_EQ(run.os.files[PICTURE].data, OLD_PICTURE);
    EXPECT_EQ(run.os.files[TABLE].data, largeTable());
    EXPECT_FALSE(run.temporaryLeft());
    EXPECT_EQ(run.os.openHandles(), 0);
  }
}

// Standard output is written through the same writeFile operation as a file, so failing the first
// write loses the usage text. That must end with status 1 and a line on standard error, not in
// silence.
TEST(PlotCommand, UsageGoesToStandardOutputOrItsFailureIsTold) {
  PlotRun shown({"--help"});
  EXPECT_EQ(shown(), 0);
  EXPECT_TRUE(shown.os.standardOutput.starts_with("Usage: bjt_plot [OPTION]... [TABLE.csv [OUT.svg]]\n"));
  EXPECT_EQ(shown.os.standardError, "");

  PlotRun version({"--version"});
  EXPECT_EQ(version(), 0);
  EXPECT_EQ(version.os.standardOutput, "bjt_plot " BJT_PLOT_VERSION "\n");

  PlotRun lost({"--help"});
  lost.os.failCall(Op::writeFile, 1, platform::ERRNO_CODE_BASE + EPIPE);
  EXPECT_EQ(lost(), 1);
  EXPECT_EQ(lost.os.standardError, "bjt_plot: standard output: cannot write: Broken pipe\n");
}

TEST(PlotCommand, AWrongArgumentTouchesNoFile) {
  // The cases are a limit that is no number, an unknown option, one name too many, and a load line
  // with "-", where the picture and the operating points would both go to standard output.
  for (std::vector<std::string_view> args : {std::vector<std::string_view>{"--vce-max", "x"},
                                             {"--bad"}, {"a", "b", "c"}, {"--load-line", "1,1", "-"}}) {
    PlotRun run(args);
    // Status 2 sets a wrong command line apart from a fault met while working, which gives 1.
    EXPECT_EQ(run(), 2);
    EXPECT_TRUE(run.os.standardError.starts_with("bjt_plot: ")) << run.os.standardError;
    EXPECT_TRUE(run.os.standardError.ends_with(" (bjt_plot --help shows the usage)\n")) << run.os.standardError;
    // The sum is 0 only if neither call was made: the arguments are judged before a file is opened
    // or created.
    EXPECT_EQ(run.os.calls(Op::openFile) + run.os.calls(Op::createReplacement), 0);
    EXPECT_EQ(run.os.files[PICTURE].data, OLD_PICTURE);
  }
}

TEST(PlotCommand, StandardInputToStandardOutput) {
  // A single "-" is enough: with the table from standard input and no second name, the picture
  // goes to standard output.
  PlotRun run({"-"});
  run.os.standardInput = HEADER + "0.0,0.0,0.0\r\n1.0,1.0,2.0\r\n";
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(run.os.standardError, "");
  EXPECT_TRUE(run.os.standardOutput.starts_with("<?xml"));
  EXPECT_TRUE(run.os.standardOutput.ends_with("</svg>\n"));
  EXPECT_NE(run.os.standardOutput.find("BJT collector v-i curves: standard input"), std::string::npos);
  EXPECT_EQ(run.os.files[PICTURE].data, OLD_PICTURE);
  EXPECT_EQ(run.os.calls(Op::createReplacement), 0);

  PlotRun broken({"-", "-"});
  // The third line has one field more than the header. The empty standard output below shows that
  // no part of a picture is written before the table's last line has been found good.
  broken.os.standardInput = "V_CE V, 0.0 uA\r\n0.0,0.0\r\n0.0,0.0,0.0\r\n";
  EXPECT_EQ(broken(), 1);
  EXPECT_EQ(broken.os.standardError, "bjt_plot: standard input:3: 3 fields where the header has 2\n");
  EXPECT_EQ(broken.os.standardOutput, "");

  PlotRun closed({"-", "-"});
  closed.os.standardInput = largeTable();
  closed.os.failCall(Op::writeFile, 1, platform::ERRNO_CODE_BASE + EPIPE);
  EXPECT_EQ(closed(), 1);
  EXPECT_EQ(closed.os.standardError, "bjt_plot: standard output: cannot write: Broken pipe\n");
}

TEST(PlotCommand, TheParameterFileBesideTheTableNamesTheCurvesAndTitlesThePicture) {
  const std::string parameters = e2e::joined(e2e::defaultParameterRecords());
  // The run is handed back by pointer, so the fake platform inside it is neither copied nor moved.
  const auto beside = [](const std::string& parameterFile) {
    auto run = std::make_unique<PlotRun>(std::vector<std::string_view>{"runs/t.csv"});
    run->os.files["runs/t.csv"].data = e2e::golden("table_default.csv");
    run->os.files["runs/BJT_input_data.txt"].data = parameterFile;
    return run;
  };
  {
    const auto run = beside(parameters);
    EXPECT_EQ((*run)(), 0);
    EXPECT_EQ(run->os.standardError, "");
    const std::string& svg = run->os.files["runs/t.svg"].data;
    EXPECT_NE(svg.find("\xce\xb2 = 350, R<tspan"), std::string::npos);
    // The literal is split before the "A" because a hex escape takes in as many hex digits as
    // follow, and "A" is one: "\xb5A" would be a single character out of range.
    EXPECT_NE(svg.find(">10 \xc2\xb5" "A</text>"), std::string::npos);
    EXPECT_NE(svg.find("<title>base current 10 \xc2\xb5" "A</title>"), std::string::npos);
  }
  // Edited since the table was made: not its parameters. Another step
  // between base currents gives another header; another gain the same
  // header, but other rows, and the picture is drawn from the table's.
  const struct {
    std::string field, edited, warning;
  } edits[] = {
      {"     10.0000000000000", "                  12.0",
       "its base currents are not the table's (edited since?); the picture shows no parameters"},
      {"     350.000000000000", "     100.000000000000",
       "did not make this table (line 4, field 1 reads 0.2 where its parameters give V_CE 0.0; edited since?): the "
       "picture is drawn from the table's points and shows no parameters"},
  };
  for (const auto& e : edits) {
    std::string changed = parameters;
    // If `e.field` were not in the file, find would give npos and replace would throw, so a case
    // cannot pass with an unchanged file.
    changed.replace(changed.find(e.field), e.field.size(), e.edited);
    const auto edited = beside(changed);
    // Parameters that do not fit the table cost a warning and their place in the picture, not the
    // picture itself. The curves keep their names, since the base currents also stand in the
    // table's header.
    EXPECT_EQ((*edited)(), 0);
    EXPECT_EQ(edited->os.standardError, "bjt_plot: runs/BJT_input_data.txt: warning: " + e.warning + "\n");
    EXPECT_EQ(edited->os.files["runs/t.svg"].data.find("id=\"parameters\""), std::string::npos);
    EXPECT_NE(edited->os.files["runs/t.svg"].data.find(">10 \xc2\xb5" "A</text>"), std::string::npos);
  }
}

TEST(PlotCommand, ThePictureNeverTakesThePlaceOfTheParameterFileBesideTheTable) {
  std::vector<std::string> directories = {"runs/"};
  // Elsewhere a backslash is a character of the name, so "runs\\t.csv" would lie in no directory
  // and the two names would not be neighbours.
  if (BACKSLASH_SEPARATES) directories.push_back("runs\\");
  for (const std::string& directory : directories) {
    const std::string table = directory + "t.csv", parameters = directory + "BJT_input_data.txt";
    PlotRun run({table, parameters});
    run.os.files[table].data = largeTable();
    // The text is no valid parameter file, and the refusal comes all the same: it goes by the
    // name, not by the content.
    run.os.files[parameters].data = "the parameters\r\n";
    EXPECT_EQ(run(), 1) << directory;
    EXPECT_EQ(run.os.standardError,
              "bjt_plot: " + parameters + ": is the parameter file beside the table; the picture needs another name\n");
    EXPECT_EQ(run.os.files[parameters].data, "the parameters\r\n");
  }
}

TEST(PlotCommand, ALinkedTableIsTakenWithTheParameterFileBesideWhatItReaches) {
  // t.csv is a link to sub/BJT_Transistor_vi.csv: the parameters of that run
  // are sub/BJT_input_data.txt, and the picture never takes their place.
  const auto link = [](PlotRun& run) {
    // The same bytes are stored under both names, so the table reads alike whether it is opened by
    // the link or by its target.
    run.os.files["t.csv"].data = run.os.files["sub/BJT_Transistor_vi.csv"].data = e2e::golden("table_default.csv");
    run.os.links["t.csv"] = "sub/BJT_Transistor_vi.csv";
    run.os.files["sub/BJT_input_data.txt"].data = e2e::joined(e2e::defaultParameterRecords());
  };
  {
    // The two names as typed are in different directories. Only following the link shows that the
    // second is the table's own parameter file.
    PlotRun guarded({"t.csv", "sub/BJT_input_data.txt"});
    link(guarded);
    EXPECT_EQ(guarded(), 1);
    EXPECT_EQ(guarded.os.standardError,
              "bjt_plot: sub/BJT_input_data.txt: is the parameter file beside the table; the picture needs another "
              "name\n");
    EXPECT_EQ(guarded.os.files["sub/BJT_input_data.txt"].data, e2e::joined(e2e::defaultParameterRecords()));
  }
  PlotRun drawn({"t.csv"});
  link(drawn);
  EXPECT_EQ(drawn(), 0);
  EXPECT_EQ(drawn.os.standardError, "");
  // The picture is named after the link, "t.svg", while its parameters come from sub/. With the
  // parameter file looked for beside the link, none would be found and this id would be missing.
  EXPECT_NE(drawn.os.files["t.svg"].data.find("id=\"parameters\""), std::string::npos);
}

TEST(PlotCommand, FileNamesInMessagesShowControlBytesEscapedAndAreCutWhenLong) {
  // 200 + 4 = 204 bytes: the message shows the first 160 and then the full length.
  const std::string longName = std::string(200, 'd') + ".csv";
  const struct {
    std::string table, shown;
  } cases[] = {
      {"no\x1b[7mSUCH.csv", "no\\x1b[7mSUCH.csv"},
      {"tab\there\n.csv", "tab\\x09here\\x0a.csv"},
      {"K\xc3\xa4se.csv", "K\xc3\xa4se.csv"},  // UTF-8 as it is
      {longName, std::string(160, 'd') + "... (204 bytes)"},
  };
  // None of these tables exists, so the failed open puts the name into the message. An escape
  // sequence shown as it is could change the terminal, and a line feed would break the rule of one
  // line for a message.
  for (const auto& c : cases) {
    PlotRun run({c.table});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(run.os.standardError, "bjt_plot: " + c.shown + ": cannot open: No such file or directory\n");
  }
  // Warnings name the file so too.
  PlotRun warned({"a\x07.csv"});
  warned.os.files["a\x07.csv"].data = HEADER + "0.0,0.0,****\r\n";
  // A field left out is no failure: the picture is drawn and the status stays 0.
  EXPECT_EQ(warned(), 0);
  EXPECT_EQ(warned.os.standardError,
            "bjt_plot: a\\x07.csv: warning: 1 field of asterisks, NaN or INF left out of the curves (the first on "
            "line 2)\n");
}

TEST(PlotCommand, FieldsLeftOutAreToldAsWhatTheyWere) {
  // 1e400 overflows a double but counts as too large, not as INF, because it was written as a
  // number. So the second case has two of each kind: -1e308 and 1e400, then NaN and the asterisks.
  // In the third, the voltage takes its row along, yet only that one field is counted.
  const struct {
    std::string rows, warning;
  } cases[] = {
      {"1.0,1e308,2.0\r\n",
       "1 field too large to draw (beyond 1e300) left out of the curves (the first on line 3)"},
      {"1.0,-1e308,1e400\r\n2.0,NaN,****\r\n",
       "2 fields of asterisks, NaN or INF and 2 fields too large to draw (beyond 1e300) left out of the curves (the "
       "first on line 3)"},
      {"1e301,1.0,1.0\r\n",
       "1 field too large to draw (beyond 1e300) left out of the curves (the first on line 3); 1 was a voltage, "
       "whose row is not drawn"},
  };
  for (const auto& c : cases) {
    PlotRun run;
    run.os.files[TABLE].data = HEADER + "0.0,0.0,0.0\r\n" + c.rows;
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(run.os.standardError, "bjt_plot: " + TABLE + ": warning: " + c.warning + "\n");
  }
}

TEST(PlotCommand, TheLoadLinePrintsItsOperatingPointsAfterThePicture) {
  PlotRun run({"--load-line", "2,1000"});
  run.os.files[TABLE].data = HEADER + "0.0,0.0,0.0\r\n2.0,0.0,5.0\r\n3.0,0.0,7.5\r\n";
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(run.os.standardError, "");
  // 0 uA: 0 mA all along, so it meets the line where that reaches 0 mA, at
  // 2 V. 10 uA: 2.5 mA a volt, the line 2 mA less 1 mA a volt: at 4/7 V.
  EXPECT_EQ(run.os.standardOutput, "I_B (uA),V_CE (V),I_C (mA)\n0,2,0\n10,0.571429,1.42857\n");
  EXPECT_NE(run.os.files[PICTURE].data.find("id=\"load-line\""), std::string::npos);

  PlotRun beyond({"--load-line", "30,1000"});
  // The line falls from 30 mA at 0 V to 10 mA at 20 V, where the curves end at 0 and 2 mA. Neither
  // reaches it, so the list has its heading only, and the warning gives the count.
  beyond.os.files[TABLE].data = HEADER + "0.0,0.0,0.0\r\n20.0,0.0,2.0\r\n";
  EXPECT_EQ(beyond(), 0);
  EXPECT_EQ(beyond.os.standardOutput, "I_B (uA),V_CE (V),I_C (mA)\n");
  EXPECT_EQ(beyond.os.standardError,
            "bjt_plot: BJT_Transistor_vi.csv: warning: 2 curves do not meet the load line within the table\n");

  // A curve that crosses the line more than once meets it where its drawn
  // line first does, beyond the view's right edge too.
  for (const char* vceMax : {"20", "1"}) {
    // On the first segment the current is 5.5 mA a volt, so 5.5 V = 12 - V gives V = 12 / 6.5 =
    // 1.84615. With a view that ends at 1 V the crossing is out of sight but must be printed the
    // same.
    PlotRun twice({"--load-line", "12,1000", "--vce-max", vceMax});
    twice.os.files[TABLE].data = "V_CE V, 0.0 uA\r\n0.0,0.0\r\n2.0,11.0\r\n4.0,1.0\r\n8.0,10.0\r\n";
    EXPECT_EQ(twice(), 0) << vceMax;
    EXPECT_EQ(twice.os.standardError, "") << vceMax;
    EXPECT_EQ(twice.os.standardOutput, "I_B (uA),V_CE (V),I_C (mA)\n0,1.84615,10.1538\n") << vceMax;
  }

  // The operating points are printed only once the picture is in place, so a run that fails to
  // create it leaves standard output empty.
  PlotRun failed({"--load-line", "2,1000"});
  failed.os.failCall(Op::createReplacement, 1, platform::DISK_FULL);
  EXPECT_EQ(failed(), 1);
  EXPECT_EQ(failed.os.standardOutput, "");
}

}  // namespace
}  // namespace plot
