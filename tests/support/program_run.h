// tests/support/program_run.h: runs the real bjt_vi in a fresh directory.
//
// Every end-to-end test goes through this: it makes an empty temporary
// directory, places the files a test gives, runs the built program there with
// a chosen environment (ZEPHRA_RT_FLAGS and TABSIZE only as the test sets
// them), standard input on /dev/null, and captures standard output, standard
// error, the exit status and every file the directory holds afterwards.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

class ProgramRun {
 public:
  ProgramRun();
  ~ProgramRun();  // removes the directory
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  const std::string& directory() const { return directory_; }
  std::string path(const std::string& name) const { return directory_ + "/" + name; }

  // Before the run.
  void putFile(const std::string& name, const std::string& bytes);
  void setEnv(const std::string& name, const std::string& value) { environment_[name] = value; }
  void stdoutTo(const std::string& path) { stdoutPath_ = path; }  // e.g. /dev/full
  void runAs(unsigned uid, unsigned gid) { user_ = std::make_pair(uid, gid); }
  // A resource limit of the program's process (RLIMIT_AS, RLIMIT_FSIZE, ...).
  void limit(int resource, unsigned long long value) { limits_.emplace_back(resource, value); }
  // A signal the program starts with ignored, as a shell can leave it.
  void ignoreSignal(int signal) { ignored_.push_back(signal); }
  // A run still going after this long is killed: status() is then TIMED_OUT.
  void timeoutAfter(double seconds) { timeout_ = seconds; }
  static constexpr int TIMED_OUT = -2;

  // Runs the program once; returns the exit status (0 to 255, -1 as 255),
  // 128 + the signal that ended it, or TIMED_OUT.
  int run();

  // After the run.
  int status() const { return status_; }
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }
  bool hasFile(const std::string& name) const;
  std::string file(const std::string& name) const;  // its bytes; fails the test when missing
  std::map<std::string, std::string> files() const;  // every regular file, by name

 private:
  std::string directory_;
  std::map<std::string, std::string> environment_;
  std::string stdoutPath_;
  std::optional<std::pair<unsigned, unsigned>> user_;
  std::vector<std::pair<int, unsigned long long>> limits_;
  std::vector<int> ignored_;
  double timeout_ = 0;  // 0: none
  int status_ = -1;
  std::string out_, err_;
};

// The bytes of records joined with CR LF after each.
std::string crlf(std::initializer_list<std::string> records);

}  // namespace e2e
