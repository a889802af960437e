// tests/support/child_process.cpp: fork, exec, and a pseudo-terminal on demand.
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace e2e {

namespace {

// A pseudo-terminal pair; the secondary side in raw mode, so the bytes the
// program writes arrive unchanged (no LF turned into CR LF).
bool openTerminal(int& primary, int& secondary) {
  // O_NOCTTY, here and on the secondary side, keeps the pair from becoming the test process's
  // controlling terminal. The secondary side can be opened only after grantpt and unlockpt.
  primary = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (primary < 0 || ::grantpt(primary) != 0 || ::unlockpt(primary) != 0) return false;
  const char* name = ::ptsname(primary);
  if (name == nullptr) return false;
  secondary = ::open(name, O_RDWR | O_NOCTTY);
  if (secondary < 0) return false;
  termios mode{};
  if (::tcgetattr(secondary, &mode) != 0) return false;
  ::cfmakeraw(&mode);
  return ::tcsetattr(secondary, TCSANOW, &mode) == 0;
}

}  // namespace

bool pseudoTerminalAvailable() {
  // -1 marks a side that was never opened: openTerminal can fail with one side already open, and
  // what it opened is the caller's to close.
  int primary = -1, secondary = -1;
  const bool available = openTerminal(primary, secondary);
  if (secondary >= 0) ::close(secondary);
  if (primary >= 0) ::close(primary);
  return available;
}

int ChildRun::run() {
  namespace fs = std::filesystem;
  // The process id keeps test processes running side by side off each other's capture files.
  const std::string base = (fs::temp_directory_path() / ("bjt_child_" + std::to_string(::getpid()))).string();
  const std::string outPath = stdoutPath.empty() ? base + ".out" : stdoutPath;
  const std::string errPath = base + ".err";

  int primary = -1, secondary = -1;
  if (errorOnTerminal && !openTerminal(primary, secondary)) {
    ADD_FAILURE() << "no pseudo-terminal";
    return status;
  }

  // argv and envp point into the strings of words and settings, so neither vector may change from
  // here until the exec.
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> settings = environment.value_or(std::vector<std::string>{});
  std::vector<char*> envp;
  for (auto& setting : settings) envp.push_back(setting.data());
  envp.push_back(nullptr);

  const auto began = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    // The child leaves through _exit, so it neither runs the test's exit handlers nor flushes its
    // copied stdio buffers. A status of 121 means the directory could not be entered, 122 a stream
    // that would not open, 124 a failed exec. Since chdir comes first, a relative program or
    // stdoutPath is resolved against directory.
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(121);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = errorOnTerminal ? secondary : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(122);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (primary >= 0) ::close(primary);
    // An environment that is set but empty gives the child no variables at all; an unset one
    // passes on the test's own.
    if (environment) {
      ::execve(program.c_str(), argv.data(), envp.data());
    } else {
      ::execv(program.c_str(), argv.data());
    }
    ::_exit(124);
  }

  err.clear();
  if (errorOnTerminal) {
    // The terminal's other side is read until the child's end closes it
    // (EIO once no process holds the secondary side).
    ::close(secondary);
    // Reading comes before waitpid: a child that filled the terminal's buffer would block on its
    // write and never exit.
    char chunk[4096];
    for (;;) {
      const ssize_t got = ::read(primary, chunk, sizeof chunk);
      if (got > 0) {
        err.append(chunk, static_cast<std::size_t>(got));
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else {
        break;
      }
    }
    ::close(primary);
  }
  int wstatus = 0;
  ::waitpid(child, &wstatus, 0);
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  // A child ended by signal 9 gives 137.
  status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);

  std::error_code ignored;
  // With stdoutPath set, the file is left for the caller and out is not touched.
  if (stdoutPath.empty()) {
    out = fileBytes(outPath);
    fs::remove(outPath, ignored);
  }
  if (!errorOnTerminal) {
    err = fileBytes(errPath);
    fs::remove(errPath, ignored);
  }
  return status;
}

}  // namespace e2e
