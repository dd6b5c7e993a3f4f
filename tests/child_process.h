#ifndef TESTS_CHILD_PROCESS_H
#define TESTS_CHILD_PROCESS_H

#include <sys/resource.h>

#include <string>
#include <vector>

namespace support {

struct ChildOptions {
  std::vector<std::string> args;         // after the program's own name
  std::vector<std::string> environment;  // NAME=value, replacing ours of that NAME
  rlim_t addressSpace = RLIM_INFINITY;   // limit on the child's address space
  rlim_t stack = 8 << 20;                // the usual default thread stack size
};

struct ChildResult {
  std::string out;
  std::string err;
  int status = 0;  // as waitpid reports it
};

// Runs the program with the given bytes on its standard input, feeding it
// and draining both of its outputs at once so that no pipe fills up.
ChildResult runChild(const std::string& program,
                     const std::string& input,
                     const ChildOptions& options = {});

}  // namespace support

#endif  // TESTS_CHILD_PROCESS_H
