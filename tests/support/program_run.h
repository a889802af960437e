// tests/support/program_run.h: runs the real bjt_vi in a fresh directory.
//
// Every end-to-end test goes through this: it makes an empty temporary
// directory, places the files a test gives, runs the built program there with
// a chosen environment (ZEPHRA_RT_FLAGS and TABSIZE only as the test sets
// them), standard input on /dev/null, SIGPIPE, SIGXFSZ and the interrupts at
// their default actions (as a shell starts it), and captures standard
// output, standard error, the exit status and every file the directory holds
// afterwards.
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
  // A run in a directory another run made and keeps owning.
  explicit ProgramRun(const std::string& directoryOfAnother);
  ~ProgramRun();  // removes the directory it owns
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  const std::string& directory() const { return directory_; }
  std::string path(const std::string& name) const { return directory_ + "/" + name; }

  // Before the run.
  void putFile(const std::string& name, const std::string& bytes);
  void setEnv(const std::string& name, const std::string& value) { environment_[name] = value; }
  void stdoutTo(const std::string& path) { stdoutPath_ = path; }  // e.g. /dev/full
  void runAs(unsigned uid, unsigned gid) { user_ = std::make_pair(uid, gid); }
  // Standard output is a pipe whose reader has gone.
  void stdoutToBrokenPipe() { brokenStdout_ = true; }
  // The file size limit (ulimit -f) of the run, in bytes.
  void limitFileSize(unsigned long bytes) { fileSizeLimit_ = bytes; }
  // A resource limit of the program's process (RLIMIT_AS, RLIMIT_FSIZE, ...).
  void limit(int resource, unsigned long long value) { limits_.emplace_back(resource, value); }
  // A signal the program starts with ignored, as a shell can leave it.
  void ignoreSignal(int signal) { ignored_.push_back(signal); }
  // How long run() waits before it kills the program (its status is then
  // TIMED_OUT); 60 seconds unless set.
  void timeoutAfter(double seconds) { timeout_ = seconds; }

  // Runs the program once; returns the exit status (0 to 255, -1 as 255),
  // 128 + the signal that ended it, or TIMED_OUT.
  int run();

  // The same in two steps, so that a test can act while the program runs.
  void start();
  int pid() const { return pid_; }
  // Whether the program has ended, without waiting for it.
  bool ended();
  // Stops the running program, and lets it go on; false when it could not
  // be stopped (it has ended).
  bool suspend();
  void resume();
  // Whether the running program is seen writing the file `name` of its
  // directory, looked at without a hold of the test's own: on POSIX it holds
  // the file (as /proc/locks tells), on Windows the file has grown past what
  // stood there or a file stands beside it.
  bool writing(const std::string& name);
  // Waits at most `seconds` for the end; a program still running then is
  // killed and its status is TIMED_OUT.
  int wait(double seconds = 60);
  static constexpr int TIMED_OUT = -2;

  // After the run.
  int status() const { return status_; }
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }
  bool hasFile(const std::string& name) const;
  std::string file(const std::string& name) const;  // its bytes; fails the test when missing
  std::map<std::string, std::string> files() const;  // every regular file, by name

 private:
  void collect(int wstatus);

  std::string directory_;
  bool ownsDirectory_ = true;
  std::string capture_;  // where standard output and error are caught, without suffix
  std::map<std::string, std::string> environment_;
  std::string stdoutPath_;
  std::optional<std::pair<unsigned, unsigned>> user_;
  bool brokenStdout_ = false;
  std::optional<unsigned long> fileSizeLimit_;
  std::vector<std::pair<int, unsigned long long>> limits_;
  std::vector<int> ignored_;
  double timeout_ = 60;
  std::string program_;
  int pid_ = -1;
  std::optional<int> endedWith_;
  int status_ = -1;
  std::string out_, err_;
};

// The bytes of records joined with CR LF after each.
std::string crlf(std::initializer_list<std::string> records);

}  // namespace e2e
