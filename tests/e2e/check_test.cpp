// bjt_vi --check: the parameter file read as a run reads it and explained,
// nothing in the directory touched; what it says matches what a run then does.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/expected_files.h"
#include "tests/support/child_process.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

enum Field { BETA, RSAT, EARLY, IC0, IBDELTA, NIBASE, V_CEDELTA, V_CEMAX };

std::vector<std::string> fieldsWith(std::vector<std::pair<Field, std::string>> changes) {
  std::vector<std::string> fields = defaultFields();
  for (const auto& [field, text] : changes) fields[field] = text;
  return fields;
}

// --check where `place` is, with only the environment given. Whatever the
// directory holds stays as it was, hidden names included.
ChildRun check(const ProgramRun& place, std::vector<std::string> environment = {}) {
  const std::map<std::string, std::string> before = directoryEntries(place.directory());
  ChildRun child{.program = BJT_VI_PATH, .arguments = {"--check"}, .directory = place.directory()};
  child.environment = std::move(environment);
  child.run();
  EXPECT_EQ(directoryEntries(place.directory()), before) << "--check changed the directory";
  return child;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The report lines of a run's standard error as --check prints them.
std::string asPrinted(std::string err) {
  std::string lines;
  for (char c : err) {
    if (c != '\r') lines += c;
  }
  return lines;
}

TEST(Check, TheDefaultFileReadsAsItStands) {
  const std::string expected =
      "bjt_vi --check: BJT_input_data.txt as a run reads it; nothing is written.\n"
      "\n"
      "line 2, beta: \"     350.000000000000    \"\n"
      "    reads 350.000000000000\n"
      "    the current gain: the top curve (60 uA) carries 21.0002 mA when active\n"
      "line 3, Saturation_Resistance: \"     45.0000000000000    \"\n"
      "    reads 45.0000000000000 ohms\n"
      "    the saturation resistance: the knees lie from 9.0E-006 V to 0.945009 V\n"
      "line 4, Early_Voltage: \"     100.000000000000    \"\n"
      "    reads 100.000000000000 V\n"
      "    the Early voltage: the currents grow by the factor 1.2 up to V_CEMax\n"
      "line 5, IC0: \"     200.000000000000    \"\n"
      "    reads 200.000000000000 (units of 1e-9 A) = 2.000000000000000E-007 A\n"
      "    the collector leakage current, 2.0E-004 mA on every curve\n"
      "line 6, IBDelta: \"     10.0000000000000    \"\n"
      "    reads 10.0000000000000 uA = 1.000000000000000E-005 A\n"
      "    the step between base currents: the curves run from 0 to 60 uA\n"
      "line 7, NIBase: \"                        6\"\n"
      "    reads 6\n"
      "    7 curves, i = 0 to 6\n"
      "line 8, V_CEDelta: \"     1.00000000000000    \"\n"
      "    reads 1.00000000000000 V\n"
      "    the step of the voltage grid above the last knee\n"
      "line 9, V_CEMax: \"     20.0000000000000    \"\n"
      "    reads 20.0000000000000 V\n"
      "    the end of the voltage grid\n"
      "\n"
      "The table BJT_Transistor_vi.csv: 29 records, 1095 bytes:\n"
      "    the header: 7 curves, 0 to 60 uA\n"
      "    the 0 V row and 7 knee rows, the last at 0.945009 V\n"
      "    20 grid rows from 1 V to 20 V\n"
      "Standard output: the output admittance at 10 V and 1 mA, 10.0020000000000 micromhos,\n"
      "    and \"Normal exit.\".\n"
      "A run would go ahead: every field reads as it stands.\n";
  ProgramRun place;
  place.putFile("BJT_input_data.txt", joined(defaultParameterRecords()));
  // A run removes what a killed run left; the check leaves that too.
  place.putFile(".BJT_Transistor_vi.csv.incomplete-999999", "left by a run killed long ago");
  const ChildRun checked = check(place);
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.out, expected);
  EXPECT_EQ(checked.err, "");

  // Missing, the file is not made: the check says what a run would make.
  ProgramRun empty;
  const ChildRun missing = check(empty);
  EXPECT_EQ(missing.status, 0);
  EXPECT_TRUE(contains(missing.out, "BJT_input_data.txt is not there: a run would create it"))
      << missing.out;
  EXPECT_TRUE(contains(missing.out, expected.substr(expected.find("line 2,")))) << missing.out;
  EXPECT_TRUE(empty.files().empty());
}

