// app/command_line.cpp: --help, --version and the refusal of anything else.
#include "app/command_line.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/parameter_check.h"
#include "app/parameter_file.h"
#include "app/program_files.h"
#include "app/value_text.h"
#include "platform/platform.h"
#include "platform/shown_text.h"
#include "recio/recio.h"

#ifndef BJT_VI_VERSION
#error "BJT_VI_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace bjt {

namespace {

// Kept in step with man/bjt_vi.1, which says the same and adds the file format.
constexpr std::string_view USAGE_TEXT =
    "Usage: bjt_vi\n"
    "       bjt_vi --check\n"
    "       bjt_vi --write-parameters VALUE...   (eight values)\n"
    "       bjt_vi --help | -h | --version\n"
    "\n"
    "Tabulates the collector voltage-current curves of a bipolar junction\n"
    "transistor in common-emitter use, one curve per base current. Takes no\n"
    "arguments and works on three files in the current directory:\n"
    "\n"
    "  BJT_input_data.txt     the parameters, one per line in columns 1-25; read\n"
    "                         when present, created with the defaults when missing\n"
    "  ReadMe2Use.txt         usage notes, written when the parameter file is made\n"
    "  BJT_Transistor_vi.csv  the curve table: V_CE in volts, then the collector\n"
    "                         current of each curve in mA; replaced on every run\n"
    "\n"
    "A value typed without a decimal point gets 15 implied decimals: write 100.\n"
    "for one hundred (100 reads as 1e-13). IC0 is held in units of 1e-9 A,\n"
    "IBDelta in microamperes. After an edit, bjt_vi --check shows what each\n"
    "value reads as.\n"
    "\n"
    "Standard output: the output admittance at 10 V and 1 mA, then \"Normal exit.\".\n"
    "On a terminal, standard error shows the progress of a table that takes long.\n"
    "\n"
    "Environment:\n"
    "  ZEPHRA_RT_FLAGS  switches separated by blanks: -noleadzero (no zero before\n"
    "                   the point of values below 1), -maceol (records end LF CR),\n"
    "                   -defaultcarriage (console lines written LF, text, CR)\n"
    "  TABSIZE          tab stop distance when the parameter file is read\n"
    "                   (default 8; 0 keeps tabs)\n"
    "\n"
    "Exit status:\n"
    "  0    the table was written (or this text or the version was printed, or\n"
    "       --check found that a run would go ahead cleanly)\n"
    "  1    --check found a field that may not read as meant, an OPEN or READ\n"
    "       that would fail, or a refusal\n"
    "  2    an argument other than those below, or a value --write-parameters\n"
    "       cannot write; no file was touched\n"
    "  255  a parameter was refused or a file failed: three lines on standard\n"
    "       error name the cause (unit 11 the table, 12 the usage notes,\n"
    "       13 the parameter file)\n"
    "\n"
    "Options:\n"
    "  --check     read the parameter file as a run reads it and say, line by\n"
    "              line, what each value reads as and what a run does with it,\n"
    "              then the table's size or the run's refusal; writes nothing\n"
    "  --write-parameters VALUE...\n"
    "              write BJT_input_data.txt with the eight values given, in file\n"
    "              order and the file's units, each right-justified in columns\n"
    "              1-25 (a real without a decimal point gets one); nothing else\n"
    "  -h, --help  print this text and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "The parameter file's format: bjt_vi(1).\n";

// The pieces join into one literal at compile time, so BJT_VI_VERSION has to expand to a quoted
// string; bare digits would not compile here.
constexpr std::string_view VERSION_TEXT = "bjt_vi " BJT_VI_VERSION "\n";

// Success is any result that is not negative. The reason for a failure stays with the platform
// layer, where printAndEnd fetches it through lastError.
bool writeStream(platform::StandardStream stream, std::string_view text) {
  platform::Platform& os = platform::current();
  return os.writeFile(os.standardHandle(stream), text.data(), text.size()) >= 0;
}

// The parameter file from the eight values typed, written as a first run
// writes its own (OPEN, one WRITE, CLOSE), or refused whole before anything
// is written.
[[noreturn]] void writeTypedParameters(std::span<const char* const> values) {
  // The count is settled before any value is looked at. With nothing after the option the span is
  // empty, and the message says "got 0".
  if (values.size() != PARAMETER_LINES.size()) {
    (void)writeStream(platform::StandardStream::error,
                      "bjt_vi --write-parameters takes " + std::to_string(PARAMETER_LINES.size()) +
                          " values in file order (got " + std::to_string(values.size()) + "); see 'bjt_vi --help'.\n");
    recio::exitProgram(USAGE_ERROR_STATUS);
  }
  // These are views into argv, not copies; argv's strings last as long as the process, so the
  // views stay valid throughout.
  const std::vector<std::string_view> typed(values.begin(), values.end());
  std::string why;
  // Either all eight fields come back or none do, in which case `why` supplies the text of the
  // refusal.
  const std::optional<std::array<std::string, 8>> fields = typedFields(typed, why);
  // This test has to stay ahead of openStatement: a refused value then ends the process with the
  // existing parameter file untouched.
  if (!fields) {
    (void)writeStream(platform::StandardStream::error, "bjt_vi: " + why + "\n");
    recio::exitProgram(USAGE_ERROR_STATUS);
  }
  // The name comes from the same field, trimmed the same way, as in runProgram, so the next run's
  // inquiry finds the file written here. Unlike runProgram, nothing asks for file names to be
  // held, since this path has a single file and no table CLOSE to wait for.
  const std::string_view name = trimmed(PARAMETER_FILE_FIELD);
  recio::openStatement(PARAMETER_FILE_UNIT, name);
  writeTypedFields(PARAMETER_FILE_UNIT, *fields);
  recio::closeStatement(PARAMETER_FILE_UNIT);
  recio::stopProgram();
}

}  // namespace

