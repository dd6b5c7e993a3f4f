// tree-walk: shows the parse tree of an expression in every walk, in each
// notation, as a picture, an outline and a Graphviz graph, with its figures
// and the traces of its reading and walks, and grades answers to exercises.
// It maps its options onto the libraries' readers, views, traces, figures,
// grader and diagnosis.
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
#include <fstream>
#include <istream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "lib/output.h"
#include "programs/fd_buffers.h"
#include "tree-traversal/diagnosis.h"
#include "tree-traversal/figures.h"
#include "tree-traversal/grader.h"
#include "tree-traversal/readers.h"
#include "tree-traversal/trace.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/version.h"
#include "tree-traversal/views.h"
#include "tree-walk/expression_input.h"

namespace tree_traversal {
namespace {

const char* const kName = "tree-walk";

enum Status { kDone = 0, kFailed = 1, kUsage = 2 };

// A view of the first levels alone.
using LeveledView = void (*)(const node*, std::ostream&, std::size_t);

struct ViewOption {
  const char* name;
  View view;            // null for --trace, which has walks of its own
  LeveledView leveled;  // where --depth limits it
  bool oneLine;         // writes one line for each expression
  bool answerable;      // --check grades an answer to it
  Answering answering;
};

const ViewOption kViews[] = {
    {"post", traversePostorder, nullptr, true, true, Answering::kPostorder},
    {"pre", traversePreorder, nullptr, true, true, Answering::kPreorder},
    {"in", traverseInorder, nullptr, true, true, Answering::kInorder},
    {"level", traverseLevelorder, nullptr, true, true, Answering::kLevelorder},
    {"levels", writeLevels, nullptr, false, false, Answering::kPostorder},
    {"infix", writeInfix, nullptr, true, true, Answering::kInfix},
    {"postfix", writePostfix, nullptr, true, false, Answering::kPostorder},
    {"prefix", writePrefix, nullptr, true, false, Answering::kPostorder},
    {"draw", drawTree, drawTree, false, false, Answering::kPostorder},
    {"outline", writeOutline, writeOutline, false, false, Answering::kPostorder},
    {"dot", writeDot, writeDot, false, false, Answering::kPostorder},
    {"stats", writeStats, nullptr, false, false, Answering::kPostorder},
};

const ViewOption kTraceView{"trace", nullptr, nullptr, false, false, Answering::kPostorder};

// The most that --draw or --outline writes of one tree.
constexpr std::uint64_t kMostViewBytes = std::uint64_t{1} << 30;

constexpr int kHelp = 256;
constexpr int kVersion = 257;
constexpr int kFrom = 258;
constexpr int kTrace = 259;
constexpr int kDepth = 260;
constexpr int kCheck = 261;
constexpr int kAnswers = 262;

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
    "      --levels    list the nodes level by level, a line for each level\n"
    "      --infix     write the expression in infix, with the fewest parentheses\n"
    "      --postfix   write the expression in postfix\n"
    "      --prefix    write the expression in prefix\n"
    "      --draw      draw the tree as a picture\n"
    "      --outline   write the tree as an indented outline\n"
    "      --dot       write the tree as a Graphviz graph, for dot(1)\n"
    "      --stats     write the tree's figures: nodes, height, width, and\n"
    "                  whether it is perfect, complete and balanced\n"
    "      --trace[=WHAT]  write a line for each step of the reading (build, the\n"
    "                  default) and of the walks post, pre, in and level; WHAT\n"
    "                  is a comma-separated list. Stack entries are the trees\n"
    "                  built so far, in infix, or the nodes, each in quotes; z\n"
    "                  is the marker that the postorder walk pushes above a\n"
    "                  parent that waits for its subtrees\n"
    "      --depth=N   draw, outline and graph the first N levels alone, with\n"
    "                  ~ (picture) or ... for what is cut off\n"
    "\n"
    "Exercises:\n"
    "      --check=ANSWER  grade ANSWER to the one view of --pre, --in, --post,\n"
    "                  --level or --infix: right, or where it first goes astray\n"
    "      --answers=FILE  with --lines, grade each line of FILE as the answer\n"
    "                  for the same line of the expressions\n"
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
    "read or shown, and 2 for a usage error. Grading, it is 0 when every answer\n"
    "is right, 1 when one is wrong, and 2 for trouble: a usage error, or an\n"
    "answer or expression that cannot be read.\n";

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

// A terminal's width: COLUMNS where it is a positive number that a terminal
// could be, as GNU tools take it, or what the terminal on `fd` says, or 80.
std::size_t terminalColumns(int fd) {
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
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
    return ws.ws_col;
  }
  return 80;
}

// A count given in an option: digits alone, so that no sign, blank or
// suffix slips through strtoul; none where it is not one or is too big.
std::optional<std::size_t> countIn(const char* text) {
  std::size_t n = 0;
  if (*text == '\0') {
    return std::nullopt;
  }
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9' || n > (SIZE_MAX - 9) / 10) {
      return std::nullopt;
    }
    n = n * 10 + static_cast<std::size_t>(*c - '0');
  }
  return n;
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
  bool traceBuild = false;
  std::vector<Walk> tracedWalks;
  std::size_t depth = 0;  // levels of the pictures: 0, all
  std::optional<std::string> answer;
  std::optional<std::string> answers;  // the file
  bool grading() const { return answer.has_value() || answers.has_value(); }
};

