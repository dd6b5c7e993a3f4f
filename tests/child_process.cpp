// Runs a program as a child process with chosen streams, environment and
// limits, feeding and draining it at once.
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>

// Starts programs with fork and execve and collects their output and wait status, in one exchange
// or piece by piece. Both entry points build the argument and environment arrays first, then open
// the pipes or pseudo-terminal, fork, and close the parent's copies of the child's ends, without
// which end of file would not show. A poll loop then moves bytes until the child's outputs end,
// and only after that is the child waited for. Setup and parent-side errors surface as exceptions;
// a child that cannot be set up or executed exits with 127.
extern char** environ;

namespace support {

namespace {

// Reads errno, so it must directly follow the failed call, before anything else can overwrite it.
[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Owns both descriptors. Close-on-exec keeps the originals out of the executed program; the copies
// that dup2 makes lack that flag and survive.
struct Pipe {
  std::array<int, 2> fd{-1, -1};
  Pipe() {
    if (pipe2(fd.data(), O_CLOEXEC) != 0) {
      fail("pipe2");
    }
  }
  ~Pipe() {
    closeEnd(0);
    closeEnd(1);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  // Storing -1 makes a second close harmless and also takes the end out of polling, since poll
  // skips negative descriptors.
  void closeEnd(std::size_t i) {
    if (fd[i] >= 0) {
      close(fd[i]);
      fd[i] = -1;
    }
  }
};

// In the child, between fork and exec: puts the stream on descriptor fd, from
// our pipe's end, a file or nothing. Async-signal-safe calls only.
bool join(const Stream& stream, int pipeEnd, int fd, int fileMode) {
  switch (stream.kind) {
    case Stream::kFile: {
      // Opened without O_CREAT or O_TRUNC: the path must exist, and output overwrites a file from
      // its start without shortening it.
      const int file = open(stream.path.c_str(), fileMode);
      return file >= 0 && dup2(file, fd) >= 0 && close(file) == 0;
    }
    case Stream::kClosed:
      return close(fd) == 0;
    case Stream::kPipe:
    case Stream::kReaderGone:
    case Stream::kTerminal:
      break;
  }
  return dup2(pipeEnd, fd) >= 0;
}

}  // namespace

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Ready to be an environment entry. The setting goes last so that it overrides an earlier one:
// inherited "verbosity=1" becomes "ASAN_OPTIONS=verbosity=1:detect_leaks=0".
std::string withoutLeakCheck() {
  const char* const options = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (options != nullptr ? options : "") + ":detect_leaks=0";
}

// What exec needs, prepared before fork: the child only calls
// async-signal-safe functions.
class Exec {
 public:
  // Stores borrowed pointers, so the program name, the options and the inherited environment must
  // stay unchanged until execve.
  Exec(const std::string& program, const ChildOptions& options) {
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : options.args) {
      argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    // An entry without '=' is all name. So "A=1" replaces an inherited A, while a bare "A" drops
    // it and is not itself passed on.
    const auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    const auto overridden = [&options, &nameOf](const char* entry) {
      for (const std::string& o : options.environment) {
        if (nameOf(entry) == nameOf(o)) {
          return true;
        }
      }
      return false;
    };
    for (char** e = environ; *e != nullptr; ++e) {
      if (!overridden(*e)) {
        envp.push_back(*e);
      }
    }
    for (const std::string& e : options.environment) {
      if (e.find('=') != std::string::npos) {
        envp.push_back(const_cast<char*>(e.c_str()));
      }
    }
    envp.push_back(nullptr);
  }

  std::vector<char*> argv;
  std::vector<char*> envp;
};

ChildResult runChild(const std::string& program,
                     const std::string& input,
                     const ChildOptions& options) {
  const Exec exec(program, options);
  Pipe in;
  Pipe out;
  Pipe err;
  // A child that dies before reading all its input must not kill us.
  std::signal(SIGPIPE, SIG_IGN);

  // Soft limits only, under whatever hard limits we have.
  rlimit addressSpace{};
  rlimit stack{};
  rlimit fileSize{};
  if (getrlimit(RLIMIT_AS, &addressSpace) != 0 || getrlimit(RLIMIT_STACK, &stack) != 0 ||
      getrlimit(RLIMIT_FSIZE, &fileSize) != 0) {
    fail("getrlimit");
  }
  // A soft limit above the hard one would make setrlimit fail. RLIM_INFINITY is the largest value,
  // so asking for it yields the hard limit itself.
  addressSpace.rlim_cur = std::min(options.addressSpace, addressSpace.rlim_max);
  stack.rlim_cur = std::min(options.stack, stack.rlim_max);
  fileSize.rlim_cur = std::min(options.fileSize, fileSize.rlim_max);
  const bool limitsFiles = options.fileSize != RLIM_INFINITY;

  // Done before the fork, so no reader exists in either process and the child's first write to the
  // pipe already fails.
  if (options.out.kind == Stream::kReaderGone) {
    out.closeEnd(0);
  }
  // A terminal in place of the output pipe: its two ends take the pipe's
  // places, and its lines come back as written.
  if (options.out.kind == Stream::kTerminal) {
    termios settings{};
    cfmakeraw(&settings);
    winsize size{};
    size.ws_col = options.columns;
    size.ws_row = 24;
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, &settings, &size) != 0 ||
        fcntl(master, F_SETFD, FD_CLOEXEC) != 0 || fcntl(slave, F_SETFD, FD_CLOEXEC) != 0) {
      fail("openpty");
    }
    out.closeEnd(0);
    out.closeEnd(1);
    // The pipe object now owns the terminal: the master is read like a pipe's read end and the
    // slave is joined to the child's output.
    out.fd[0] = master;
    out.fd[1] = slave;
  }

