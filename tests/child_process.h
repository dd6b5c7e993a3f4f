#ifndef TESTS_CHILD_PROCESS_H
#define TESTS_CHILD_PROCESS_H

// How the tests run the programs as child processes.
#include <sys/resource.h>

#include <string>
#include <vector>

namespace support {

// What one of the child's standard streams is joined to.
struct Stream {
  enum Kind {
    kPipe,        // a pipe of ours: the input bytes, or the output collected
    kFile,        // the file at path: read-only for input, write-only for output
    kClosed,      // no descriptor at all
    kReaderGone,  // output only: a pipe whose reading end is already closed
  } kind = kPipe;
  std::string path;
};

struct ChildOptions {
  std::vector<std::string> args;         // after the program's own name
  std::vector<std::string> environment;  // NAME=value, replacing ours of that NAME
  rlim_t addressSpace = RLIM_INFINITY;   // limit on the child's address space
  rlim_t stack = 8 << 20;                // the usual default thread stack size
  Stream in;                             // standard input
  Stream out;                            // standard output
};

struct ChildResult {
  std::string out;
  std::string err;
  int status = 0;  // as waitpid reports it
};

// The setting of ASAN_OPTIONS that turns the leak checker off in a child: the
// programs' tree nodes live until they exit, unreachable once main has
// returned, so a leak checker built into them would report every one.
std::string withoutLeakCheck();

// Runs the program with the given bytes on its standard input, feeding it
// and draining both of its outputs at once so that no pipe fills up. The
// child starts with SIGPIPE at its default action, as from a shell.
ChildResult runChild(const std::string& program,
                     const std::string& input,
                     const ChildOptions& options = {});

}  // namespace support

#endif  // TESTS_CHILD_PROCESS_H