// Reads --trace's list into the settings; false where a name is not one.
bool parseTrace(const char* what, Settings& settings) {
  std::string list = what != nullptr ? what : "build";
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string name = list.substr(start, comma - start);
    if (name == "build") {
      settings.traceBuild = true;
    } else if (name == "post" || name == "pre" || name == "in" || name == "level") {
      settings.tracedWalks.push_back(name == "post"  ? Walk::kPostorder
                                     : name == "pre" ? Walk::kPreorder
                                     : name == "in"  ? Walk::kInorder
                                                     : Walk::kLevelorder);
    } else {
      std::fprintf(stderr,
                   "%s: no trace %s: they are build, post, pre, in and level\n",
                   kName,
                   quotedName(name, true).c_str());
      return false;
    }
    start = comma + 1;
  }
  return true;
}

// Reads the command line into `settings`; `stop` says whether to exit with
// the status it gives.
Status parse(int argc, char** argv, Settings& settings, bool& stop) {
  std::vector<option> options;
  for (std::size_t i = 0; i < std::size(kViews); ++i) {
    options.push_back({kViews[i].name, no_argument, nullptr, static_cast<int>(i)});
  }
  options.push_back({"expression", required_argument, nullptr, 'e'});
  options.push_back({"lines", no_argument, nullptr, 'l'});
  options.push_back({"from", required_argument, nullptr, kFrom});
  options.push_back({"trace", optional_argument, nullptr, kTrace});
  options.push_back({"depth", required_argument, nullptr, kDepth});
  options.push_back({"check", required_argument, nullptr, kCheck});
  options.push_back({"answers", required_argument, nullptr, kAnswers});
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
        return writeText((std::string(kName) + " " + tree_traversal::kVersion + "\n").c_str());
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
      case kTrace:
        if (!parseTrace(optarg, settings)) {
          return usageError();
        }
        // The walks' traces are a view of their own; the reading's alone,
        // asked for before any view, is the trace with no listing.
        if (!settings.tracedWalks.empty() || settings.views.empty()) {
          settings.views.push_back(&kTraceView);
        }
        break;
      case kDepth: {
        const std::optional<std::size_t> n = countIn(optarg);
        if (!n.has_value() || *n == 0) {
          std::fprintf(stderr,
                       "%s: no depth %s: it is a number of levels, 1 or more\n",
                       kName,
                       quotedName(optarg, true).c_str());
          return usageError();
        }
        settings.depth = *n;
        break;
      }
      case kCheck:
        settings.answer = optarg;
        break;
      case kAnswers:
        settings.answers = optarg;
        break;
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
  // The trace alone of the reading: no listing after it.
  if (settings.views.empty() && !settings.traceBuild) {
    settings.views.push_back(&kViews[0]);
  }
  if (settings.grading()) {
    if (settings.answer.has_value() == settings.answers.has_value()) {
      std::fprintf(stderr, "%s: --check and --answers cannot be given together\n", kName);
      return usageError();
    }
    if (settings.views.size() != 1 || !settings.views.front()->answerable) {
      std::fprintf(stderr,
                   "%s: grading needs exactly one of --pre, --in, --post, --level or --infix\n",
                   kName);
      return usageError();
    }
    if (settings.answers.has_value() && !settings.lines) {
      std::fprintf(stderr, "%s: --answers grades the lines of --lines\n", kName);
      return usageError();
    }
  }
  stop = false;
  return kDone;
}