void printAndEnd(std::string_view text, std::int32_t status) {
  // exitProgram does not return, so everything below this line is the failure path.
  if (writeStream(platform::StandardStream::output, text)) recio::exitProgram(status);
  // The whole line is composed before it is written: lastError must be read ahead of the write to
  // standard error, which could replace the error being reported.
  const std::string line =
      "bjt_vi: standard output cannot be written: " + recio::errorMessage(platform::current().lastError()) + "\n";
  (void)writeStream(platform::StandardStream::error, line);
  // A POSIX shell sees only the low eight bits of the status, so -1 appears as the 255 listed in
  // the usage text.
  recio::exitProgram(-1);
}

// Both views refer to string literals, so callers may keep them for the life of the process.
std::string_view usageText() { return USAGE_TEXT; }
std::string_view versionText() { return VERSION_TEXT; }

void answerCommandLine(int argc, const char* const* argv) {
  // Covers an argc of 0 as well as 1, so argv[1] is read only when it holds an argument.
  if (argc <= 1) return;
  const std::string_view first = argv[1];
  const bool option = first == "--help" || first == "-h" || first == "--version" || first == "--check";
  // This must come before the next test: `option` is true for --check too, so if this call
  // returned, the usage text would be printed with status 0.
  if (argc == 2 && first == "--check") checkParameterFile();
  if (argc == 2 && option) printAndEnd(first == "--version" ? VERSION_TEXT : USAGE_TEXT, 0);
  // argc is at least 2 here, so the subtraction cannot go negative. A full command line has argc
  // 10, which leaves a span of eight values.
  if (first == "--write-parameters") writeTypedParameters(std::span(argv + 2, static_cast<std::size_t>(argc - 2)));

  // Name the argument that spoils the line: the first, or the one after an option.
  const std::string_view refused = option ? std::string_view(argv[2]) : first;
  // If `option` is still true here, argc is above 2, because the two-argument forms have already
  // ended; argv[2] therefore exists. For example, "--help x" names x, while "x --help" names x as
  // the first argument.
  const std::string line =
      "bjt_vi takes no arguments (got " + platform::shownText(refused, "'") + "); see 'bjt_vi --help'.\n";
  (void)writeStream(platform::StandardStream::error, line);
  recio::exitProgram(USAGE_ERROR_STATUS);
}

}  // namespace bjt
