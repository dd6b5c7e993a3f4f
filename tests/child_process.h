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
    kTerminal,    // output only: a pseudo-terminal, its output collected
  } kind = kPipe;
  std::string path;
};

struct ChildOptions {
  std::vector<std::string> args;         // after the program's own name
  std::vector<std::string> environment;  // NAME=value, replacing ours of that
                                         // NAME; NAME alone leaves it unset
  rlim_t addressSpace = RLIM_INFINITY;   // limit on the child's address space
  rlim_t stack = 8 << 20;                // the usual default thread stack size
  rlim_t fileSize = RLIM_INFINITY;       // limit on a file's size; where set,
                                         // SIGXFSZ is ignored, so that a write
                                         // beyond it fails with EFBIG
  unsigned short columns = 80;           // of a terminal that the child is given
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

// What a child wrote by the time each piece of its input had been answered,
// and in all.
struct Conversation {
  std::vector<std::string> outAfter;  // standard output after each piece
  std::vector<std::string> errAfter;  // standard error after each piece
  ChildResult result;                 // once its input ended
};

// Runs the program with its standard input a pseudo-terminal (terminal
// true), as a user at a terminal types, or a pipe: writes each piece in
// turn, then waits until the child has written something in answer and
// then nothing more for a while, or for `answerMs` milliseconds where it
// writes nothing, and notes what it has written so far. Then it ends the input, with Ctrl-D at
// a terminal or by closing the pipe, and waits for the child to end.
Conversation converse(const std::string& program,
                      const std::vector<std::string>& pieces,
                      bool terminal,
                      const ChildOptions& options = {},
                      int answerMs = 5000);

// Runs the program with the given bytes on its standard input, feeding it
// and draining both of its outputs at once so that no pipe fills up. The
// child starts with SIGPIPE at its default action, as from a shell.
ChildResult runChild(const std::string& program,
                     const std::string& input,
                     const ChildOptions& options = {});

// The bytes of a file that a child wrote.
std::string fileText(const std::string& path);

}  // namespace support

#endif  // TESTS_CHILD_PROCESS_H