  const pid_t pid = fork();
  if (pid < 0) {
    fail("fork");
  }
  if (pid == 0) {
    // Ignored signals stay ignored across execve, so SIGPIPE must be reset here. For the same
    // reason ignoring SIGXFSZ carries over, and writing past the file limit gives the program an
    // error instead of killing it.
    if (!join(options.in, in.fd[0], 0, O_RDONLY) || !join(options.out, out.fd[1], 1, O_WRONLY) ||
        dup2(err.fd[1], 2) < 0 || setrlimit(RLIMIT_AS, &addressSpace) != 0 ||
        setrlimit(RLIMIT_STACK, &stack) != 0 || std::signal(SIGPIPE, SIG_DFL) == SIG_ERR ||
        (limitsFiles &&
         (setrlimit(RLIMIT_FSIZE, &fileSize) != 0 || std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR))) {
      // Unlike exit, _exit runs no atexit handlers and flushes no stdio buffers copied from the
      // parent.
      _exit(127);
    }
    execve(program.c_str(), exec.argv.data(), exec.envp.data());
    _exit(127);
  }
  in.closeEnd(0);
  out.closeEnd(1);
  err.closeEnd(1);
  if (options.in.kind != Stream::kPipe) {
    in.closeEnd(1);
  }
  // A blocking write could wait for the child while the child waits for us
  // to drain its output.
  if (in.fd[1] >= 0 && fcntl(in.fd[1], F_SETFL, O_NONBLOCK) != 0) {
    fail("fcntl");
  }

  ChildResult result;
  std::size_t written = 0;
  if (input.empty()) {
    in.closeEnd(1);
  }
  std::array<char, 65536> buffer{};
  while (in.fd[1] >= 0 || out.fd[0] >= 0 || err.fd[0] >= 0) {
    std::array<pollfd, 3> fds{
        pollfd{in.fd[1], POLLOUT, 0}, pollfd{out.fd[0], POLLIN, 0}, pollfd{err.fd[0], POLLIN, 0}};
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail("poll");
    }
    if (fds[0].revents != 0) {
      // May take only part of the input. With 100000 bytes and a 65536-byte pipe, the first write
      // can take 65536, and the remaining 34464 wait for poll to report room.
      const ssize_t n = write(in.fd[1], input.data() + written, input.size() - written);
      if (n > 0) {
        written += static_cast<std::size_t>(n);
      }
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
        in.closeEnd(1);  // done, or the child stopped reading
      }
    }
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents == 0) {
        continue;
      }
      Pipe& p = i == 1 ? out : err;
      // Zero is end of file on a pipe; on Linux a terminal master reports its closed slave as an
      // error instead, so both end the stream.
      const ssize_t n = read(p.fd[0], buffer.data(), buffer.size());
      if (n > 0) {
        (i == 1 ? result.out : result.err).append(buffer.data(), static_cast<std::size_t>(n));
      } else {
        p.closeEnd(0);
      }
    }
  }
  if (waitpid(pid, &result.status, 0) != pid) {
    fail("waitpid");
  }
  return result;
}

