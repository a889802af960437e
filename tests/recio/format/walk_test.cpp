// The walk alone: a recording statement feeds it items, carries out the
// control descriptors on a text record, and logs every action.
#include "recio/format/templates/walk.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recio/errors/catalogue.h"
#include "tests/support/expected_files.h"
#include "tests/recio/format/format_text.h"

namespace recio::detail {
namespace {

struct StatementRun {
  std::int32_t rc = 0;
  std::vector<std::string> records;
  std::string actions;  // data descriptors as "F5.1#2", the template end as "|"
};

// A write statement on text records, driven by the walk step that WRITE and
// READ use: control descriptors until each item's data descriptor, a ":"
// ignored while items remain; at the end the control descriptors that follow,
// stopping at ":" or at the template end, and the last record ended even when
// empty. Every action is logged.
struct RecordingStatement {
  const ParsedFormat& format;
  StatementRun& run;
  std::string record;

  void log(const std::string& action) {
    if (!run.actions.empty()) run.actions += ' ';
    run.actions += action;
  }
  void endRecord() {
    run.records.push_back(record);
    record.clear();
  }
  std::int32_t control(const EditDescriptor& d) {
    if (!isControlDescriptor(d.kind)) ADD_FAILURE() << "a control step was handed " << test::describe(format, d);
    log(test::describe(format, d));
    if (d.kind == DescriptorKind::Literal) record += format.literalText(d);
    if (d.kind == DescriptorKind::Slash) {
      for (int i = 0; i < d.value; ++i) endRecord();
    }
    return 0;
  }
  std::int32_t templateEnd() {
    log("|");
    endRecord();
    return 0;
  }
};

StatementRun runStatement(const std::string& text, const std::vector<std::string>& items) {
  StatementRun run;
  ParsedFormat format;
  if ((run.rc = parseTemplate(text, format)) != 0) return run;
  FormatWalk walk;
  startWalk(walk, format);
  RecordingStatement statement{format, run, {}};
  for (std::size_t item = 0; item < items.size(); ++item) {
    const EditDescriptor* d = nullptr;
    if ((run.rc = advanceToData(walk, statement, d)) != 0) return run;
    statement.log(test::describe(format, *d) + "#" + std::to_string(item + 1));
    statement.record += items[item];
  }
  if ((run.rc = finishControls(walk, statement)) != 0) return run;
  statement.endRecord();
  return run;
}

std::vector<std::string> numbered(int count) {
  std::vector<std::string> items;
  for (int i = 1; i <= count; ++i) items.push_back(std::string("<") + std::to_string(i) + ">");
  return items;
}

std::string joined(const std::vector<std::string>& records) {
  std::string s;
  for (const std::string& r : records) s += r + "\n";
  return s;
}

struct WalkCase {
  const char* text;
  int items;
  std::vector<std::string> records;
};

TEST(FormatWalk, RecordsOfTheCurveTableTemplates) {
  const std::string header = "1000(\"V_CE V\"20(:\",\",f4.1,\" uA\"))";
  const std::string row = "1000(f5.1,20(:\",\",f5.1))";
  std::string twenty = "V_CE V";
  std::string row21 = "<1>";
  for (int i = 1; i <= 20; ++i) twenty += std::string(",<") + std::to_string(i) + "> uA";
  for (int i = 2; i <= 21; ++i) row21 += std::string(",<") + std::to_string(i) + ">";
  const WalkCase cases[] = {
      {header.c_str(), 0, {"V_CE V"}},
      {header.c_str(), 7, {"V_CE V,<1> uA,<2> uA,<3> uA,<4> uA,<5> uA,<6> uA,<7> uA"}},
      {header.c_str(), 20, {twenty}},
      {header.c_str(), 21, {twenty, ",<21> uA"}},
      {row.c_str(), 8, {"<1>,<2>,<3>,<4>,<5>,<6>,<7>,<8>"}},
      {row.c_str(), 22, {row21, ",<22>"}},
      {"2000(a)", 3, {"<1>", "<2>", "<3>"}},
  };
  for (const WalkCase& c : cases) {
    StatementRun run = runStatement(c.text, numbered(c.items));
    EXPECT_EQ(run.rc, 0) << c.text;
    EXPECT_EQ(joined(run.records), joined(c.records)) << c.text << " with " << c.items << " items";
  }
  EXPECT_EQ(runStatement("2000(a)", numbered(3)).actions, "A#1 | A#2 | A#3");
  EXPECT_EQ(runStatement(header, numbered(1)).actions, "'V_CE V' : ',' F4.1#1 ' uA' :");
}

TEST(FormatWalk, ParameterFileReadTakesTenRecords) {
  StatementRun run = runStatement(std::string(bjt::parameterReadTemplate()), numbered(8));
  EXPECT_EQ(run.rc, 0);
  EXPECT_EQ(run.actions,
            "/ G25.15E2#1 / G25.15E2#2 / G25.15E2#3 / G25.15E2#4 / G25.15E2#5 / I25.1#6 / G25.15E2#7 / "
            "G25.15E2#8 /");
  EXPECT_EQ(joined(run.records), joined({"", "<1>", "<2>", "<3>", "<4>", "<5>", "<6>", "<7>", "<8>", ""}));
}

TEST(FormatWalk, ParameterFileWriteGivesTenRecords) {
  StatementRun run = runStatement(test::parameterFileTemplate(), numbered(8));
  EXPECT_EQ(run.rc, 0);
  EXPECT_EQ(joined(run.records),
            joined({"Data file for BJT model and v-i courve plotter",
                    "<1>,beta",
                    "<2>,Saturation_Resistance, Ohms; typically 100 Ohms or less",
                    "<3>,Early voltage, typically 50 Volts to 100 Volts",
                    "<4>,IC0, picoamps; collector leakage current",
                    "<5>,IBDelta, microamps; difference in base currents for v-i plots",
                    "<6>,NIBasee, number of v-i plots; IBase = i*IBDelta+VTransistion, i=0,NIBase",
                    "<7>,V_CEDelta, Volts; plot granularity in constant current region",
                    "<8>,V_CEMax, Volts; maximum drain voltage for v-i plots",
                    ""}));
}

TEST(FormatWalk, UsageNotesGiveTheirTwentyThreeRecords) {
  StatementRun run = runStatement(test::usageNotesTemplate(), {"BJT_input_data.txt", "BJT_input_data.txt", "BJT_transistor_vi"});
  EXPECT_EQ(run.rc, 0);
  EXPECT_EQ(joined(run.records),
            // The records the program's notes are: the walk alone gives them.
            joined(e2e::usageNoteRecords()));
}

TEST(FormatWalk, RepeatsColonsAndReversion) {
  const WalkCase cases[] = {
      {"(2I5,'x')", 1, {"<1>"}},  // a repeat still owed counts as data at the end
      {"(2I5,'x')", 2, {"<1><2>x"}},
      {"(3(I5,'x'))", 2, {"<1>x<2>x"}},  // the peek looks back to the group's start
      {"(2(I5,'x'),'y')", 2, {"<1>x<2>xy"}},  // ... and past the close on the last repetition
      {"(I5,:,'x')", 1, {"<1>"}},
      {"(I5,:,'x')", 2, {"<1>x", "<2>"}},
      {"(I5,'a',/,'b')", 1, {"<1>a", "b"}},
      {"('t',2(I5,2/),'z')", 3, {"t<1>", "", "<2>", "", "z", "<3>", "", ""}},
      {"(I5,2(A,'-'),'z')", 6, {"<1><2>-<3>-z", "<4>-<5>-z", "<6>-"}},
      {"()", 0, {""}},
      {"('only')", 0, {"only"}},
  };
  for (const WalkCase& c : cases) {
    StatementRun run = runStatement(c.text, numbered(c.items));
    EXPECT_EQ(run.rc, 0) << c.text;
    EXPECT_EQ(joined(run.records), joined(c.records)) << c.text << " with " << c.items << " items";
  }
}

std::string nested(int depth, const std::string& inside) {
  return std::string("(") + std::string(static_cast<std::size_t>(depth), '(') + inside + std::string(static_cast<std::size_t>(depth), ')') +
         ")";
}

TEST(FormatWalk, TwentyNestedGroupsWorkAndTheTwentyFirstOverflows) {
  StatementRun twenty = runStatement(nested(20, "I5"), numbered(2));
  EXPECT_EQ(twenty.rc, 0);
  EXPECT_EQ(twenty.actions, "I5.1#1 | I5.1#2");
  EXPECT_EQ(runStatement(nested(21, "I5"), numbered(1)).rc, FORMAT_GROUP_OVERFLOW);
  // Found during the walk, after what came before it.
  StatementRun late = runStatement(std::string("(I5,") + nested(21, "'x'").substr(1), numbered(2));
  EXPECT_EQ(late.rc, FORMAT_GROUP_OVERFLOW);
  EXPECT_EQ(late.actions, "I5.1#1");
  // The look ahead at the statement's end passes deep groups without entering them.
  StatementRun peek = runStatement(std::string("(I5,") + nested(21, "I3").substr(1), numbered(1));
  EXPECT_EQ(peek.rc, 0);
  EXPECT_EQ(joined(peek.records), joined({"<1>"}));
}

TEST(FormatWalk, ItemsLeftWithoutADataDescriptorStopTheStatement) {
  EXPECT_EQ(runStatement("('x')", numbered(1)).rc, FORMAT_STRING_ERROR);
  EXPECT_EQ(runStatement("()", numbered(1)).rc, FORMAT_STRING_ERROR);
  EXPECT_EQ(runStatement("(/)", numbered(1)).rc, FORMAT_STRING_ERROR);
  // Data before the reversion point, none after it.
  StatementRun run = runStatement("(I5,2('x'))", numbered(3));
  EXPECT_EQ(run.rc, FORMAT_STRING_ERROR);
  EXPECT_EQ(run.actions, "I5.1#1 'x' 'x' | 'x' 'x'");
}

TEST(FormatWalk, EmptyGroupsAreWalkedOnceWhateverTheirRepeatCount) {
  StatementRun run = runStatement("(I5,32767(32767(32767())),I3)", numbered(3));
  EXPECT_EQ(run.rc, 0);
  EXPECT_EQ(run.actions, "I5.1#1 I3.1#2 | I3.1#3");
  StatementRun end = runStatement("(I5,32767(32767(32767())),'x')", numbered(1));
  EXPECT_EQ(joined(end.records), joined({"<1>x"}));
}

}  // namespace
}  // namespace recio::detail
