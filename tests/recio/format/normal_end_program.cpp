// A program of recio's that ends without STOP, in the way its one argument
// names, for normal_end_test.cpp to look at what it leaves. It writes
// "a" and "b" to out.txt on unit 20 unless said otherwise.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "recio/recio.h"

namespace {

void writeTwoRecords(std::int32_t unit) {
  recio::write(recio::UnitDesignation::unit(unit), recio::FormatDesignation::of("(a)"), "a", "b");
}

// An object made after the first connection, whose destructor writes at
// the end, before the units are closed.
struct LateWriter {
  ~LateWriter() { writeTwoRecords(41); }
};

}  // namespace

int main(int argc, char** argv) {
  alarm(20);  // a program that hangs at its end ends here instead
  const std::string_view how = argc > 1 ? argv[1] : "";
  if (how == "never-opened") {
    writeTwoRecords(30);
    return 0;
  }
  recio::openStatement(20, "out.txt");
  writeTwoRecords(20);
  if (how == "static-destructor") {
    static LateWriter lateWriter;
    return 0;
  }
  if (how == "return") return 0;
  if (how == "exit") std::exit(3);
  if (how == "exit-in-statement") {
    // A WRITE begun, its record not ended: that record is lost, the others
    // are not.
    const recio::DataItem item = recio::DataItem::character("lost");
    (void)recio::executeWrite({.begin = true, .end = false, .unit = recio::UnitDesignation::unit(20),
                               .format = recio::FormatDesignation::of("(a)"), .items = std::span(&item, 1)});
    std::exit(0);
  }
  if (how == "exit-from-thread") {
    std::thread([] { std::exit(0); }).join();
    return 9;
  }
  if (how == "fork") {
    // A child that ends as a C++ program ends: the units it inherited are
    // the parent's, which writes on and closes them itself.
    const pid_t child = fork();
    if (child == 0) std::exit(0);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || status != 0) return 7;
    recio::write(recio::UnitDesignation::unit(20), recio::FormatDesignation::of("(a)"), "c");
    recio::closeStatement(20);
    return 0;
  }
  if (how == "full") {
    // Files may hold 100 bytes: the report fits, the buffer written at the
    // end does not.
    for (int i = 0; i < 50; ++i) writeTwoRecords(20);
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    return 0;
  }
  return 8;
}