// Each line of the answers file in turn, the line of the same number as
// the expression's.
class Answers {
 public:
  explicit Answers(const std::string& path) : in_(path, std::ios::binary) {}
  bool opened() const { return in_.is_open(); }

  // The answer on line `number`, or none where the file has ended.
  std::optional<std::string> line(std::uint64_t number) {
    std::string text;
    while (read_ < number) {
      if (!std::getline(in_, text)) {
        return std::nullopt;
      }
      ++read_;
    }
    return text;
  }

 private:
  std::ifstream in_;
  std::uint64_t read_ = 0;
};

// Reads each expression in turn and shows it, or reports what is wrong with
// it, and goes on to the next.
class Walker {
 public:
  Walker(const Settings& settings, std::ostream& out, bool several)
      : settings_(settings), out_(out), width_(terminalColumns(STDERR_FILENO)), several_(several) {
    const bool oneLine = settings.views.size() == 1 && settings.views.front()->oneLine;
    headers_ = settings.headers == Settings::Headers::kAlways ||
               (settings.headers == Settings::Headers::kAuto && several && !oneLine &&
                !settings.grading());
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
    // A traced reading writes the header before its first line, if it has
    // one; any other, before its views.
    const std::string heading = headers_ ? headerOf(header) : "";
    Tree root;
    try {
      if (settings_.traceBuild) {
        root.reset(buildTreeTraced(in, settings_.from, out_, width_, heading));
      } else {
        root.reset(buildTree(in, settings_.from));
      }
    } catch (const ExpressionError& e) {
      const bool blank = e.kind() == ExpressionError::Kind::kNothingToBuild;
      if (settings_.traceBuild && !blank) {
        ++shown_;  // its trace was written
      }
      if (input != nullptr && settings_.lines && blank) {
        return true;  // a blank line
      }
      reportError(e, name, input, text);
      trouble_ = trouble_ || settings_.grading();
      failed_ = true;
      return true;
    } catch (const StreamError& e) {
      // The reader's stream, or where it is the output that is bad, the
      // trace's.
      std::fprintf(stderr,
                   "%s: %s: %s\n",
                   kName,
                   out_.bad() ? "write error" : name.c_str(),
                   e.code().message().c_str());
      failed_ = true;
      trouble_ = true;
      return false;
    }
    ++shown_;
    const std::string_view head = input != nullptr ? input->head() : std::string_view(*text);
    const std::uint64_t linesBefore = input != nullptr ? input->firstLine() - 1 : 0;
    for (const Warning& w : warningsAbout(head)) {
      const std::string at = std::to_string(w.line + linesBefore) + ":" + std::to_string(w.column);
      std::fprintf(
          stderr, "%s: %s:%s: warning: %s\n", kName, name.c_str(), at.c_str(), w.message.c_str());
    }
    try {
      if (settings_.grading()) {
        gradeAnswer(root.get(), name, input);
      } else {
        if (!heading.empty() && !settings_.traceBuild) {
          tree_traversal::Output(out_).put(heading);
        }
        for (const ViewOption* v : settings_.views) {
          if (!showView(*v, root.get(), header)) {
            failed_ = true;
            break;
          }
        }
      }
      if (last) {
        // The program ends right after it: releasing a large tree node by
        // node would only cost it time.
        static_cast<void>(root.release());
      }
    } catch (const StreamError& e) {
      std::fprintf(stderr, "%s: write error: %s\n", kName, e.code().message().c_str());
      failed_ = true;
      trouble_ = true;
      return false;
    }
    return true;
  }

