// tree-walk: shows the parse tree of a postfix expression in every walk, in
// infix, as a picture, as an outline and as a Graphviz graph.
#include <fcntl.h>
#include <getopt.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <ios>
#include <istream>
#include <iterator>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "tree-traversal/fd_buffers.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/views.h"

namespace {

const char* const kName = "tree-walk";

enum Status { kDone = 0, kFailed = 1, kUsage = 2 };

using tree_traversal::FdInput;

struct ViewOption {
  const char* name;
  View view;
};

const ViewOption kViews[] = {
    {"post", traversePostorder},
    {"pre", traversePreorder},
    {"in", traverseInorder},
    {"level", traverseLevelorder},
    {"infix", writeInfix},
    {"draw", drawTree},
    {"outline", writeOutline},
    {"dot", writeDot},
};

constexpr int kHelp = 256;
constexpr int kVersion = 257;

const char kUsageText[] =
    "Usage: tree-walk [OPTION]... [FILE]\n"
    "Read a postfix expression from FILE, or from standard input when FILE is\n"
    "absent or -, and show its parse tree in each view asked for, in the order\n"
    "given: in postorder when none is.\n"
    "\n"
    "Every byte but a space or a newline is a node: + and * are operators that\n"
    "take the two operands before them, and any other byte is an operand.\n"
    "\n"
    "      --post      list the nodes in postorder (the default)\n"
    "      --pre       list the nodes in preorder\n"
    "      --in        list the nodes in order\n"
    "      --level     list the nodes level by level\n"
    "      --infix     write the expression in infix, with the fewest parentheses\n"
    "      --draw      draw the tree as a picture\n"
    "      --outline   write the tree as an indented outline\n"
    "      --dot       write the tree as a Graphviz graph, for dot(1)\n"
    "      --help      display this help and exit\n"
    "      --version   output version information and exit\n"
    "\n"
    "Exit status is 0 if all went well, 1 if the input is not one expression or\n"
    "cannot be read, or the output cannot be written, and 2 for a usage error.\n";

// Writes help or version text to standard output, reporting a failure.
Status writeText(const char* text) {
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "%s: write error: %s\n", kName, std::strerror(errno));
    return kFailed;
  }
  return kDone;
}

Status usageError() {
  std::fprintf(stderr, "Try '%s --help'.\n", kName);
  return kUsage;
}

// The terminal's width: COLUMNS where it is set, as ls(1) takes it, or what
// the terminal on standard error says, or 80.
std::size_t terminalColumns() {
  if (const char* const columns = std::getenv("COLUMNS")) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(columns, &end, 10);
    if (end != columns && *end == '\0' && n > 0) {
      return n;
    }
  }
  winsize ws{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
    return ws.ws_col;
  }
  return 80;
}

// The input again, with a caret under the given column (kEndOfLine: just
// after the line), where the input is one line narrower than the terminal;
// otherwise nothing. To know that, it reads on past the error to the end of
// the input, but not from a terminal, whose user would have to type more.
constexpr std::size_t kEndOfLine = static_cast<std::size_t>(-1);

std::string pointAt(FdInput& input, int fd, std::size_t column, std::size_t columns) {
  if (isatty(fd) == 0) {
    try {
      while (!input.atEnd() && input.total() <= columns &&
             input.sbumpc() != std::streambuf::traits_type::eof()) {
      }
    } catch (const std::exception&) {
      return "";  // a read that fails now shows nothing
    }
    if (!input.atEnd() || input.total() > columns) {
      return "";
    }
  }
  std::string line = input.head();
  if (!line.empty() && line.back() == '\n') {
    line.pop_back();
  }
  if (column == kEndOfLine) {
    column = line.size();
  }
  if (line.find('\n') != std::string::npos || line.size() >= columns || column > line.size()) {
    return "";
  }
  for (char& c : line) {
    if (c < 0x20 || c > 0x7e) {
      c = '?';
    }
  }
  return line + '\n' + std::string(column, ' ') + "^\n";
}

