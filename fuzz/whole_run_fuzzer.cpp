// fuzz/whole_run_fuzzer.cpp: a whole parameter file through the program, on the platform fake.
//
// The first bytes choose one platform fault (an operation, which of its
// calls, the code) and the run-time options; the rest is the parameter file
// the run reads (or, when the fault makes its probe fail, takes for absent). The file system has 1 MB of room, so the table's refusals
// bound the work. Every run ends through the program's one way out: status 0
// with nothing on standard error, or status -1 with exactly one report. The
// parameter file is never changed, and no file is left open.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/platform.h"
#include "tests/support/in_process_run.h"
#include "tests/support/fake_platform.h"

namespace {

constexpr std::size_t SETTINGS = 4;

const std::int32_t CODES[] = {platform::DISK_FULL, platform::ACCESS_DENIED, platform::SHARING_VIOLATION,
                              platform::ERRNO_CODE_BASE + 5 /* EIO */};
const char* const FLAGS[] = {nullptr, "-noleadzero", "-maceol", "-noleadzero -maceol"};

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < SETTINGS) return 0;
  const std::string parameters(reinterpret_cast<const char*>(data + SETTINGS), size - SETTINGS);

  bjt::testing::InProcessRun run;
  fake::FakePlatform& os = run.os;
  os.files["BJT_input_data.txt"].data = parameters;
  os.freeSpace = 1 << 20;
  const int op = data[0] % (fake::OP_COUNT + 4);  // often no fault at all
  const int nth = 1 + data[1] % 12;
  const std::int32_t code = CODES[data[2] % 4];
  if (op < fake::OP_COUNT) os.failCall(static_cast<fake::Op>(op), nth, code);
  // An existence probe (INQUIRE's, or the one each OPEN makes first) that is
  // refused reading or shared use takes the file for absent, and OPEN then
  // creates it afresh: the layer's rule. A real system refuses that create
  // as well; the fake, failing one call only, does not.
  const bool probeSaysAbsent = op == static_cast<int>(fake::Op::openFile) &&
                               (code == platform::ACCESS_DENIED || code == platform::SHARING_VIOLATION);
  if (const char* flags = FLAGS[data[3] % 4]) os.environment["ZEPHRA_RT_FLAGS"] = flags;

  const std::int32_t status = run.run();
  FUZZ_CHECK(status == 0 || status == -1, "status %d", status);
  FUZZ_CHECK(probeSaysAbsent || os.files["BJT_input_data.txt"].data == parameters, "the parameter file was changed to \"%s\", status %d, standard error \"%s\"",
             os.files["BJT_input_data.txt"].data.c_str(), status, os.standardError.c_str());
  FUZZ_CHECK(os.openHandles() == 0, "%d files left open", os.openHandles());
  if (status == 0) {
    FUZZ_CHECK(os.standardError.empty(), "a normal end with \"%s\" on standard error", os.standardError.c_str());
    FUZZ_CHECK(os.files.count("BJT_Transistor_vi.csv") == 1, "a normal end without a table");
    FUZZ_CHECK(count(os.standardOutput, "Normal exit.") == 1, "no exit line");
  } else {
    const int reports = count(os.standardError, "? MERIDEX Runtime Error:") + count(os.standardError, "? System Error:") +
                        count(os.standardError, "? Parameter refused:") + count(os.standardError, "? Table refused:");
    // A report line that cannot be written is left out, nothing more.
    const bool reportWriteFailed = op == static_cast<int>(fake::Op::writeFile);
    FUZZ_CHECK(reports == 1 || (reports == 0 && reportWriteFailed), "%d reports: \"%s\"", reports,
               os.standardError.c_str());
    FUZZ_CHECK(count(os.standardError, "\n") <= 3, "more than three lines: \"%s\"", os.standardError.c_str());
    FUZZ_CHECK(count(os.standardOutput, "Normal exit.") == 0, "an exit line before a failure");
  }
  return 0;
}
