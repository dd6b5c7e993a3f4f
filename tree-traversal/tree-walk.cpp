// tree-walk: shows the parse tree of an expression in every walk, in each
// notation, as a picture, as an outline and as a Graphviz graph. It maps
// its options onto the libraries' readers, views and diagnosis.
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
#include <istream>
#include <iterator>
#include <memory>
#include <new>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tree-traversal/diagnosis.h"
#include "tree-traversal/expression_input.h"
#include "tree-traversal/fd_buffers.h"
#include "tree-traversal/output.h"
#include "tree-traversal/readers.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/views.h"

namespace {

const char* const kName = "tree-walk";

enum Status { kDone = 0, kFailed = 1, kUsage = 2 };

struct ViewOption {
  const char* name;
  View view;
  bool oneLine;  // writes one line for each expression
};

const ViewOption kViews[] = {
    {"post", traversePostorder, true},
    {"pre", traversePreorder, true},
    {"in", traverseInorder, true},
    {"level", traverseLevelorder, true},
    {"infix", writeInfix, true},
    {"postfix", writePostfix, true},
    {"prefix", writePrefix, true},
    {"draw", drawTree, false},
    {"outline", writeOutline, false},
    {"dot", writeDot, false},
};

constexpr int kHelp = 256;
constexpr int kVersion = 257;
constexpr int kFrom = 258;

const char kUsageText[] =
    "Usage: tree-walk [OPTION]... [FILE]\n"
    "  or:  tree-walk [OPTION]... -e EXPRESSION...\n"
    "Read an expression and show its parse tree in each view asked for, in the\n"
    "order given: in postorder when none is.\n"
    "\n"
    "The expression is read from FILE to its end, or from standard input when\n"
    "FILE is absent or -. With --lines each line is an expression of its own,\n"
    "shown as soon as it ends; so is each line typed at a terminal, until\n"
    "Ctrl-D. With -e each EXPRESSION is one.\n"
    "\n"
    "In postfix, every byte but a space or a newline is a node: + and * are\n"
    "operators that take the two operands before them, and any other byte is\n"
    "an operand of one character.\n"
    "\n"
    "Input:\n"
    "  -e, --expression=EXPR  show EXPR; may be given several times\n"
    "  -l, --lines            read each line of the input as an expression\n"
    "      --from=NOTATION    read postfix (the default), infix or prefix\n"
    "\n"
    "Views:\n"
    "      --post      list the nodes in postorder (the default)\n"
    "      --pre       list the nodes in preorder\n"
    "      --in        list the nodes in order\n"
    "      --level     list the nodes level by level\n"
    "      --infix     write the expression in infix, with the fewest parentheses\n"
    "      --postfix   write the expression in postfix\n"
    "      --prefix    write the expression in prefix\n"
    "      --draw      draw the tree as a picture\n"
    "      --outline   write the tree as an indented outline\n"
    "      --dot       write the tree as a Graphviz graph, for dot(1)\n"
    "\n"
    "With several expressions and views of more than one line, each\n"
    "expression's views follow a header that names it:\n"
    "  -q, --quiet     never write the headers\n"
    "  -v, --verbose   always write them\n"
    "\n"
    "      --help      display this help and exit\n"
    "      --version   output version information and exit\n"
    "\n"
    "Exit status is 0 if every expression was shown, 1 if one could not be\n"
    "read or shown, and 2 for a usage error.\n";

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

// The terminal's width, for what the error messages show of the input:
// COLUMNS where it is a positive number that a terminal could be, as GNU
// tools take it, or what the terminal on standard error says, or 80.
std::size_t terminalColumns() {
  constexpr unsigned long kWidest = 65535;
  if (const char* const columns = std::getenv("COLUMNS")) {
    char* end = nullptr;
    errno = 0;
    const unsigned long n = std::strtoul(columns, &end, 10);
    if (errno == 0 && end != columns && *end == '\0' && *columns != '-' && n > 0 && n <= kWidest) {
      return n;
    }
  }
  winsize ws{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
    return ws.ws_col;
  }
  return 80;
}

// Whether a name would read as an expression in some notation.
bool readsAsExpression(const std::string& text) {
  for (const Notation n : {Notation::kPostfix, Notation::kInfix, Notation::kPrefix}) {
    std::istringstream in(text);
    try {
      const Tree tree(buildTree(in, n));
      return true;
    } catch (const ExpressionError&) {
    }
  }
  return false;
}

// A word as a shell would take it back: in single quotes.
std::string shellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

struct Settings {
  std::vector<const ViewOption*> views;
  Notation from = Notation::kPostfix;
  std::vector<std::string> expressions;
  bool lines = false;
  enum class Headers { kAuto, kNever, kAlways } headers = Headers::kAuto;
  bool fileGiven = false;
  std::string path = "-";
};

// Reads the command line into `settings`; a status to exit with where it
// says to stop, or kDone.
Status parse(int argc, char** argv, Settings& settings, bool& stop) {
  std::vector<option> options;
  for (std::size_t i = 0; i < std::size(kViews); ++i) {
    options.push_back({kViews[i].name, no_argument, nullptr, static_cast<int>(i)});
  }
  options.push_back({"expression", required_argument, nullptr, 'e'});
  options.push_back({"lines", no_argument, nullptr, 'l'});
  options.push_back({"from", required_argument, nullptr, kFrom});
  options.push_back({"quiet", no_argument, nullptr, 'q'});
  options.push_back({"verbose", no_argument, nullptr, 'v'});
  options.push_back({"help", no_argument, nullptr, kHelp});
  options.push_back({"version", no_argument, nullptr, kVersion});
  options.push_back({nullptr, 0, nullptr, 0});

  // getopt_long names the program by argv[0] in its messages, which must
  // name it as every other message does.
  std::vector<char*> args(argv, argv + argc);
  std::string name = kName;
  args[0] = name.data();
  stop = true;
  for (int c = 0; (c = getopt_long(argc, args.data(), "e:lqv", options.data(), nullptr)) != -1;) {
    switch (c) {
      case kHelp:
        return writeText(kUsageText);
      case kVersion:
        return writeText("tree-walk " TREE_TRAVERSAL_VERSION "\n");
      case 'e':
        settings.expressions.emplace_back(optarg);
        break;
      case 'l':
        settings.lines = true;
        break;
      case 'q':
        settings.headers = Settings::Headers::kNever;
        break;
      case 'v':
        settings.headers = Settings::Headers::kAlways;
        break;
      case kFrom: {
        const std::string notation = optarg;
        if (notation == "postfix") {
          settings.from = Notation::kPostfix;
        } else if (notation == "infix") {
          settings.from = Notation::kInfix;
        } else if (notation == "prefix") {
          settings.from = Notation::kPrefix;
        } else {
          std::fprintf(stderr,
                       "%s: no notation %s for --from: it is postfix, infix or prefix\n",
                       kName,
                       quotedName(notation, true).c_str());
          return usageError();
        }
        break;
      }
      default:
        if (c < 0 || static_cast<std::size_t>(c) >= std::size(kViews)) {
          return usageError();  // getopt_long has said what was wrong
        }
        settings.views.push_back(&kViews[c]);
    }
  }
  if (argc - optind > 1) {
    std::fprintf(stderr,
                 "%s: extra operand %s\n",
                 kName,
                 quotedName(args[static_cast<std::size_t>(optind) + 1], true).c_str());
    return usageError();
  }
  if (optind < argc) {
    settings.fileGiven = true;
    settings.path = args[static_cast<std::size_t>(optind)];
  }
  if (settings.fileGiven && !settings.expressions.empty()) {
    std::fprintf(stderr, "%s: an expression with -e and a FILE cannot be read together\n", kName);
    return usageError();
  }
  if (settings.views.empty()) {
    settings.views.push_back(&kViews[0]);
  }
  stop = false;
  return kDone;
}

// Reads each expression in turn and shows it, or reports what is wrong with
// it, and goes on to the next.
class Walker {
 public:
  Walker(const Settings& settings, std::ostream& out, bool several)
      : settings_(settings), out_(out), width_(terminalColumns()) {
    const bool oneLine = settings.views.size() == 1 && settings.views.front()->oneLine;
    headers_ = settings.headers == Settings::Headers::kAlways ||
               (settings.headers == Settings::Headers::kAuto && several && !oneLine);
  }

