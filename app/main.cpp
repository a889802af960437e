// app/main.cpp: the process entry.
#include "app/allocation_failure.h"
#include "app/command_line.h"
#include "app/driver.h"

namespace bjt {
// The process arguments, kept for the record; only the command line is read.
int argumentCount = 0;
char** argumentVector = nullptr;
char** environmentVector = nullptr;
}  // namespace bjt

int main(int argc, char** argv, char** envp) {
  bjt::argumentCount = argc;
  bjt::argumentVector = argv;
  bjt::environmentVector = envp;
  bjt::reportAllocationFailures();     // before anything allocates
  bjt::answerCommandLine(argc, argv);  // returns only when there are none
  bjt::runProgram();
}