// The size the check gives is the size of the table a run then writes, to
// the record and the byte.
TEST(Check, TheTableSizeIsTheSizeOfTheTableARunWrites) {
  struct {
    const char* name;
    std::vector<std::pair<Field, std::string>> changes;
    const char* flags;
  } const cases[] = {
      {"defaults", {}, ""},
      {"no lead zero", {}, "-noleadzero"},
      {"no curves", {{NIBASE, "-1"}}, ""},
      {"many curves, fine grid", {{NIBASE, "300"}, {V_CEDELTA, "0.01"}}, ""},
      {"knee above V_CEMax", {{V_CEMAX, "0.5"}}, ""},
      {"asterisks", {{BETA, "1.e9"}}, ""},
      {"no points (2e-13 gain, 3e-14 V)", {{BETA, "100"}, {V_CEMAX, "30"}}, ""},
  };
  const std::regex size("The table BJT_Transistor_vi.csv: ([0-9]+) records, ([0-9]+) bytes:");
  for (const auto& c : cases) {
    ProgramRun run;
    run.putFile("BJT_input_data.txt", parameterFile(fieldsWith(c.changes)));
    std::vector<std::string> environment;
    if (*c.flags != '\0') {
      environment.push_back(std::string("ZEPHRA_RT_FLAGS=") + c.flags);
      run.setEnv("ZEPHRA_RT_FLAGS", c.flags);
    }
    const ChildRun checked = check(run, environment);
    std::smatch said;
    ASSERT_TRUE(std::regex_search(checked.out, said, size)) << c.name << "\n" << checked.out;
    ASSERT_EQ(run.run(), 0) << c.name << run.err();
    const std::string table = run.file("BJT_Transistor_vi.csv");
    EXPECT_EQ(said[1].str(), std::to_string(std::count(table.begin(), table.end(), '\n'))) << c.name;
    EXPECT_EQ(said[2].str(), std::to_string(table.size())) << c.name;
  }
}

// A grid too long to walk here is counted from its step, and said to be.
TEST(Check, ALongGridIsAnEstimateAndSaysSo) {
  ProgramRun place;
  place.putFile("BJT_input_data.txt", parameterFile(fieldsWith({{V_CEDELTA, "1.e-7"}})));
  const ChildRun checked = check(place);
  EXPECT_EQ(checked.status, 0);
  EXPECT_TRUE(contains(checked.out, "about 190549919 records, about ")) << checked.out;
  EXPECT_TRUE(contains(checked.out, "(an estimate: the grid is too long to walk here)")) << checked.out;
}