  // Shows one expression read from `in`: a file's, whose bytes `input`
  // gives, or one given whole as `text`. `name` names it in messages and
  // `header` in its header; `last` says that the program ends after it.
  // False where the run must stop: the output or the input has failed.
  bool show(std::istream& in,
            const std::string& name,
            const std::string& header,
            tree_traversal::ExpressionInput* input,
            const std::string* text,
            bool last) {
    Tree root;
    try {
      root.reset(buildTree(in, settings_.from));
    } catch (const ExpressionError& e) {
      if (input != nullptr && settings_.lines &&
          e.kind() == ExpressionError::Kind::kNothingToBuild) {
        return true;  // a blank line
      }
      reportError(e, name, input, text);
      failed_ = true;
      return true;
    } catch (const StreamError& e) {
      std::fprintf(stderr, "%s: %s: %s\n", kName, name.c_str(), e.code().message().c_str());
      failed_ = true;
      return false;
    }
    const std::string_view head = input != nullptr ? input->head() : std::string_view(*text);
    const std::uint64_t linesBefore = input != nullptr ? input->firstLine() - 1 : 0;
    for (const Warning& w : warningsAbout(head)) {
      const std::string at = std::to_string(w.line + linesBefore) + ":" + std::to_string(w.column);
      std::fprintf(
          stderr, "%s: %s:%s: warning: %s\n", kName, name.c_str(), at.c_str(), w.message.c_str());
    }
    try {
      if (headers_) {
        writeHeader(header, head, input == nullptr || input->headIsWhole());
      }
      for (const ViewOption* v : settings_.views) {
        v->view(root.get(), out_);
      }
      if (last) {
        // The program ends right after it: releasing a large tree node by
        // node would only cost it time.
        static_cast<void>(root.release());
      }
    } catch (const StreamError& e) {
      std::fprintf(stderr, "%s: write error: %s\n", kName, e.code().message().c_str());
      failed_ = true;
      return false;
    }
    return true;
  }