  // The status to exit with, after the grades' summary where there are
  // several.
  Status status() {
    if (!settings_.grading()) {
      return failed_ ? kFailed : kDone;
    }
    if (several_ && graded_ > 0 && !out_.bad()) {
      try {
        tree_traversal::Output o(out_);
        o.put(std::to_string(right_) + " of " + std::to_string(graded_) + " right\n");
        o.flush();
      } catch (const StreamError& e) {
        std::fprintf(stderr, "%s: write error: %s\n", kName, e.code().message().c_str());
        return kUsage;
      }
    }
    return trouble_ ? kUsage : right_ < graded_ ? kFailed : kDone;
  }

  void setAnswers(Answers* answers) { answers_ = answers; }

 private:
  // False where the view was too big to write: the expression's later
  // views are not shown either. `where` names the expression, with its
  // line where each line is one.
  bool showView(const ViewOption& v, const node* root, const std::string& where) {
    if (v.view == nullptr) {
      for (const Walk w : settings_.tracedWalks) {
        traceWalk(root, w, out_, width_);
      }
      return true;
    }
    if (tooBigToLookAt(v, root, where)) {
      return false;
    }
    if (v.leveled != nullptr && settings_.depth != 0) {
      v.leveled(root, out_, settings_.depth);
    } else {
      v.view(root, out_);
    }
    if (std::strcmp(v.name, "draw") == 0) {
      noteWidePicture(root);
    }
    return true;
  }

  // A picture or an outline of more than a GiB would only fill a disk: it
  // is declined, with its size, before any of it is written.
  bool tooBigToLookAt(const ViewOption& v, const node* root, const std::string& where) const {
    const bool picture = std::strcmp(v.name, "draw") == 0;
    if (!picture && std::strcmp(v.name, "outline") != 0) {
      return false;
    }
    const std::uint64_t bytes =
        picture ? pictureSize(root, settings_.depth) : outlineSize(root, settings_.depth);
    if (bytes <= kMostViewBytes) {
      return false;
    }
    std::fprintf(stderr,
                 "%s: %s: the %s would be %llu bytes (%.1f GiB), too big to look at: "
                 "--depth=N %s its first N levels, --dot graphs the whole tree\n",
                 kName,
                 where.c_str(),
                 picture ? "picture" : "outline",
                 static_cast<unsigned long long>(bytes),
                 static_cast<double>(bytes) / static_cast<double>(std::uint64_t{1} << 30),
                 picture ? "draws" : "outlines");
    return true;
  }

  // One note, the first time, where a picture is wider than the terminal
  // that it goes to.
  void noteWidePicture(const node* root) {
    if (notedWidth_ || isatty(STDOUT_FILENO) == 0) {
      return;
    }
    const std::uint64_t wide = pictureWidth(root, settings_.depth);
    const std::size_t columns = terminalColumns(STDOUT_FILENO);
    if (wide > columns) {
      notedWidth_ = true;
      std::fprintf(stderr,
                   "%s: note: the picture is %llu columns wide, and the terminal %zu: "
                   "--depth=N draws its first N levels, --outline the whole tree narrower\n",
                   kName,
                   static_cast<unsigned long long>(wide),
                   columns);
    }
  }

  void gradeAnswer(const node* root,
                   const std::string& name,
                   tree_traversal::ExpressionInput* input) {
    std::optional<std::string> answer = settings_.answer;
    ErrorSource source;
    source.name = "--check";
    if (answers_ != nullptr) {
      const std::uint64_t line = input != nullptr ? input->firstLine() : 1;
      answer = answers_->line(line);
      source.name = quotedName(*settings_.answers);
      source.linesBefore = line - 1;
    }
    const std::string place =
        several_ ? name + (input != nullptr ? ":" + std::to_string(input->firstLine()) : "") + ": "
                 : "";
    ++graded_;
    std::string says;
    if (!answer.has_value()) {
      says = "wrong: no answer";
    } else {
      try {
        const Grade g = grade(root, settings_.views.front()->answering, *answer);
        right_ += g.right ? 1 : 0;
        says = g.says;
      } catch (const ExpressionError& e) {
        // An answer is infix whatever it reads as: no note on notations.
        source.head = *answer;
        source.line = *answer;
        source.lineToEnd = true;
        std::fputs(writtenAs(diagnose(e, source, Notation::kInfix, width_), kName).c_str(), stderr);
        trouble_ = true;
        --graded_;
        return;
      }
    }
    tree_traversal::Output o(out_);
    o.put(place + says + "\n");
    o.flush();
  }