// The traps of a first edit: what the check says of each, and the run still
// doing what it always did with them (a table, or the READ's report).
TEST(Check, EachTrapIsExplainedAndTheRunStillDoesWhatItDid) {
  const std::vector<std::string> records = defaultParameterRecords();
  auto with = [&records](std::size_t line, const std::string& text) {
    std::vector<std::string> changed = records;
    changed[line - 1] = text;
    return joined(changed);
  };
  const std::string label2 = records[1].substr(25);
  const std::string label7 = records[6].substr(25);
  const std::string label6 = records[5].substr(25);
  const std::string label8 = records[7].substr(25);
  std::vector<std::string> deleted = records;
  deleted.erase(deleted.begin() + 3);  // the Early voltage's line
  auto added = [&records](std::size_t line, const std::string& text) {
    std::vector<std::string> longer = records;
    longer.insert(longer.begin() + static_cast<std::ptrdiff_t>(line - 1), text);
    return joined(longer);
  };
  struct {
    const char* name;
    std::string file;
    std::vector<std::string> said;
    int runStatus;
    std::vector<std::string> notSaid = {};
  } const cases[] = {
      {"no decimal point", with(2, "                      200" + label2),
       {"    ! no decimal point: 15 decimals are implied, so \"200\" reads as 2.000000000000000E-013;\n"
        "      written \"200.\" it would read 200.000000000000\n"},
       0},
      {"one column too far right", with(2, "                         350." + label2),
       {"    ! blank: the field reads as zero\n",
        "    ! text after column 25 is not read: \"350.\" (a value one column too far right?)\n"},
       0},
      {"straddling column 25", with(2, "                      350.0" + label2),
       {"so \"350\" reads as 3.500000000000000E-013;",
        "    ! the value runs on past column 25: \".0\" from column 26 on is not read\n"},
       0},
      // Cut at column 25, 350.0 leaves "35": the cut is the cause, and a point
      // added to what is left would make 35 of it.
      {"350.0 in columns 24-28", with(2, "                       350.0" + label2),
       {"    ! the value runs on past column 25: \"0.0\" from column 26 on is not read\n"
        "      (written \"350.0\" in columns 1-25 it would read 350.000000000000)\n"
        "    ! no decimal point: 15 decimals are implied, so \"35\" reads as 3.500000000000000E-014;\n"
        "      the rest of the value is past column 25 (above)\n"},
       0,
       {"written \"35.\""}},
      {"a value after the label", with(2, records[1] + " 200."),
       {"    ! after column 25, which is never read, the line holds \",beta 200.\":\n"
        "      a number there is not read\n"},
       0},
      {"a decimal comma", with(2, "                    200,5" + label2),
       {"    ! the comma in column 24 ends the field: \"5\" after it is not read\n",
        "so \"200\" reads as 2.000000000000000E-013;"},
       0},
      // A zero step, said as what it is and what a run does with it.
      {"a decimal comma for V_CEDelta", with(8, "                      0,5" + label8),
       {"line 8, V_CEDelta: \"                      0,5\"\n"
        "    reads 0.000000000000000 V\n"
        "    ! the comma in column 24 ends the field: \"5\" after it is not read\n"
        "      (the decimal sign is a point: written \"0.5\" it would read 0.500000000000000)\n",
        "    the step of the voltage grid above the last knee;\n"
        "    not a positive finite step, which a run refuses\n"},
       255,
       {"finer than"}},
      {"a parameter added as line 10", added(10, "12.0 ,VCC supply"),
       {"line 10: \"12.0 ,VCC supply\"\n"
        "    ! not read: a run takes its eight values from lines 2 to 9 alone\n"},
       0},
      {"a parameter added after the tenth line", added(11, "   12.0,VCC supply"),
       {"line 11: \"   12.0,VCC supply\"\n"
        "    ! not read: a run takes its eight values from lines 2 to 9 alone\n"},
       0},
      {"6. on the NIBase line", with(7, "                       6." + label7),
       {"line 7, NIBase: \"                       6.\"\n"
        "    ! the READ fails here: \"Illegal character in numeric input\" at column 25 (\".\")\n"
        "      NIBase is a whole number: digits with an optional sign, no point and no exponent\n",
        "A run stops there. The lines after it, each read on its own:\n"},
       255},
      {"2OO. with letters O", with(2, "                     2OO." + label2),
       {"    ! the READ fails here: \"Illegal character in numeric input\" at column 23 (\"O\")\n"
        "      a letter O where a zero was meant?\n"},
       255},
      {"10uA", with(6, "                     10uA" + label6),
       {"line 6, IBDelta: \"                     10uA\"\n"
        "    ! the READ fails here: \"Illegal character in numeric input\" at column 24 (\"u\")\n"},
       255},
      {"a deleted line", joined(deleted),
       {"line 4, Early_Voltage: \"     200.000000000000    \"\n"
        "    reads 200.000000000000 V\n"
        "    ! this line carries the label of IC0, which a complete file has on line 5:\n"
        "      a line above is missing or one too many, so the values are read a line off\n",
        "line 7, NIBase: \"     1.00000000000000    \"\n"
        "    ! the READ fails here: \"Illegal character in numeric input\" at column 7 (\".\")\n"},
       255},
      {"the empty tenth line trimmed", joined({records.begin(), records.end() - 1}),
       {"line 10: not in the file\n"
        "    ! the file ends before line 10: the READ fails with\n"
        "      \"Attempt to read past end of file\":\n"
        "      the READ needs a tenth line, which may be empty but must end (an editor may\n"
        "      have dropped it)\n"},
       255},
      {"the ninth line without its end", joined({records.begin(), records.end() - 2}) + records[8],
       {"line 9, V_CEMax: not in the file\n"
        "    ! the file ends inside this line, which has no line end (LF):\n"},
       255},
      {"UTF-16", [&records] {
         std::string wide;
         for (char c : joined(records)) wide += std::string{c, '\0'};
         return wide;
       }(),
       {"at column 1 (\"\\x00\")\n      a NUL byte: a file saved with two bytes a character (UTF-16)?"},
       255},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    run.putFile("BJT_input_data.txt", c.file);
    const ChildRun checked = check(run);
    EXPECT_EQ(checked.status, 1) << c.name;
    EXPECT_EQ(checked.err, "") << c.name;
    for (const std::string& part : c.said) EXPECT_TRUE(contains(checked.out, part)) << c.name << "\n" << checked.out;
    for (const std::string& part : c.notSaid) {
      EXPECT_FALSE(contains(checked.out, part)) << c.name << "\n" << checked.out;
    }

    EXPECT_EQ(run.run(), c.runStatus) << c.name;
    if (c.runStatus == 0) {
      EXPECT_TRUE(contains(checked.out, "A run would write this table, but ")) << c.name;
    } else if (contains(run.err(), "? Parameter refused:")) {
      EXPECT_TRUE(contains(checked.out, "A run would refuse to go on, with status 255 and these lines on standard "
                                        "error:\n" + asPrinted(run.err())))
          << c.name << "\n" << checked.out;
    } else {
      // The check names the message the run's report gives.
      const std::string message = asPrinted(run.err()).substr(std::string("? MERIDEX Runtime Error:\n? ").size());
      EXPECT_TRUE(contains(checked.out, "A run would stop at this READ with \"" +
                                            message.substr(0, message.find('\n')) + "\" (status 255)"))
          << c.name << "\n" << checked.out << run.err();
    }
  }
}

