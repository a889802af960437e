// tests/support/platform_contract.h: what every platform promises the layer, as one suite.
//
// The suite (tests/platform/platform_contract_test.cpp) runs against each platform through
// a Place: the platform, a folder of its own to work in, and the few things
// a test does beside the platform (lay a file down, look at one, list the
// folder, set a variable of the environment). Each test program instantiates
// it for its own platforms: POSIX (tests/platform), Win32 (tests/windows,
// under Wine), the browser's folder in memory (tests/web, under node); the
// fake (tests/support/fake_platform.h) is instantiated with the suite itself,
// so that the layer's tests stand on a fake that keeps the same promises.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace platform::contract {

class Place {
 public:
  virtual ~Place() = default;
  virtual Platform& os() = 0;
  // The full name of `name` in the folder, as the platform takes it.
  virtual std::string path(const std::string& name) const = 0;
  virtual void put(const std::string& name, const std::string& bytes) = 0;
  virtual std::string content(const std::string& name) const = 0;
  // The names in the folder, sorted, hidden ones included.
  virtual std::vector<std::string> entries() const = 0;
  // Sets the variable (unsets it when `value` is null) where the platform's
  // environmentVariable reads it.
  virtual void setVariable(const char* name, const char* value) = 0;

  // Threads that take the statement lock by turns (not in a build without
  // threads, nor on the fake, whose lock counts one thread's holds).
  bool threads = true;
  // The SSE control word saved, set and given back around a statement (not
  // in WebAssembly, which has none).
  bool sseMode = true;
  // A file opened for reading and writing is held against every other such
  // open, another run's (not in a tab's folder, which one program has, nor
  // on the fake).
  bool holds = true;
};

struct Target {
  const char* name;
  std::unique_ptr<Place> (*make)();
};

class PlatformContract : public ::testing::TestWithParam<Target> {
 protected:
  void SetUp() override { place = GetParam().make(); }
  void TearDown() override { place.reset(); }

  std::unique_ptr<Place> place;
};

// A Place on the real files of `os`: a fresh folder in the system's
// temporary folder, removed again, reached with std::filesystem; variables
// set with `setVariable`.
std::unique_ptr<Place> realFolder(Platform& os, void (*setVariable)(const char* name, const char* value));

// The name of a parameter for test names.
inline std::string targetName(const ::testing::TestParamInfo<Target>& info) { return info.param.name; }

}  // namespace platform::contract
