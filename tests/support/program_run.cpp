// tests/support/program_run.cpp: fork, exec and capture for end-to-end tests.
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ProgramRun::ProgramRun() {
  std::string pattern = (fs::temp_directory_path() / "bjt_e2e_XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  directory_ = name.data();
}

ProgramRun::~ProgramRun() {
  std::error_code ignored;
  fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(directory_, ignored);
}

void ProgramRun::putFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

int ProgramRun::run() {
  std::string outPath = directory_ + "/../" + fs::path(directory_).filename().string() + ".out";
  std::string errPath = directory_ + "/../" + fs::path(directory_).filename().string() + ".err";

  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    if (text.rfind("ZEPHRA_RT_FLAGS=", 0) == 0 || text.rfind("TABSIZE=", 0) == 0) continue;
    env.push_back(text);
  }
  for (const auto& [name, value] : environment_) env.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& text : env) envp.push_back(text.data());
  envp.push_back(nullptr);

  // Another user may not reach the build tree: it runs a copy of the program
  // placed beside the directory, open to everyone.
  std::string program = BJT_VI_PATH;
  if (user_) {
    program = directory_ + ".bjt_vi";
    std::error_code copyError;
    fs::copy_file(BJT_VI_PATH, program, fs::copy_options::overwrite_existing, copyError);
    if (copyError) ADD_FAILURE() << "cannot copy the program: " << copyError.message();
    ::chmod(program.c_str(), 0755);
  }

  pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(directory_.c_str()) != 0) ::_exit(121);
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(stdoutPath_.empty() ? outPath.c_str() : stdoutPath_.c_str(),
                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(122);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (user_) {
      if (::setgid(user_->second) != 0 || ::setuid(user_->first) != 0) ::_exit(123);
    }
    for (const auto& [resource, value] : limits_) {
      const rlimit bound{value, value};
      if (::setrlimit(resource, &bound) != 0) ::_exit(125);
    }
    for (int signal : ignored_) ::signal(signal, SIG_IGN);
    char* argv[] = {program.data(), nullptr};
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(124);
  }
  int wstatus = 0;
  bool timedOut = false;
  if (timeout_ > 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_);
    while (::waitpid(child, &wstatus, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &wstatus, 0);
        timedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  } else {
    ::waitpid(child, &wstatus, 0);
  }
  status_ = timedOut ? TIMED_OUT : WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  out_ = stdoutPath_.empty() ? slurp(outPath) : std::string();
  err_ = slurp(errPath);
  std::error_code ignored;
  fs::remove(outPath, ignored);
  fs::remove(errPath, ignored);
  if (user_) fs::remove(program, ignored);
  return status_;
}

bool ProgramRun::hasFile(const std::string& name) const { return fs::exists(path(name)); }

std::string ProgramRun::file(const std::string& name) const {
  if (!hasFile(name)) ADD_FAILURE() << "no file " << name;
  return slurp(path(name));
}

std::map<std::string, std::string> ProgramRun::files() const {
  std::map<std::string, std::string> all;
  for (const auto& entry : fs::directory_iterator(directory_)) {
    if (entry.is_regular_file()) all[entry.path().filename().string()] = slurp(entry.path().string());
  }
  return all;
}

std::string crlf(std::initializer_list<std::string> records) {
  std::string bytes;
  for (const auto& record : records) bytes += record + "\r\n";
  return bytes;
}

}  // namespace e2e
