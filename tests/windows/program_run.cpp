// tests/windows/program_run.cpp: the end-to-end runner of tests/support on Windows.
//
// The same ProgramRun as on POSIX, so that the end-to-end tests written for
// the program as a user starts it run unchanged against bjt_vi.exe. What
// only POSIX has (another user, resource limits, signals, a broken pipe,
// standard output to a device) is not offered: the tests that need it are
// not built here, and tests/windows has their Windows counterparts.
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include "tests/windows/windows_process.h"

namespace e2e {

ProgramRun::ProgramRun() {
  directory_ = wintest::makeTemporaryDirectory("bjt_e2e_");
  capture_ = directory_;
}

ProgramRun::ProgramRun(const std::string& directoryOfAnother) : directory_(directoryOfAnother) {
  ownsDirectory_ = false;
}

namespace {

// The running process of each ProgramRun, and the files its directory held
// when it started: the header keeps a POSIX process number, which a Windows
// process has as well, but no handle.
struct Running {
  std::unique_ptr<wintest::Process> process;
  std::map<std::string, std::string> before;
};
std::map<const ProgramRun*, Running>& processes() {
  static std::map<const ProgramRun*, Running> all;
  return all;
}

}  // namespace

ProgramRun::~ProgramRun() {
  processes().erase(this);
  if (ownsDirectory_) wintest::removeTree(directory_);
}

void ProgramRun::putFile(const std::string& name, const std::string& bytes) {
  wintest::putFileBytes(path(name), bytes);
}

int ProgramRun::run() {
  start();
  return wait(timeout_);
}

void ProgramRun::start() {
  if (user_ || brokenStdout_ || fileSizeLimit_ || !limits_.empty() || !ignored_.empty() || !stdoutPath_.empty()) {
    ADD_FAILURE() << "a POSIX-only setting of the run; Windows tests have their own";
  }
  auto process = std::make_unique<wintest::Process>();
  process->program = wintest::programPath();
  process->directory = directory_;
  process->environment = environment_;
  process->start();
  pid_ = static_cast<int>(process->id());
  processes()[this] = Running{std::move(process), wintest::filesIn(directory_)};
  endedWith_.reset();
}

bool ProgramRun::ended() {
  auto found = processes().find(this);
  return found == processes().end() || found->second.process->ended();
}

bool ProgramRun::suspend() {
  auto found = processes().find(this);
  if (found == processes().end()) return false;
  wintest::Process& process = *found->second.process;
  return !process.ended() && process.suspend() && !process.ended();
}

void ProgramRun::resume() {
  auto found = processes().find(this);
  if (found != processes().end()) found->second.process->resume();
}

// Windows shows no holds to a looker that takes none: the file has grown
// past what stood there, or a file has come beside it, once the run writes.
bool ProgramRun::writing(const std::string& name) {
  auto found = processes().find(this);
  if (found == processes().end()) return false;
  const std::map<std::string, std::string> now = wintest::filesIn(directory_);
  const auto file = now.find(name);
  const auto was = found->second.before.find(name);
  const std::size_t before = was == found->second.before.end() ? 0 : was->second.size();
  return (file != now.end() && file->second.size() > before) || now.size() > found->second.before.size();
}

int ProgramRun::wait(double seconds) {
  auto found = processes().find(this);
  if (found == processes().end()) return status_;
  wintest::Process& process = *found->second.process;
  const std::uint32_t code = process.wait(static_cast<DWORD>(seconds * 1000));
  // As a POSIX shell shows it: -1 (0xFFFFFFFF) as 255; the tests of
  // tests/windows look at the whole code.
  if (code == wintest::Process::TIMED_OUT) {
    status_ = TIMED_OUT;
  } else {
    status_ = code == 0xFFFFFFFFu ? 255 : static_cast<int>(code);
  }
  out_ = process.out;
  err_ = process.err;
  processes().erase(found);
  return status_;
}

void ProgramRun::collect(int) {}

bool ProgramRun::hasFile(const std::string& name) const {
  return GetFileAttributesA(path(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ProgramRun::file(const std::string& name) const {
  if (!hasFile(name)) ADD_FAILURE() << "no file " << name;
  return wintest::fileBytes(path(name));
}

std::map<std::string, std::string> ProgramRun::files() const { return wintest::filesIn(directory_); }

std::string crlf(std::initializer_list<std::string> records) {
  std::string bytes;
  for (const auto& record : records) bytes += record + "\r\n";
  return bytes;
}

}  // namespace e2e
