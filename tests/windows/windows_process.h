// tests/windows/windows_process.h: a program started with CreateProcessA, its output caught.
//
// What the Windows tests share: a fresh temporary directory, a process
// started there with standard input on NUL and standard output and error
// in files (or on handles the test gives), its whole 32-bit exit code, and
// the bytes of a file. Under Wine the processes are Wine's, so a test
// process and the program it starts share one Windows: sharing modes hold
// between them as between two programs on Windows.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace wintest {

// A new empty directory under the temporary folder; removeTree removes it.
std::string makeTemporaryDirectory(const std::string& prefix);
void removeTree(const std::string& path);

// The bytes of a file; empty when it cannot be read.
std::string fileBytes(const std::string& path);
void putFileBytes(const std::string& path, const std::string& bytes);

// The names and bytes of the files of a directory (not its subdirectories).
std::map<std::string, std::string> filesIn(const std::string& directory);

// bjt_vi.exe and bjt_plot.exe of this build, as full Windows paths.
std::string programPath();
std::string plotPath();

class Process {
 public:
  Process() = default;
  ~Process();  // ends a process still running
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Before start(). The environment is this process's, without
  // ZEPHRA_RT_FLAGS and TABSIZE, with `environment` added.
  std::string program;
  std::vector<std::string> arguments;
  std::string directory;
  std::map<std::string, std::string> environment;
  // Standard output and error go to these handles when given (not
  // closed), else into files read back by wait().
  HANDLE standardOutput = nullptr;
  HANDLE standardError = nullptr;
  DWORD creationFlags = 0;

  bool start();
  DWORD id() const { return id_; }
  // Stops and goes on again, as SIGSTOP and SIGCONT do.
  bool suspend() { return SuspendThread(thread_) != static_cast<DWORD>(-1); }
  bool resume() { return ResumeThread(thread_) != static_cast<DWORD>(-1); }
  // Ends it at once, as the Task Manager does (exit code TIMED_OUT).
  void kill() { wait(0); }
  bool ended();
  // Waits at most `milliseconds`; a process still running then is ended
  // and TIMED_OUT returned. Else the process's exit code.
  std::uint32_t wait(DWORD milliseconds = 60000);
  static constexpr std::uint32_t TIMED_OUT = 0xDEAD0001;

  // After wait().
  std::uint32_t exitCode = TIMED_OUT;
  std::string out, err;

 private:
  HANDLE process_ = nullptr;
  HANDLE thread_ = nullptr;  // the main thread
  DWORD id_ = 0;
  std::string capture_;
};

}  // namespace wintest
