// Every ending of the process writes out what a host program left in C stdio
// buffers: the platform's exit, STOP, and the end after an error.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/posix_platform.h"
#include "recio/errors/termination.h"
#include "recio/recio.h"

namespace {

struct Ending {
  const char* name;
  std::function<void()> end;
  int status;
};

TEST(ProcessExit, HostOutputStillBufferedIsWrittenOut) {
  const Ending endings[] = {
      {"exitProcess", [] { platform::posixPlatform().exitProcess(3); }, 3},
      {"STOP", [] { recio::stopProgram(); }, 0},
      {"endProgram after an error", [] { recio::detail::endProgram(-1); }, 255},
  };
  for (const Ending& ending : endings) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    std::fflush(nullptr);  // nothing of this process may be written twice
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipeEnds[0]);
      // A stream on a pipe is fully buffered: nothing reaches the pipe before a flush.
      std::FILE* host = ::fdopen(pipeEnds[1], "w");
      std::fputs("printed by the host, no newline", host);
      ending.end();
    }
    ::close(pipeEnds[1]);
    std::string received;
    char chunk[256];
    for (ssize_t got; (got = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;) received.append(chunk, got);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << ending.name;
    EXPECT_EQ(WEXITSTATUS(status), ending.status) << ending.name;
    EXPECT_EQ(received, "printed by the host, no newline") << ending.name;
  }
}

}  // namespace