// Lines that read as they look are not marked: the check ends with status
// 0 and the run reads the default values from them.
TEST(Check, WhatReadsAsItLooksIsNotMarked) {
  const std::vector<std::string> records = defaultParameterRecords();
  struct {
    const char* name;
    std::string beta;   // line 2
    std::string after;  // a line after the tenth
  } const cases[] = {
      {"the comma of the label in column 25", "                    350.,beta", ""},
      {"a label of its own begun inside columns 1-25", "   350.,the current gain of the transistor", ""},
      {"notes after the file", records[1], "Edited 2024-05-01: 350 from the data sheet, 45 ohms measured"},
  };
  ProgramRun reference;
  ASSERT_EQ(reference.run(), 0);
  for (const auto& c : cases) {
    std::vector<std::string> changed = records;
    changed[1] = c.beta;
    if (!c.after.empty()) changed.push_back(c.after);
    ProgramRun run;
    run.putFile("BJT_input_data.txt", joined(changed));
    const ChildRun checked = check(run);
    EXPECT_EQ(checked.status, 0) << c.name << "\n" << checked.out;
    EXPECT_FALSE(contains(checked.out, "!")) << c.name << "\n" << checked.out;
    EXPECT_TRUE(contains(checked.out, "A run would go ahead: every field reads as it stands.\n")) << c.name;
    ASSERT_EQ(run.run(), 0) << c.name;
    EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), reference.file("BJT_Transistor_vi.csv")) << c.name;
  }
}