// Only the arguments and environment of the options are used here; its limits and stream choices
// are not applied.
Conversation converse(const std::string& program,
                      const std::vector<std::string>& pieces,
                      bool terminal,
                      const ChildOptions& options,
                      int answerMs) {
  const Exec exec(program, options);
  // The child's end of its input, and ours.
  int theirs = -1;
  int ours = -1;
  if (terminal) {
    termios settings{};
    cfmakeraw(&settings);
    // Lines as a terminal gives them, with Ctrl-D for the end, and no echo
    // for us to drain.
    settings.c_lflag = ICANON;
    settings.c_iflag = ICRNL;
    settings.c_oflag = OPOST | ONLCR;
    settings.c_cflag = CS8 | CREAD;
    settings.c_cc[VEOF] = 4;
    settings.c_cc[VMIN] = 1;
    if (openpty(&ours, &theirs, nullptr, &settings, nullptr) != 0) {
      fail("openpty");
    }
  } else {
    std::array<int, 2> fds{};
    if (pipe2(fds.data(), O_CLOEXEC) != 0) {
      fail("pipe2");
    }
    theirs = fds[0];
    ours = fds[1];
  }
  Pipe out;
  Pipe err;
  std::signal(SIGPIPE, SIG_IGN);
  const pid_t pid = fork();
  if (pid < 0) {
    fail("fork");
  }
  if (pid == 0) {
    if (dup2(theirs, 0) < 0 || dup2(out.fd[1], 1) < 0 || dup2(err.fd[1], 2) < 0 ||
        std::signal(SIGPIPE, SIG_DFL) == SIG_ERR) {
      _exit(127);
    }
    execve(program.c_str(), exec.argv.data(), exec.envp.data());
    _exit(127);
  }
  close(theirs);
  out.closeEnd(1);
  err.closeEnd(1);

  Conversation c;
  std::array<char, 65536> buffer{};
  // Takes what the child writes, for up to `ms` milliseconds, or until it
  // has answered and then been quiet for a while; false once both of its
  // outputs have ended.
  const auto listen = [&](int ms, bool untilQuiet) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    bool answered = false;
    while (out.fd[0] >= 0 || err.fd[0] >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        return true;
      }
      std::array<pollfd, 2> fds{pollfd{out.fd[0], POLLIN, 0}, pollfd{err.fd[0], POLLIN, 0}};
      const int quiet = 200;
      // Waits out the remaining time for a first byte, then only 200 ms for more. With 5000 ms
      // allowed and one answer after 30 ms, listening until quiet returns at about 230 ms.
      const int ready = poll(fds.data(), fds.size(), static_cast<int>(answered ? quiet : left));
      if (ready < 0 && errno == EINTR) {
        continue;
      }
      if (ready == 0 && untilQuiet && answered) {
        return true;
      }
      for (std::size_t i = 0; i < fds.size(); ++i) {
        // Tests for any event, not just POLLIN, because a hangup without data must also lead to
        // the read that closes the end.
        if (fds[i].revents == 0) {
          continue;
        }
        Pipe& p = i == 0 ? out : err;
        const ssize_t n = read(p.fd[0], buffer.data(), buffer.size());
        if (n > 0) {
          (i == 0 ? c.result.out : c.result.err).append(buffer.data(), static_cast<std::size_t>(n));
          answered = true;
        } else {
          p.closeEnd(0);
        }
      }
    }
    return false;
  };
  for (const std::string& piece : pieces) {
    if (write(ours, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) {
      fail("write");
    }
    listen(answerMs, true);
    // Snapshots are cumulative: answers "x" and then "y" are stored as "x" and "xy".
    c.outAfter.push_back(c.result.out);
    c.errAfter.push_back(c.result.err);
  }
  if (terminal) {
    // The terminal turns this into end of file only at the start of a line; after an unfinished
    // line it just hands that line over. The master stays open until the outputs end, as closing
    // it would hang up the terminal.
    const char eot = 4;
    if (write(ours, &eot, 1) != 1) {
      fail("write");
    }
  } else {
    close(ours);
    ours = -1;
  }
  while (listen(60000, false)) {
  }
  if (ours >= 0) {
    close(ours);
  }
  if (waitpid(pid, &c.result.status, 0) != pid) {
    fail("waitpid");
  }
  return c;
}

}  // namespace support
