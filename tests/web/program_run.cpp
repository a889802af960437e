// tests/web/program_run.cpp: the end-to-end runners of tests/support for the page's WebAssembly programs.
//
// The same ProgramRun and ChildRun as on POSIX, so that the end-to-end tests
// written for the program as a user starts it run unchanged against the
// module the page runs. This test program is WebAssembly itself, run by node
// on the real file system (NODERAWFS). Each run is a node process that runs
// the program through the page's own runner in a fresh in-memory folder
// holding copies of the directory's files, and leaves in the directory what
// that folder holds afterwards (run_in_folder.js). What a folder in memory
// has no room for (another user, resource limits, signals, a broken pipe, a
// device for standard output, links, FIFOs, a terminal) is not offered: the
// tests that need it are not run here.
#include <emscripten/emscripten.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/program_run.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

// Starts node on the runner with the request; the program's exit status.
EM_JS(int, runInFolder, (const char* runner, const char* request), {
  const done = require('child_process').spawnSync(process.execPath, [UTF8ToString(runner), UTF8ToString(request)],
                                                  {stdio : [ 'ignore', 'inherit', 'inherit' ]});
  return done.status === null ? -1 : done.status;
});

// A JSON string. Bytes above ASCII go as they are: the request is UTF-8
// text, read as such by the runner, and the module hands the program its
// arguments and environment in UTF-8 again (so text that is no UTF-8 cannot
// reach it whole).
std::string quoted(const std::string& text) {
  std::string json = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      json += escape;
    } else {
      json += static_cast<char>(c);
    }
  }
  return json + "\"";
}

// One run of `program` (a path whose last name is the module's) in
// `directory`; standard output and error into `out` and `err`.
int runProgram(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& environment, const std::string& directory,
               const std::string& out, const std::string& err) {
  std::string request = "{\"page\":" + quoted(BJT_PAGE_DIR) + ",\"program\":" +
                        quoted(fs::path(program).filename().string()) + ",\"directory\":" + quoted(directory) +
                        ",\"out\":" + quoted(out) + ",\"err\":" + quoted(err) + ",\"args\":[";
  for (std::size_t i = 0; i < args.size(); ++i) request += (i > 0 ? "," : "") + quoted(args[i]);
  request += "],\"env\":{";
  bool first = true;
  for (const auto& [name, value] : environment) {
    request += (first ? "" : ",") + quoted(name) + ":" + quoted(value);
    first = false;
  }
  request += "}}";
  const int status = runInFolder(BJT_WEB_RUNNER, request.c_str());
  if (status < 0 || status > 255 || status == 125) ADD_FAILURE() << "the runner did not run " << program;
  return status;
}

std::string temporaryDirectory() {
  std::string pattern = (fs::temp_directory_path() / "bjt_web_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  return pattern;
}

}  // namespace

ProgramRun::ProgramRun() {
  directory_ = temporaryDirectory();
  capture_ = temporaryDirectory();
}

ProgramRun::ProgramRun(const std::string& directoryOfAnother) : directory_(directoryOfAnother) {
  ownsDirectory_ = false;
  capture_ = temporaryDirectory();
}

ProgramRun::~ProgramRun() {
  std::error_code ignored;
  fs::remove_all(capture_, ignored);
  if (ownsDirectory_) fs::remove_all(directory_, ignored);
}

int ProgramRun::run() {
  start();
  return wait(timeout_);
}

void ProgramRun::start() {
  if (user_ || brokenStdout_ || fileSizeLimit_ || !limits_.empty() || !ignored_.empty() || !stdoutPath_.empty()) {
    ADD_FAILURE() << "a POSIX-only setting of the run; a folder in memory has none";
  }
  status_ = runProgram(BJT_VI_PATH, {}, environment_, directory_, capture_ + "/out", capture_ + "/err");
  endedWith_ = status_;
  out_ = fileBytes(capture_ + "/out");
  err_ = fileBytes(capture_ + "/err");
}

bool ProgramRun::ended() { return true; }

int ProgramRun::wait(double) { return status_; }

void ProgramRun::collect(int) {}

int ChildRun::run() {
  if (!stdoutPath.empty() || errorOnTerminal) ADD_FAILURE() << "a POSIX-only setting of the run";
  std::map<std::string, std::string> variables;
  for (const std::string& setting : environment.value_or(std::vector<std::string>{})) {
    const std::size_t equals = setting.find('=');
    variables[setting.substr(0, equals)] = equals == std::string::npos ? "" : setting.substr(equals + 1);
  }
  const std::string capture = temporaryDirectory();
  status = runProgram(program, arguments, variables, directory, capture + "/out", capture + "/err");
  out = fileBytes(capture + "/out");
  err = fileBytes(capture + "/err");
  std::error_code ignored;
  fs::remove_all(capture, ignored);
  return status;
}

bool pseudoTerminalAvailable() { return false; }

}  // namespace e2e

// Emscripten's C library has no mount: no file system is mounted here, and
// the tests that would mount one say so and go on.
extern "C" int mount(const char*, const char*, const char*, unsigned long, const void*) {
  errno = EPERM;
  return -1;
}
extern "C" int umount(const char*) {
  errno = EINVAL;
  return -1;
}