// A run's refusal, printed by the check in the run's own words.
TEST(Check, ARefusalIsTheRunsOwn) {
  namespace fs = std::filesystem;
  struct {
    const char* name;
    std::vector<std::pair<Field, std::string>> changes;
    bool parameterFile;
    std::string link, to;  // a symbolic link made before
  } const cases[] = {
      {"a grid of more than 2^32 steps", {{V_CEDELTA, "1.e-9"}}, true, "", ""},
      {"a step of zero", {{V_CEDELTA, "0."}}, true, "", ""},
      {"more curves than a row holds", {{NIBASE, "32767"}}, true, "", ""},
      {"a table that is the parameter file", {}, true, "BJT_Transistor_vi.csv", "BJT_input_data.txt"},
      {"first run: notes that would be the parameter file", {}, false, "ReadMe2Use.txt", "BJT_input_data.txt"},
      {"first run: a table that would be the notes", {}, false, "BJT_Transistor_vi.csv", "ReadMe2Use.txt"},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    if (c.parameterFile) run.putFile("BJT_input_data.txt", parameterFile(fieldsWith(c.changes)));
    if (!c.link.empty()) fs::create_symlink(c.to, run.path(c.link));
    const ChildRun checked = check(run);
    EXPECT_EQ(run.run(), 255) << c.name;
    EXPECT_EQ(checked.status, 1) << c.name;
    EXPECT_TRUE(contains(checked.out, "A run would refuse to go on, with status 255 and these lines on standard error:\n" +
                                          asPrinted(run.err())))
        << c.name << "\n" << checked.out << "\n" << run.err();
  }
}

const std::string SETPRIV = "/usr/bin/setpriv";

// --check and then a run where `place` is, as "nobody" when the tests run as
// root, so that permissions hold for root too (the directory is opened to
// it, and its files are given to it, as after `chown -R nobody .`). The check
// leaves the directory as it was.
ChildRun checkThenRun(ProgramRun& place) {
  ChildRun checked{.program = BJT_VI_PATH, .arguments = {"--check"}, .directory = place.directory()};
  if (::geteuid() == 0) {
    ::chmod(place.directory().c_str(), 0777);
    for (const auto& [name, bytes] : directoryEntries(place.directory())) {
      (void)::lchown(place.path(name).c_str(), 65534, 65534);
    }
    checked.program = SETPRIV;
    checked.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", BJT_VI_PATH, "--check"};
    place.runAs(65534, 65534);
  }
  const std::map<std::string, std::string> before = directoryEntries(place.directory());
  checked.run();
  EXPECT_EQ(directoryEntries(place.directory()), before) << "--check changed the directory";
  (void)place.run();
  return checked;
}

bool canRunAsNobody() { return ::geteuid() != 0 || ::access(SETPRIV.c_str(), X_OK) == 0; }

// A run's OPEN asks for reading and writing: a parameter file or an older
// table that can only be read is a run's failure, and the check says so
// instead of a table.
TEST(Check, AFileARunCannotOpenIsSaid) {
  if (!canRunAsNobody()) GTEST_SKIP() << "no " << SETPRIV << " to run as nobody";
  const std::string parameters = joined(defaultParameterRecords());
  for (const std::string readOnly : {"BJT_input_data.txt", "BJT_Transistor_vi.csv"}) {
    const std::string unit = readOnly == "BJT_input_data.txt" ? "13" : "11";
    ProgramRun run;
    run.putFile("BJT_input_data.txt", parameters);
    run.putFile("BJT_Transistor_vi.csv", "an older table\r\n");
    for (const char* name : {"BJT_input_data.txt", "BJT_Transistor_vi.csv"}) {
      ::chmod(run.path(name).c_str(), name == readOnly ? 0444 : 0666);
    }
    const ChildRun checked = checkThenRun(run);
    EXPECT_EQ(checked.status, 1) << readOnly << "\n" << checked.out;
    EXPECT_TRUE(contains(checked.out, readOnly + " cannot be opened for reading and writing, as a run opens it.\n"
                                      "A run would stop at its OPEN with \"Access Denied.\" (status 255) and write "
                                      "no table.\n"))
        << readOnly << "\n" << checked.out;
    EXPECT_EQ(checked.err, "") << readOnly;
    EXPECT_EQ(run.status(), 255) << readOnly;
    EXPECT_EQ(asPrinted(run.err()), "? System Error:\n? Access Denied.\n? OPEN(UNIT=" + unit + ",...\n") << readOnly;
    EXPECT_EQ(run.file("BJT_input_data.txt"), parameters) << readOnly;
    EXPECT_EQ(run.file("BJT_Transistor_vi.csv"), "an older table\r\n") << readOnly;
  }
}

