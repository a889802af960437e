// examples/sweep.sh and examples/sweep.slurm: many parameter sets, each run in its own
// directory, and the summary of their output admittances.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/expected_files.h"
#include "tests/support/child_process.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

const std::string SWEEP = std::string(BJT_SOURCE_DIR) + "/examples/sweep.sh";
const std::string SLURM = std::string(BJT_SOURCE_DIR) + "/examples/sweep.slurm";
const std::string HEADER = "name,beta,Saturation_Resistance,Early_Voltage,IC0,IBDelta,NIBase,V_CEDelta,V_CEMax";

struct Set {
  std::string name;
  std::vector<std::string> values;  // as SETS.csv has them, the parameter file's units
};

// The output admittance at 10 V and 1 mA in micromhos, from the model's
// formulas: the active slope when 1 mA and the leakage stay below the
// saturation current, the saturated one otherwise.
double admittance(const Set& set) {
  const double beta = std::stod(set.values[0]);
  const double rsat = std::stod(set.values[1]);
  const double early = std::stod(set.values[2]);
  const double ic0 = std::stod(set.values[3]) / 1e9;
  const double active = ic0 + beta * (0.001 / beta);
  const double conductance = active > 10.0 / rsat ? (1.0 + 20.0 / early) / rsat : active / early;
  return conductance * 1e6;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) found.push_back(line);
  return found;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> found;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) found.push_back(field);
  if (!line.empty() && line.back() == ',') found.emplace_back();
  return found;
}

std::vector<std::string> environmentWith(std::vector<std::string> settings) {
  settings.push_back(std::string("PATH=") + std::getenv("PATH"));
  settings.push_back(std::string("BJT_VI=") + BJT_VI_PATH);
  return settings;
}

std::string csv(const std::vector<Set>& sets, const std::string& extra = "") {
  std::string text = HEADER + "\r\n";  // CR LF as a spreadsheet saves it
  for (const Set& set : sets) {
    text += set.name;
    for (const std::string& value : set.values) text += "," + value;
    text += "\r\n";
  }
  return text + extra;
}

// Three dozen transistors: gains written with and without a point (the sweep
// gives each real value its point), two Early voltages, two leakages, three
// families of curves; then a set the run refuses and one the sweep refuses.
TEST(Sweep, EachSetRunsInItsOwnDirectoryAndTheSummaryHoldsItsAdmittance) {
  std::vector<Set> sets;
  for (const char* beta : {"50.", "100", "350.0"}) {
    for (const char* early : {"50", "100."}) {
      for (const char* ic0 : {"200.", "1.e3"}) {
        for (const char* curves : {"3", "6", "12"}) {
          const std::string name = "t" + std::to_string(sets.size() + 1);
          sets.push_back({name, {beta, "45.", early, ic0, "10", curves, "1", "20."}});
        }
      }
    }
  }
  ProgramRun place;
  place.putFile("sets.csv", csv(sets, "refused,350.,45.,100.,200.,10.,6,0.,20.\r\nbad,35x,45,100,200,10,6,1,20\r\n"));
  ChildRun sweep{.program = "/bin/bash", .arguments = {SWEEP, "-j", "4", "sets.csv", "out"},
                 .directory = place.directory()};
  sweep.environment = environmentWith({});
  ASSERT_EQ(sweep.run(), 1) << sweep.err;  // a set refused, a run failed
  EXPECT_EQ(sweep.err, "sweep.sh: bad: '35x' is no number\n");

  const std::vector<std::string> summary = lines(fileBytes(place.path("out/summary.csv")));
  ASSERT_EQ(summary.size(), sets.size() + 3);
  EXPECT_EQ(summary[0], "name,check,status,admittance_micromhos,table_records,table_bytes,message");
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const Set& set = sets[i];
    const std::vector<std::string> row = fields(summary[i + 1]);
    ASSERT_EQ(row.size(), 7u) << summary[i + 1];
    EXPECT_EQ(row[0], set.name);
    EXPECT_EQ(row[1], "0") << set.name << ": the written file reads as it stands";
    EXPECT_EQ(row[2], "0") << set.name;
    EXPECT_NEAR(std::stod(row[3]), admittance(set), admittance(set) * 1e-12) << set.name;
    const std::string table = fileBytes(place.path("out/" + set.name + "/BJT_Transistor_vi.csv"));
    EXPECT_EQ(row[4], std::to_string(std::count(table.begin(), table.end(), '\n'))) << set.name;
    EXPECT_EQ(row[5], std::to_string(table.size())) << set.name;
    EXPECT_EQ(row[6], "") << set.name;
  }
  EXPECT_EQ(summary[sets.size() + 1],
            "refused,1,255,,,,Parameter refused: V_CEDelta = 0.000000000000000 (from BJT_input_data.txt) is not a "
            "positive finite step: the voltage grid would never end.");
  EXPECT_EQ(summary[sets.size() + 2], "bad,,,,,,not run");
  EXPECT_FALSE(std::filesystem::exists(place.path("out/bad/BJT_input_data.txt")));

  // Each table is the one a run of the same values in a file of their own makes.
  for (std::size_t i = 0; i < sets.size(); i += 7) {
    std::vector<std::string> values = sets[i].values;
    for (std::size_t j = 0; j < values.size(); ++j) {
      if (j != 5 && values[j].find('.') == std::string::npos) values[j] += ".";
    }
    ProgramRun alone;
    alone.putFile("BJT_input_data.txt", parameterFile(values));
    ASSERT_EQ(alone.run(), 0) << sets[i].name << alone.err();
    EXPECT_EQ(fileBytes(place.path("out/" + sets[i].name + "/BJT_Transistor_vi.csv")),
              alone.file("BJT_Transistor_vi.csv"))
        << sets[i].name;
  }
}