// What is wrong with the expression, in words, and where.
std::string describe(const ExpressionError& e, const std::string& inputName) {
  switch (e.kind()) {
    case ExpressionError::Kind::kTooFewOperands:
      return "byte " + std::to_string(e.offset()) + ": '" + e.byte() +
             "' needs two operands and has " + (e.count() == 0 ? "none" : "one");
    case ExpressionError::Kind::kOperandsLeftOver: {
      const std::uint64_t missing = e.count() - 1;
      return "end of input: " + std::to_string(e.count()) + " trees remain, so " +
             (missing == 1 ? std::string("an operator is")
                           : std::to_string(missing) + " operators are") +
             " missing";
    }
    case ExpressionError::Kind::kNothingToBuild:
      break;
  }
  return "nothing to build: " + inputName +
         (e.offset() == 0 ? " is empty" : " holds only spaces and newlines");
}

Status walk(int argc, char** argv) {
  std::vector<option> options;
  for (std::size_t i = 0; i < std::size(kViews); ++i) {
    options.push_back({kViews[i].name, no_argument, nullptr, static_cast<int>(i)});
  }
  options.push_back({"help", no_argument, nullptr, kHelp});
  options.push_back({"version", no_argument, nullptr, kVersion});
  options.push_back({nullptr, 0, nullptr, 0});

  // getopt_long names the program by argv[0] in its messages, which must
  // name it as every other message does.
  std::vector<char*> args(argv, argv + argc);
  std::string name = kName;
  args[0] = name.data();
  std::vector<View> views;
  for (int c = 0; (c = getopt_long(argc, args.data(), "", options.data(), nullptr)) != -1;) {
    if (c == kHelp) {
      return writeText(kUsageText);
    }
    if (c == kVersion) {
      return writeText("tree-walk " TREE_TRAVERSAL_VERSION "\n");
    }
    if (c < 0 || static_cast<std::size_t>(c) >= std::size(kViews)) {
      return usageError();  // getopt_long has said what was wrong
    }
    views.push_back(kViews[c].view);
  }
  if (argc - optind > 1) {
    std::fprintf(
        stderr, "%s: extra operand '%s'\n", kName, args[static_cast<std::size_t>(optind) + 1]);
    return usageError();
  }
  if (views.empty()) {
    views.push_back(traversePostorder);
  }

  const std::string path = optind < argc ? args[static_cast<std::size_t>(optind)] : "-";
  const bool fromStdin = path == "-";
  const std::string inputName = fromStdin ? "standard input" : path;
  const int fd = fromStdin ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "%s: %s: %s\n", kName, path.c_str(), std::strerror(errno));
    return kFailed;
  }

  const std::size_t columns = terminalColumns();
  // Its tree is never released: the program ends right after the views.
  node* root = nullptr;
  {
    FdInput buffer(fd, columns + 1);
    std::istream in(&buffer);
    try {
      root = buildTree(in);
    } catch (const ExpressionError& e) {
      std::string message = std::string(kName) + ": " + describe(e, inputName) + "\n";
      if (e.kind() != ExpressionError::Kind::kNothingToBuild) {
        const bool atByte = e.kind() == ExpressionError::Kind::kTooFewOperands;
        message += pointAt(
            buffer, fd, atByte ? static_cast<std::size_t>(e.offset() - 1) : kEndOfLine, columns);
      }
      std::fputs(message.c_str(), stderr);
      return kFailed;
    } catch (const StreamError& e) {
      std::fprintf(stderr, "%s: %s: %s\n", kName, inputName.c_str(), e.code().message().c_str());
      return kFailed;
    }
  }

  // Standard output through a buffer of the program's own, in static
  // storage, as the other program's.
  static tree_traversal::FdOutput buffer(STDOUT_FILENO);
  std::ostream out(&buffer);
  try {
    for (const View view : views) {
      view(root, out);
    }
  } catch (const StreamError& e) {
    std::fprintf(stderr, "%s: write error: %s\n", kName, e.code().message().c_str());
    return kFailed;
  }
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  // The outline draws its lines in the user's character set.
  std::setlocale(LC_ALL, "");
  // Memory can run out before the input is read, or while an error is put
  // into words.
  try {
    return walk(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", kName);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kName, e.what());
  }
  return kFailed;
}