// Wherever a run's statement would fail on a file, the check says so, with
// status 1 and its own lines (never the run's report), and the run then
// stops there: a parameter file there but unreadable (no rights, a link to
// itself), an older table without rights, a first run's notes without rights,
// a first run in a folder that takes no new file or on a read-only file
// system.
TEST(Check, WhereARunWouldStopTheCheckSaysSo) {
  namespace fs = std::filesystem;
  if (!canRunAsNobody()) GTEST_SKIP() << "no " << SETPRIV << " to run as nobody";
  const std::string parameters = joined(defaultParameterRecords());
  const std::string DENIED = "Access Denied.";
  const std::string LOOP = "Too many levels of symbolic links.";
  enum Setting { FILE_MODE, LINK_TO_ITSELF, CLOSED_FOLDER, READ_ONLY_MOUNT };
  const struct {
    const char* name;  // the file the case is about
    Setting setting;
    bool reading;      // a parameter file is there to read
    const char* said;  // the check's first line about it
    std::string code;  // the message of the run's failure
    const char* unit;  // of the run's OPEN
    const char* unwritten;
  } cases[] = {
      {"BJT_input_data.txt", FILE_MODE, true, "is there but cannot be opened for reading.", DENIED, "13", "no table"},
      {"BJT_input_data.txt", LINK_TO_ITSELF, false, "is there but cannot be opened for reading.", LOOP, "13",
       "no table"},
      {"BJT_Transistor_vi.csv", FILE_MODE, true, "cannot be opened for reading and writing, as a run opens it.",
       DENIED, "11", "no table"},
      {"ReadMe2Use.txt", FILE_MODE, false, "cannot be opened for reading and writing, as a run opens it.", DENIED,
       "12", "no file"},
      {"BJT_input_data.txt", CLOSED_FOLDER, false, "cannot be made in its folder, as a run makes it.", DENIED, "13",
       "no file"},
      {"BJT_input_data.txt", READ_ONLY_MOUNT, false, "cannot be made in its folder, as a run makes it.", DENIED,
       "13", "no file"},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    bool mounted = false;
    if (c.setting == READ_ONLY_MOUNT) {
      mounted = ::mount("tmpfs", run.directory().c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
      if (!mounted) {
        std::cout << "[ skipped  ] a read-only file system: none can be mounted here\n";
        continue;
      }
    }
    if (c.reading) run.putFile("BJT_input_data.txt", parameters);
    if (c.setting == FILE_MODE) {
      run.putFile(c.name, "the user's own\r\n");
      ::chmod(run.path(c.name).c_str(), 0000);
    }
    if (c.setting == LINK_TO_ITSELF) fs::create_symlink(c.name, run.path(c.name));
    const std::map<std::string, std::string> before = directoryEntries(run.directory());
    if (c.setting == CLOSED_FOLDER) {
      // Closed to the user the program runs as.
      ::chmod(run.directory().c_str(), 0555);
      if (::geteuid() == 0) {
        ASSERT_EQ(::chown(run.directory().c_str(), 0, 0), 0);
      }
    }
    ChildRun checked;
    if (c.setting == CLOSED_FOLDER && ::geteuid() == 0) {
      checked = ChildRun{.program = SETPRIV,
                         .arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", BJT_VI_PATH, "--check"},
                         .directory = run.directory()};
      checked.run();
      run.runAs(65534, 65534);
      (void)run.run();
    } else {
      checked = checkThenRun(run);
    }
    const std::string name = c.name;
    EXPECT_EQ(checked.status, 1) << name << " " << c.setting << "\n" << checked.out;
    EXPECT_TRUE(contains(checked.out, name + " " + c.said + "\nA run would stop at its OPEN with \"" + c.code +
                                          "\" (status 255) and write " + c.unwritten + ".\n"))
        << name << " " << c.setting << "\n" << checked.out;
    EXPECT_EQ(checked.err, "") << name << " " << c.setting;
    EXPECT_EQ(run.status(), 255) << name << " " << c.setting;
    EXPECT_EQ(asPrinted(run.err()), "? System Error:\n? " + c.code + "\n? OPEN(UNIT=" + c.unit + ",...\n")
        << name << " " << c.setting;
    ::chmod(run.directory().c_str(), 0700);
    if (c.setting == FILE_MODE) ::chmod(run.path(c.name).c_str(), 0600);
    std::map<std::string, std::string> after = directoryEntries(run.directory());
    if (c.setting == FILE_MODE) {
      EXPECT_EQ(after[c.name], "the user's own\r\n") << name;
      after.erase(c.name);
    }
    std::map<std::string, std::string> expected = before;
    if (c.setting == FILE_MODE) expected.erase(c.name);
    EXPECT_EQ(after, expected) << name << " " << c.setting;
    if (mounted) ::umount(run.directory().c_str());
  }
}

// The check holds nothing, so that a check beside running programs never
// makes one of them fail ("being used by another process"): it takes no
// lock, and a file a run holds meanwhile is read all the same.
TEST(Check, TakesNoHoldARunWouldMeet) {
  const std::string STRACE = "/usr/bin/strace";
  if (::access(STRACE.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << STRACE << " to watch the check's calls";
  for (const bool firstRun : {false, true}) {
    ProgramRun place;
    if (!firstRun) {
      place.putFile("BJT_input_data.txt", joined(defaultParameterRecords()));
      place.putFile("BJT_Transistor_vi.csv", "an older table\r\n");
    }
    ProgramRun traces;
    const std::string trace = traces.path("calls");
    ChildRun checked{.program = STRACE,
                     .arguments = {"-f", "-o", trace, "-e", "trace=flock,fcntl", BJT_VI_PATH, "--check"},
                     .directory = place.directory()};
    checked.run();
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    const std::string calls = fileBytes(trace);
    EXPECT_FALSE(calls.empty());
    EXPECT_EQ(calls.find("flock("), std::string::npos) << calls;
    EXPECT_EQ(calls.find("F_SETLK"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("F_OFD_SETLK"), std::string::npos) << calls;
  }
}

// A FIFO is not opened (its writer would lose to the check what it means
// for a run), nor is a directory read.
TEST(Check, WhatIsNoRegularFileIsNotRead) {
  ProgramRun fifo;
  ASSERT_EQ(::mkfifo(fifo.path("BJT_input_data.txt").c_str(), 0644), 0);
  const ChildRun checked = check(fifo);
  EXPECT_EQ(checked.status, 1);
  EXPECT_TRUE(contains(checked.out, "BJT_input_data.txt is not a regular file")) << checked.out;
  // No reader was left behind, and none came.
  EXPECT_EQ(::open(fifo.path("BJT_input_data.txt").c_str(), O_WRONLY | O_NONBLOCK), -1);
  EXPECT_EQ(errno, ENXIO);

  ProgramRun directory;
  std::filesystem::create_directory(directory.path("BJT_input_data.txt"));
  const ChildRun checkedDirectory = check(directory);
  EXPECT_EQ(checkedDirectory.status, 1);
  EXPECT_TRUE(contains(checkedDirectory.out, "BJT_input_data.txt is not a regular file")) << checkedDirectory.out;
}

}  // namespace
}  // namespace e2e