ChildRun sweepIn(const ProgramRun& place, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), SWEEP);
  ChildRun sweep{.program = "/bin/bash", .arguments = std::move(arguments), .directory = place.directory()};
  sweep.environment = environmentWith({});
  sweep.run();
  return sweep;
}

const std::vector<std::string> GOOD = {"350.", "45.", "100.", "200.", "10.", "6", "1.", "20."};

// The status says whether every set ran to a table; the summary says which
// did not.
TEST(Sweep, ItEndsNonZeroWhenASetWasRefusedOrFailed) {
  struct {
    const char* name;
    std::vector<Set> sets;
    int status;
    std::string lastRow;
  } const cases[] = {
      {"every set ran", {{"a", GOOD}, {"b", GOOD}}, 0, "b,0,0,10.0020000000000,29,1095,"},
      {"a set refused", {{"a", GOOD}, {"n", {"350.", "45.", "100.", "200.", "10.", "9.0", "1.", "20."}}}, 1,
       "n,,,,,,not run"},
      {"a run failed", {{"a", GOOD}, {"z", {"350.", "45.", "100.", "200.", "10.", "6", "0.", "20."}}}, 1,
       "z,1,255,,,,Parameter refused: V_CEDelta = 0.000000000000000 (from BJT_input_data.txt) is not a positive "
       "finite step: the voltage grid would never end."},
  };
  for (const auto& c : cases) {
    ProgramRun place;
    place.putFile("sets.csv", csv(c.sets));
    const ChildRun sweep = sweepIn(place, {"sets.csv", "out"});
    EXPECT_EQ(sweep.status, c.status) << c.name << "\n" << sweep.err;
    const std::vector<std::string> summary = lines(fileBytes(place.path("out/summary.csv")));
    ASSERT_EQ(summary.size(), c.sets.size() + 1) << c.name;
    EXPECT_EQ(summary.back(), c.lastRow) << c.name;
    // The summary alone, from the runs made, gives the same status.
    EXPECT_EQ(sweepIn(place, {"summary", "sets.csv", "out"}).status, c.status) << c.name;
  }
}

// Two sets of one name would share one folder, and the summary would show
// the later set's results for both: a later set of a name that is taken
// (also in another case, which a file system may ignore) is refused before
// any run, and the folder keeps the first set's.
TEST(Sweep, ASetWhoseNameIsTakenIsRefusedBeforeAnyRun) {
  const std::vector<std::string> gain100 = {"100.", "45.", "100.", "200.", "10.", "6", "1.", "20."};
  const std::vector<Set> sets = {{"a", gain100}, {"b", GOOD}, {"a", GOOD}, {"B", GOOD}};
  ProgramRun place;
  place.putFile("sets.csv", csv(sets));
  const ChildRun sweep = sweepIn(place, {"sets.csv", "out"});
  EXPECT_EQ(sweep.status, 1);
  EXPECT_EQ(sweep.err,
            "sweep.sh: set 3: 'a' names the same folder as set 1 ('a')\n"
            "sweep.sh: set 4: 'B' names the same folder as set 2 ('b')\n");
  const std::vector<std::string> summary = lines(fileBytes(place.path("out/summary.csv")));
  ASSERT_EQ(summary.size(), 5u);
  EXPECT_EQ(summary[1], "a,0,0,10.0020000000000,29,999,");
  EXPECT_EQ(summary[2], "b,0,0,10.0020000000000,29,1095,");
  EXPECT_EQ(summary[3], "a,,,,,,not run");
  EXPECT_EQ(summary[4], "B,,,,,,not run");
  const std::string parameters = fileBytes(place.path("out/a/BJT_input_data.txt"));
  EXPECT_EQ(lines(parameters)[1], "                     100.,beta\r") << "not the first set's file";

  // A task of its own is refused the same way, and touches nothing.
  const std::string table = fileBytes(place.path("out/a/BJT_Transistor_vi.csv"));
  const ChildRun task = sweepIn(place, {"one", "sets.csv", "3", "out"});
  EXPECT_EQ(task.status, 1);
  EXPECT_EQ(task.err, "sweep.sh: set 3: 'a' names the same folder as set 1 ('a')\n");
  EXPECT_EQ(fileBytes(place.path("out/a/BJT_input_data.txt")), parameters);
  EXPECT_EQ(fileBytes(place.path("out/a/BJT_Transistor_vi.csv")), table);
  EXPECT_EQ(fileBytes(place.path("out/a/status")), "0\n");
}

