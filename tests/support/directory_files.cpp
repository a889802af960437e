// tests/support/directory_files.cpp: a run's directory as a test reads and fills it.
//
// The parts of ProgramRun and of child_process.h that only read and write
// files through std::filesystem, the same for the POSIX program and the
// page's WebAssembly one (tests/web); the Windows runner has its own, where
// the names are the system's.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/program_run.h"

namespace e2e {

namespace fs = std::filesystem;

void ProgramRun::putFile(const std::string& name, const std::string& bytes) {
  std::ofstream(path(name), std::ios::binary | std::ios::trunc) << bytes;
}

bool ProgramRun::hasFile(const std::string& name) const { return fs::exists(path(name)); }

std::string ProgramRun::file(const std::string& name) const {
  if (!hasFile(name)) ADD_FAILURE() << "no file " << name;
  return fileBytes(path(name));
}

std::map<std::string, std::string> ProgramRun::files() const {
  std::map<std::string, std::string> all;
  for (const auto& entry : fs::directory_iterator(directory_)) {
    // A link that cannot be followed (one that leads to itself) is no file.
    std::error_code unfollowed;
    if (entry.is_regular_file(unfollowed)) all[entry.path().filename().string()] = fileBytes(entry.path().string());
  }
  return all;
}

std::string crlf(std::initializer_list<std::string> records) {
  std::string bytes;
  for (const auto& record : records) bytes += record + "\r\n";
  return bytes;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::map<std::string, std::string> directoryEntries(const std::string& directory) {
  std::map<std::string, std::string> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      found[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      found[name] = fileBytes(entry.path().string());
    } else {
      found[name] = entry.is_directory() ? "a directory" : "no regular file";  // a FIFO is not opened
    }
  }
  return found;
}

}  // namespace e2e
