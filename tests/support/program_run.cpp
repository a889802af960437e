// tests/support/program_run.cpp: fork, exec and capture for end-to-end tests.
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"

// Runs one program as a child process and hands its exit status and output back to a test. The
// setters store settings that start applies, partly before the fork and partly in the child. After
// that, ended polls for the exit without blocking, and wait loops on it until a deadline. Both
// paths of wait finish in collect, which turns the raw wait status into status_ and reads, then
// deletes, the capture files. endedWith_ records that the child has been reaped, so its pid is not
// waited for again.
extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

namespace {

}  // namespace

ProgramRun::ProgramRun() {
  std::string pattern = (fs::temp_directory_path() / "bjt_e2e_XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  directory_ = name.data();
  capture_ = directory_;
}

ProgramRun::ProgramRun(const std::string& directoryOfAnother) : directory_(directoryOfAnother) {
  ownsDirectory_ = false;
  static int serial = 0;
  // The serial keeps runs that share a directory apart: the first such run captures to the
  // directory's name plus "-1.out" and "-1.err", beside the directory and not in it.
  capture_ = directory_ + "-" + std::to_string(++serial);
}

ProgramRun::~ProgramRun() {
  // pid_ is -1 before a start, and kill with -1 would signal every process the user may reach.
  if (pid_ > 0 && !endedWith_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (!ownsDirectory_) return;
  std::error_code ignored;
  // A test may have taken write permission from the directory; without it the entries could not be
  // removed.
  fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(directory_, ignored);
}

int ProgramRun::run() {
  start();
  return wait(timeout_);
}

void ProgramRun::start() {
  const std::string outPath = capture_ + ".out";
  const std::string errPath = capture_ + ".err";

  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    // rfind with position 0 is a prefix test, so values from the tester's own shell do not leak
    // into the run.
    if (text.rfind("ZEPHRA_RT_FLAGS=", 0) == 0 || text.rfind("TABSIZE=", 0) == 0) continue;
    env.push_back(text);
  }
  for (const auto& [name, value] : environment_) env.push_back(name + "=" + value);
  // envp points into the strings of env, so env must not change from here to the exec.
  std::vector<char*> envp;
  for (auto& text : env) envp.push_back(text.data());
  envp.push_back(nullptr);

  // Another user may not reach the build tree: it runs a copy of the program
  // placed beside the directory, open to everyone.
  program_ = BJT_VI_PATH;
  if (user_) {
    program_ = capture_ + ".bjt_vi";
    std::error_code copyError;
    fs::copy_file(BJT_VI_PATH, program_, fs::copy_options::overwrite_existing, copyError);
    if (copyError) ADD_FAILURE() << "cannot copy the program: " << copyError.message();
    ::chmod(program_.c_str(), 0755);
  }

  int pipeEnds[2] = {-1, -1};
  if (brokenStdout_) {
    if (::pipe(pipeEnds) != 0) ADD_FAILURE() << "pipe failed";
    // The reader is gone before the program starts: no process holds the
    // read end once the child is forked, however soon it writes.
    ::close(pipeEnds[0]);
  }

  pid_t child = ::fork();
  // Each setup step that fails has its own exit status, 121 to 125, which the test sees as the
  // program's status. _exit leaves the stdio buffers copied from the parent unflushed.
  if (child == 0) {
    if (::chdir(directory_.c_str()) != 0) ::_exit(121);
    int in = ::open("/dev/null", O_RDONLY);
    int out = brokenStdout_ ? pipeEnds[1]
                            : ::open(stdoutPath_.empty() ? outPath.c_str() : stdoutPath_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(122);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // As a shell would start it, whatever this test process ignores.
    for (int signal : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
    if (fileSizeLimit_) {
      const rlimit limit{*fileSizeLimit_, *fileSizeLimit_};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
    }
    if (user_) {
      // The group goes first, since after setuid the process may lack the right to change it.
      if (::setgid(user_->second) != 0 || ::setuid(user_->first) != 0) ::_exit(123);
    }
    for (const auto& [resource, value] : limits_) {
      const rlimit bound{value, value};
      if (::setrlimit(resource, &bound) != 0) ::_exit(125);
    }
    // Ignored signals stay ignored across execve, and this must follow the reset to defaults
    // above.
    for (int signal : ignored_) ::signal(signal, SIG_IGN);
    char* argv[] = {program_.data(), nullptr};
    ::execve(program_.c_str(), argv, envp.data());
    ::_exit(124);
  }
  if (brokenStdout_) ::close(pipeEnds[1]);
  pid_ = child;
  endedWith_.reset();
}

bool ProgramRun::suspend() { return !ended() && ::kill(pid_, SIGSTOP) == 0; }
void ProgramRun::resume() { (void)::kill(pid_, SIGCONT); }

bool ProgramRun::writing(const std::string& name) {
  struct stat info {};
  if (::stat(path(name).c_str(), &info) != 0) return false;
  std::ifstream locks("/proc/locks");
  std::string line;
  // The colon and the space bound the number, so inode 345 does not match a device field ending in
  // :12345.
  const std::string inode = ":" + std::to_string(info.st_ino) + " ";
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, holder, device;
    fields >> number >> kind >> mode >> access >> holder >> device;
    if (holder == std::to_string(pid_) && (device + " ").find(inode) != std::string::npos) return true;
  }
  return false;
}

bool ProgramRun::ended() {
  if (endedWith_) return true;
  int wstatus = 0;
  if (::waitpid(pid_, &wstatus, WNOHANG) != pid_) return false;
  endedWith_ = wstatus;
  return true;
}

int ProgramRun::wait(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!ended()) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      int wstatus = 0;
      ::waitpid(pid_, &wstatus, 0);
      endedWith_ = wstatus;
      // -1 stands for a timeout here, not for a wait status.
      collect(-1);
      return status_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  collect(*endedWith_);
  return status_;
}

void ProgramRun::collect(int wstatus) {
  const std::string outPath = capture_ + ".out";
  const std::string errPath = capture_ + ".err";
  if (wstatus == -1) {
    status_ = TIMED_OUT;
  } else {
    // A program ended by SIGKILL, signal 9, gives 137.
    status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
  out_ = stdoutPath_.empty() && !brokenStdout_ ? fileBytes(outPath) : std::string();
  err_ = fileBytes(errPath);
  std::error_code ignored;
  fs::remove(outPath, ignored);
  fs::remove(errPath, ignored);
  if (user_) fs::remove(program_, ignored);
}

}  // namespace e2e