// A folder an earlier sweep left gives no results of that sweep as this
// one's: a set refused now is not run, a run that fails now has no table.
TEST(Sweep, WhatAnEarlierSweepLeftIsNotTakenForThisOnes) {
  ProgramRun place;
  place.putFile("sets.csv", csv({{"x", GOOD}, {"y", GOOD}}));
  ASSERT_EQ(sweepIn(place, {"sets.csv", "out"}).status, 0);
  place.putFile("sets.csv", csv({{"x", {"350.", "45.", "100.", "200.", "10.", "6.5", "1.", "20."}},
                                 {"y", {"350.", "45.", "100.", "200.", "10.", "6", "0.", "20."}}}));
  EXPECT_EQ(sweepIn(place, {"sets.csv", "out"}).status, 1);
  const std::vector<std::string> summary = lines(fileBytes(place.path("out/summary.csv")));
  ASSERT_EQ(summary.size(), 3u);
  EXPECT_EQ(summary[1], "x,,,,,,not run");
  EXPECT_EQ(fields(summary[2])[2], "255");
  EXPECT_EQ(fields(summary[2])[4], "") << "a table of the earlier sweep counted";
}

// The job array's script, run as Slurm runs it: a copy from elsewhere, one
// task a set, the project where the job was submitted; then the summary.
// It makes what sweep.sh makes.
TEST(Sweep, TheSlurmArrayMakesWhatTheSweepMakes) {
  const std::vector<Set> sets = {
      {"a", {"350.", "45.", "100.", "200.", "10.", "6", "1.", "20."}},
      {"b", {"100", "45", "50", "1000", "10", "11", "0.05", "30"}},
      {"c", {"350.", "45.", "100.", "200.", "10.", "32767", "1.", "20."}},
  };
  ProgramRun place;
  place.putFile("sets.csv", csv(sets));
  std::filesystem::copy_file(SLURM, place.path("spooled.slurm"));
  for (std::size_t task = 1; task <= sets.size(); ++task) {
    ChildRun run{.program = "/bin/bash", .arguments = {place.path("spooled.slurm"), place.path("sets.csv"),
                                                      place.path("array")},
                 .directory = place.directory()};
    run.environment = environmentWith({"SLURM_ARRAY_TASK_ID=" + std::to_string(task),
                                       "SLURM_SUBMIT_DIR=" + std::string(BJT_SOURCE_DIR)});
    EXPECT_EQ(run.run(), 0) << task << run.err;
  }
  ChildRun summary{.program = "/bin/bash", .arguments = {SWEEP, "summary", "sets.csv", "array"},
                   .directory = place.directory()};
  summary.environment = environmentWith({});
  ASSERT_EQ(summary.run(), 1) << summary.err;  // the run of c failed

  ChildRun sweep{.program = "/bin/bash", .arguments = {SWEEP, "sets.csv", "swept"}, .directory = place.directory()};
  sweep.environment = environmentWith({});
  ASSERT_EQ(sweep.run(), 1) << sweep.err;
  const std::string made = fileBytes(place.path("array/summary.csv"));
  EXPECT_EQ(made, fileBytes(place.path("swept/summary.csv")));
  EXPECT_EQ(lines(made).size(), 4u) << made;
  EXPECT_NE(made.find("c,1,255,,,,Parameter refused: NIBase = 32767"), std::string::npos) << made;

  // Outside an array the script says so and runs nothing.
  ChildRun alone{.program = "/bin/bash", .arguments = {SLURM, "sets.csv", "out"}, .directory = place.directory()};
  alone.environment = environmentWith({});
  EXPECT_NE(alone.run(), 0);
  EXPECT_FALSE(std::filesystem::exists(place.path("out")));
}

// The README's line for GNU parallel, where it is installed: the same tasks,
// the same summary.
TEST(Sweep, GnuParallelRunsTheSameTasks) {
  if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel is not installed";
  const std::vector<Set> sets = {
      {"a", {"350.", "45.", "100.", "200.", "10.", "6", "1.", "20."}},
      {"b", {"100", "45000", "50", "1000", "10", "11", "0.05", "30"}},
  };
  ProgramRun place;
  place.putFile("sets.csv", csv(sets));
  ChildRun parallel{.program = "/bin/bash",
                    .arguments = {"-c", "parallel --will-cite -j 2 '" + SWEEP + "' one sets.csv {} byparallel ::: 1 2; '" +
                                            SWEEP + "' summary sets.csv byparallel"},
                    .directory = place.directory()};
  parallel.environment = environmentWith({});
  ASSERT_EQ(parallel.run(), 0) << parallel.err;
  ChildRun sweep{.program = "/bin/bash", .arguments = {SWEEP, "sets.csv", "swept"}, .directory = place.directory()};
  sweep.environment = environmentWith({});
  ASSERT_EQ(sweep.run(), 0) << sweep.err;
  EXPECT_EQ(fileBytes(place.path("byparallel/summary.csv")), fileBytes(place.path("swept/summary.csv")));
}

}  // namespace
}  // namespace e2e