  bool failed() const { return failed_; }

 private:
  void reportError(const ExpressionError& e,
                   const std::string& name,
                   tree_traversal::ExpressionInput* input,
                   const std::string* text) {
    ErrorSource source;
    source.name = name;
    tree_traversal::LineAround around;
    std::string whole;
    if (input != nullptr) {
      around = input->lineAround(e.place().offset, e.column());
      source.linesBefore = input->firstLine() - 1;
      // What was read on to show the line may end the expression: then the
      // note on another notation can read it whole.
      source.whole = input->wholeKnown(whole);
      source.head = source.whole ? std::string_view(whole) : input->head();
    } else {
      around = lineOf(*text, e);
      source.head = *text;
      source.whole = true;
    }
    source.line = around.line;
    source.lineFrom = around.from;
    source.lineToEnd = around.toEnd;
    const std::string written = writtenAs(diagnose(e, source, settings_.from, width_), kName);
    std::fputs(written.c_str(), stderr);
  }

  // The line of an expression given whole that holds the fault.
  static tree_traversal::LineAround lineOf(const std::string& text, const ExpressionError& e) {
    tree_traversal::LineAround around;
    std::size_t start = 0;
    for (std::uint64_t line = 1; line < e.line(); ++line) {
      start = text.find('\n', start);
      if (start == std::string::npos) {
        return around;
      }
      ++start;
    }
    const std::size_t end = text.find('\n', start);
    around.line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    around.toEnd = true;
    return around;
  }

  // "==> NAME: EXPRESSION <==", after a blank line but before the first.
  void writeHeader(const std::string& name, std::string_view head, bool whole) {
    tree_traversal::Output o(out_);
    if (shown_++ > 0) {
      o.put('\n');
    }
    std::string expression(head.substr(0, 40));
    const std::size_t last = expression.find_last_not_of(" \n");
    expression.erase(last == std::string::npos ? 0 : last + 1);
    const std::size_t first = expression.find_first_not_of(" \n");
    expression.erase(0, first == std::string::npos ? expression.size() : first);
    const bool cut = !whole || head.size() > 40;
    o.put("==> " + name + ": " + shownInMessages(expression) + (cut ? "..." : "") + " <==\n");
  }

  const Settings& settings_;
  std::ostream& out_;
  std::size_t width_;
  bool headers_ = false;
  bool failed_ = false;
  unsigned long shown_ = 0;
};

Status walk(int argc, char** argv) {
  Settings settings;
  bool stop = false;
  const Status parsed = parse(argc, argv, settings, stop);
  if (stop) {
    return parsed;
  }

  // Standard output through a buffer of the program's own, in static
  // storage, as the other program's.
  static tree_traversal::FdOutput buffer(STDOUT_FILENO);
  std::ostream out(&buffer);

  if (!settings.expressions.empty()) {
    Walker walker(settings, out, settings.expressions.size() > 1);
    for (std::size_t i = 0; i < settings.expressions.size(); ++i) {
      const std::string name =
          settings.expressions.size() == 1 ? "-e" : "-e " + std::to_string(i + 1);
      std::istringstream in(settings.expressions[i]);
      const bool last = i + 1 == settings.expressions.size();
      if (!walker.show(in, name, name, nullptr, &settings.expressions[i], last)) {
        break;
      }
    }
    return walker.failed() ? kFailed : kDone;
  }

  const bool fromStdin = settings.path == "-";
  const std::string name = fromStdin ? "standard input" : quotedName(settings.path);
  const int fd = fromStdin ? STDIN_FILENO : open(settings.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    std::fprintf(stderr, "%s: %s: %s\n", kName, name.c_str(), std::strerror(err));
    if (err == ENOENT && readsAsExpression(settings.path)) {
      std::fprintf(stderr,
                   "%s: note: to read %s itself as the expression, give it with -e: "
                   "tree-walk -e %s\n",
                   kName,
                   quotedName(settings.path).c_str(),
                   shellQuoted(settings.path).c_str());
    }
    return kFailed;
  }
  // At a terminal, each line is shown as soon as it is typed.
  const bool terminal = isatty(fd) != 0;
  if (terminal) {
    settings.lines = true;
    std::fprintf(
        stderr, "%s: reading an expression a line from the terminal; Ctrl-D ends\n", kName);
  }
  Walker walker(settings, out, settings.lines && !terminal);
  const auto input = std::make_unique<tree_traversal::ExpressionInput>(fd, settings.lines);
  std::istream in(input.get());
  while (input->next()) {
    in.clear();
    const std::string header =
        settings.lines ? name + ":" + std::to_string(input->firstLine()) : name;
    if (!walker.show(in, name, header, input.get(), nullptr, !settings.lines)) {
      break;
    }
  }
  return walker.failed() ? kFailed : kDone;
}

}  // namespace

int main(int argc, char** argv) {
  // The outline draws its lines in the user's character set; everything
  // else, the system's reasons included, stays in one language.
  std::setlocale(LC_CTYPE, "");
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