  void reportError(const ExpressionError& e,
                   const std::string& name,
                   tree_traversal::ExpressionInput* input,
                   const std::string* text) {
    if (input == nullptr) {
      const ErrorSource source = wholeSource(name, *text, e);
      std::fputs(writtenAs(diagnose(e, source, settings_.from, width_), kName).c_str(), stderr);
      return;
    }
    ErrorSource source;
    source.name = name;
    const tree_traversal::LineAround around = input->lineAround(e.place().offset, e.column());
    source.linesBefore = input->firstLine() - 1;
    // What was read on to show the line may end the expression: then the
    // note on another notation can read it whole.
    std::string whole;
    source.whole = input->wholeKnown(whole);
    source.head = source.whole ? std::string_view(whole) : input->head();
    source.line = around.line;
    source.lineFrom = around.from;
    source.lineToEnd = around.toEnd;
    const std::string written = writtenAs(diagnose(e, source, settings_.from, width_), kName);
    std::fputs(written.c_str(), stderr);
  }

  // "==> NAME <==", after a blank line but before the first.
  std::string headerOf(const std::string& name) const {
    return std::string(shown_ > 0 ? "\n" : "") + "==> " + name + " <==\n";
  }

  const Settings& settings_;
  std::ostream& out_;
  std::size_t width_;
  bool several_;
  bool headers_ = false;
  bool failed_ = false;
  bool trouble_ = false;
  bool notedWidth_ = false;
  unsigned long shown_ = 0;  // expressions whose views, or trace, were written
  std::uint64_t graded_ = 0;
  std::uint64_t right_ = 0;
  Answers* answers_ = nullptr;
};

Status walk(int argc, char** argv) {
  Settings settings;
  bool stop = false;
  const Status parsed = parse(argc, argv, settings, stop);
  if (stop) {
    return parsed;
  }
  // The outline draws its lines in the user's character set, and nothing
  // else takes the locale, so that every message reads in one language.
  // Loading a locale costs a few KiB of stack and some time, which only
  // the outline pays.
  for (const ViewOption* v : settings.views) {
    if (std::strcmp(v->name, "outline") == 0) {
      std::setlocale(LC_CTYPE, "");
      break;
    }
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
    return walker.status();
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
    return settings.grading() ? kUsage : kFailed;
  }
  std::unique_ptr<Answers> answers;
  if (settings.answers.has_value()) {
    answers = std::make_unique<Answers>(*settings.answers);
    if (!answers->opened()) {
      std::fprintf(stderr,
                   "%s: %s: %s\n",
                   kName,
                   quotedName(*settings.answers).c_str(),
                   std::strerror(errno));
      return kUsage;
    }
  }
  // At a terminal, each line is shown as soon as it is typed.
  const bool terminal = isatty(fd) != 0;
  if (terminal) {
    settings.lines = true;
    std::fprintf(
        stderr, "%s: reading an expression a line from the terminal; Ctrl-D ends\n", kName);
  }
  Walker walker(settings, out, settings.lines && !terminal);
  walker.setAnswers(answers.get());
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
  return walker.status();
}

}  // namespace
}  // namespace tree_traversal

int main(int argc, char** argv) {
  // Standard error a line at a time through a buffer in static storage:
  // unbuffered, every message formatted to it would first be put into a
  // buffer of 8 KiB on the stack, more than a small stack leaves.
  static char errors[BUFSIZ];
  std::setvbuf(stderr, errors, _IOLBF, sizeof errors);
  // Memory can run out before the input is read, or while an error is put
  // into words.
  try {
    return tree_traversal::walk(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", tree_traversal::kName);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", tree_traversal::kName, e.what());
  }
  return tree_traversal::kFailed;
}
