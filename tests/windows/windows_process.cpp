// tests/windows/windows_process.cpp: temporary directories, files and processes on Win32.
#include "tests/windows/windows_process.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/windows/mkdtemp.h"

namespace wintest {

namespace fs = std::filesystem;

// Gives the Windows tests scratch directories, whole-file reads and writes, and child processes
// whose exit code and output they can check. A Process is filled in first: start() turns its
// fields into a command line, an environment block and standard handles, and wait() ends the run
// and reads the captured output back through fileBytes(). Captures go to files, so a child with
// much to print doesn't block while nobody reads. The destructor ends a child that still runs and
// deletes the captures, so output is to be collected with wait() before that.
std::string makeTemporaryDirectory(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary directory: " << GetLastError();
  return pattern;
}

void removeTree(const std::string& path) {
  std::error_code ignored;
  // Read-only files a test left would stop the removal.
  for (const auto& entry : fs::recursive_directory_iterator(path, ignored)) {
    SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  fs::remove_all(path, ignored);
}

// A file that can't be opened gives an empty string, the same as an empty file.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void putFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Subdirectories are left out, and a directory that can't be read gives an empty map. The map
// orders names by their bytes, so a list compared with it has to be sorted the same way.
std::map<std::string, std::string> filesIn(const std::string& directory) {
  std::map<std::string, std::string> all;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(directory, ignored)) {
    if (entry.is_regular_file()) all[entry.path().filename().string()] = fileBytes(entry.path().string());
  }
  return all;
}

std::string programPath() { return BJT_VI_PATH; }
std::string plotPath() { return BJT_PLOT_PATH; }

namespace {

// An empty argument becomes "" in quotes, since it would otherwise vanish from the command line.
// One with a blank or a quote is wrapped: say "hi" becomes "say \"hi\"".
std::string commandArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string text = "\"";
  for (char c : argument) {
    if (c == '"') text += '\\';
    text += c;
  }
  return text + "\"";
}

// The '=' must follow the name directly: TABSIZE=4 matches tabsize, TABSIZES=4 does not. The size
// test comes first, so that entry[length] exists.
bool startsWithName(const std::string& entry, const char* name) {
  const std::size_t length = std::strlen(name);
  return entry.size() > length && entry[length] == '=' &&
         std::equal(name, name + length, entry.begin(),
                    [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) ==
                                                std::toupper(static_cast<unsigned char>(b)); });
}

// This process's environment without the program's own variables, with the
// test's added; sorted by name without regard to case, as Windows keeps it.
std::string environmentBlock(const std::map<std::string, std::string>& added) {
  std::vector<std::string> entries;
  char* strings = GetEnvironmentStringsA();
  // The strings lie one after another, each with its own null; an empty one ends the block.
  for (const char* entry = strings; *entry != '\0'; entry += std::strlen(entry) + 1) {
    const std::string text = entry;
    if (startsWithName(text, "ZEPHRA_RT_FLAGS") || startsWithName(text, "TABSIZE")) continue;
    bool replaced = false;
    for (const auto& [name, value] : added) replaced = replaced || startsWithName(text, name.c_str());
    if (!replaced) entries.push_back(text);
  }
  FreeEnvironmentStringsA(strings);
  for (const auto& [name, value] : added) entries.push_back(name + "=" + value);
  std::sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
    // The search for '=' starts at 1 because Windows keeps entries such as =C:=C:\work, whose name
    // itself begins with '='.
    return _stricmp(a.substr(0, a.find('=', 1)).c_str(), b.substr(0, b.find('=', 1)).c_str()) < 0;
  });
  std::string block;
  for (const auto& entry : entries) block += entry + '\0';
  // The extra null closes the block: A=1 and B=2 become A=1\0B=2\0\0.
  return block + '\0';
}

HANDLE inheritable(const std::string& name, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileA(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

Process::~Process() {
  if (process_ != nullptr) {
    if (!ended()) {
      TerminateProcess(process_, TIMED_OUT);
      // Termination is only requested by the call above; the wait lets the child be gone before
      // its capture files are deleted.
      WaitForSingleObject(process_, INFINITE);
    }
    CloseHandle(process_);
  }
  if (thread_ != nullptr) CloseHandle(thread_);
  if (!capture_.empty()) {
    DeleteFileA((capture_ + ".out").c_str());
    DeleteFileA((capture_ + ".err").c_str());
  }
}

bool Process::start() {
  static unsigned serial = 0;
  // The number keeps children started in one directory apart: with directory C:\t\run the first
  // start captures to C:\t\run-1.out and C:\t\run-1.err, beside the directory and not among its
  // files.
  capture_ = directory + "-" + std::to_string(++serial);
  HANDLE in = inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
  // Null means the caller brought a handle of its own; it differs from INVALID_HANDLE_VALUE, so
  // the check below lets it pass.
  HANDLE outFile = standardOutput != nullptr ? nullptr : inheritable(capture_ + ".out", GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE errFile = standardError != nullptr ? nullptr : inheritable(capture_ + ".err", GENERIC_WRITE, CREATE_ALWAYS);
  if (in == INVALID_HANDLE_VALUE || outFile == INVALID_HANDLE_VALUE || errFile == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot open the standard handles: " << GetLastError();
    return false;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = standardOutput != nullptr ? standardOutput : outFile;
  startup.hStdError = standardError != nullptr ? standardError : errFile;
  std::string commandLine = commandArgument(program);
  for (const auto& argument : arguments) {
    commandLine += ' ';
    commandLine += commandArgument(argument);
  }
  std::string block = environmentBlock(environment);
  PROCESS_INFORMATION info{};
  const BOOL started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, creationFlags,
                                      block.data(), directory.c_str(), &startup, &info);
  // Read before the CloseHandle calls, which may change the last error.
  const DWORD code = GetLastError();
  CloseHandle(in);
  if (outFile != nullptr) CloseHandle(outFile);
  if (errFile != nullptr) CloseHandle(errFile);
  if (!started) {
    ADD_FAILURE() << "cannot start " << program << ": " << code;
    return false;
  }
  thread_ = info.hThread;
  process_ = info.hProcess;
  id_ = info.dwProcessId;
  return true;
}

bool Process::ended() { return process_ == nullptr || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }

std::uint32_t Process::wait(DWORD milliseconds) {
  if (process_ == nullptr) return exitCode;
  // A child that outlasts the time is ended with TIMED_OUT as its exit code.
  if (WaitForSingleObject(process_, milliseconds) != WAIT_OBJECT_0) {
    TerminateProcess(process_, TIMED_OUT);
    WaitForSingleObject(process_, INFINITE);
  }
  DWORD code = TIMED_OUT;
  GetExitCodeProcess(process_, &code);
  CloseHandle(process_);
  CloseHandle(thread_);
  // With the handles cleared, a second wait() returns the stored code and the destructor closes
  // nothing twice.
  process_ = thread_ = nullptr;
  exitCode = code;
  if (standardOutput == nullptr) out = fileBytes(capture_ + ".out");
  if (standardError == nullptr) err = fileBytes(capture_ + ".err");
  return exitCode;
}

}  // namespace wintest
