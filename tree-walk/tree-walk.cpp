// tree-walk: shows the parse tree of an expression in every walk, in each
// notation, as a picture, an outline and a Graphviz graph, with its figures
// and the traces of its reading and walks, and grades answers to exercises.
// It maps its options (options.h) onto the libraries, and says everything
// through the front end's module (front_end.h).
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <ios>
#include <istream>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lib/output.h"
#include "programs/fd_buffers.h"
#include "tree-traversal/diagnosis.h"
#include "tree-traversal/exercises.h"
#include "tree-traversal/front_end.h"
#include "tree-traversal/grader.h"
#include "tree-traversal/quoting.h"
#include "tree-traversal/readers.h"
#include "tree-traversal/tokens.h"
#include "tree-traversal/trace.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/values.h"
#include "tree-traversal/views.h"
#include "tree-traversal/worksheet.h"
#include "tree-walk/expression_input.h"
#include "tree-walk/grading.h"
#include "tree-walk/options.h"

namespace tree_traversal {

namespace {

// The most that --draw or --outline writes of one tree.
constexpr std::uint64_t kMostViewBytes = std::uint64_t{1} << 30;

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

// Writes `text` and flushes it, through the writer that every view writes
// through, which reports a failure as they do.
void put(std::ostream& out, const std::string& text) {
  Output o(out);
  o.put(text);
  o.flush();
}

// Where the expression being shown comes from: given whole (an -e
// expression), or read from a file or standard input, all of it or a line
// at a time, whose bytes the input keeps around each fault.
class Origin {
 public:
  static Origin whole(std::string_view text) { return Origin(text, nullptr); }
  static Origin read(ExpressionInput& input) { return Origin({}, &input); }

  // Whether it is read from an input, rather than given whole.
  bool isRead() const { return input_ != nullptr; }

  // Whether it is a line of a worksheet that is a comment.
  bool isComment() const { return input_ != nullptr && input_->commentLine(); }

  // The line of its input on which the expression begins.
  std::uint64_t firstLine() const { return input_ != nullptr ? input_->firstLine() : 1; }

  // The first bytes, which the warnings are about.
  std::string_view head() const { return input_ != nullptr ? input_->head() : text_; }

  // All of its bytes, where they are known: `whole` keeps them where they
  // are read.
  std::optional<std::string_view> wholeText(std::string& whole) const {
    if (input_ == nullptr) {
      return text_;
    }
    if (input_->wholeKnown(whole)) {
      return std::string_view(whole);
    }
    return std::nullopt;
  }

  // All of its bytes for the place of a fault found once it is read, as a
  // value's: as wholeText, or read again from the input, up to 64 MiB.
  std::optional<std::string_view> textForPlace(std::string& whole) const {
    if (const std::optional<std::string_view> known = wholeText(whole)) {
      return known;
    }
    constexpr std::uint64_t kMostReadAgain = std::uint64_t{64} << 20;
    if (input_->readAgain(whole, kMostReadAgain)) {
      return std::string_view(whole);
    }
    return std::nullopt;
  }

  // What is known of it around an error. `whole` keeps the bytes that the
  // source points into, where they are known.
  ErrorSource sourceOf(const ExpressionError& e, std::string& whole) const {
    if (input_ == nullptr) {
      return wholeSource(text_, e);
    }
    ErrorSource source;
    line_ = input_->lineAround(e.place().offset, e.column());
    source.linesBefore = input_->firstLine() - 1;
    // What was read on to show the line may end the expression: then the
    // note on another notation can read it whole.
    source.whole = input_->wholeKnown(whole);
    source.head = source.whole ? std::string_view(whole) : input_->head();
    source.line = line_.line;
    source.lineFrom = line_.from;
    source.lineToEnd = line_.toEnd;
    return source;
  }

 private:
  Origin(std::string_view text, ExpressionInput* input) : text_(text), input_(input) {}

  std::string_view text_;
  ExpressionInput* input_;
  mutable LineAround line_;  // the bytes that a source points into
};

// An expression's text on one line, as a key's comment and a report show
// it: without a byte-order mark or blanks at its ends, each line end and
// tab a space.
std::string oneLine(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
  }
  std::string line;
  for (const char c : text) {
    line += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
  }
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) {
    return "";
  }
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// One run of tree-walk over its expressions: shows each in every view
// asked for, or grades an answer to it, or says what is wrong with it, and
// goes on to the next.
class Session {
 public:
  Session(const Settings& settings, std::ostream& out, bool several, Charset charset)
      : settings_(settings),
        out_(out),
        width_(terminalColumns(STDERR_FILENO)),
        several_(several),
        charset_(charset) {
    const bool oneLine = settings.views.size() == 1 && settings.views.front()->has(kOneLine);
    headers_ = settings.headers == Settings::Headers::kAlways ||
               (settings.headers == Settings::Headers::kAuto && several && !oneLine &&
                !settings.grading());
  }

  // Keeps each expression for `grading`, which grades the answers files
  // once all are read.
  void gradeWith(ClassGrading* grading) { class_ = grading; }

  // Shows one expression read from `in`, whose bytes `origin` knows.
  // `source` names it in messages and `header` in its header; `last` says
  // that the program ends after it. False where the run must stop: the
  // output or the input has failed.
  bool show(std::istream& in,
            const Origin& origin,
            const Source& source,
            const std::string& header,
            bool last) {
    // A traced reading writes the header before its first line, if it has
    // one; any other, before its views.
    const std::string heading = headers_ ? headerOf(header) : "";
    if (settings_.lines && origin.isComment()) {
      return true;
    }
    Tree root;
    try {
      if (settings_.traceConvert) {
        root.reset(convertTraced(
            in, settings_.operators, out_, width_, heading + titleOf({true, {}, false, {}, true})));
      } else if (settings_.traceBuild) {
        root.reset(buildTreeTraced(
            in, settings_.from, settings_.operators, out_, width_, heading + titleOf({true, {}})));
      } else {
        root.reset(settings_.operatorSet.has_value()
                       ? readExpression(in, settings_.from, *settings_.operatorSet)
                       : readExpression(in, settings_.from, settings_.operators));
      }
    } catch (const ExpressionError& e) {
      const bool blank = e.kind() == ExpressionError::Kind::kNothingToBuild;
      if (settings_.traceBuild && !blank) {
        ++shown_;  // its trace was written
      }
      if (origin.isRead() && settings_.lines && blank) {
        return true;  // a blank line
      }
      std::string whole;
      const ErrorSource known = origin.sourceOf(e, whole);
      sayLines(writtenAs(diagnose(e, known, settings_.from, width_, charset_, settings_.operators),
                         kProgram,
                         source,
                         frontEnd()));
      trouble_ = trouble_ || settings_.grading();
      failed_ = true;
      if (class_ != nullptr) {
        class_->add({origin.firstLine(), placeOf(source, origin), textOf(origin), nullptr});
      }
      if (settings_.sheet) {
        ++keyed_;  // its number stays its own: the key's numbers are the same
      }
      if (settings_.key || settings_.answerTemplate) {
        try {
          writeUnreadableKey(header, origin);
        } catch (const StreamError& w) {
          sayWriteError(w.code().value());
          trouble_ = true;
          return false;
        }
      }
      return true;
    } catch (const StreamError& e) {
      // The reader's stream, or where it is the output that is bad, the
      // trace's.
      if (out_.bad()) {
        sayWriteError(e.code().value());
      } else {
        say(e.code().message(), &source);
      }
      failed_ = true;
      trouble_ = true;
      return false;
    }
    ++shown_;
    if (settings_.operators == Operators::kProgram) {
      sayLines(warningsWritten(origin.head(), kProgram, source, origin.firstLine() - 1));
    } else {
      const TextbookNotes notes = textbookNotesWritten(origin.head(),
                                                       root.get(),
                                                       settings_.from,
                                                       kProgram,
                                                       source,
                                                       origin.firstLine() - 1,
                                                       !typesetNoted_);
      sayLines(notes.lines);
      typesetNoted_ = typesetNoted_ || notes.typesetSaid;  // once for the input
    }
    try {
      if (class_ != nullptr) {
        class_->add({origin.firstLine(), placeOf(source, origin), textOf(origin), std::move(root)});
      } else if (settings_.grading()) {
        gradeAnswer(root.get(), source, origin);
      } else if (settings_.key || settings_.answerTemplate) {
        writeKey(root.get(), header, origin);
      } else if (settings_.sheet) {
        put(out_, sheetLine(++keyed_, root.get(), settings_.from));
      } else {
        if (!heading.empty() && !settings_.traceBuild) {
          put(out_, heading);
        }
        valueSaid_ = false;
        for (const ViewOption* v : settings_.views) {
          if (!showView(*v, root.get(), header, origin, source)) {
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
      sayWriteError(e.code().value());
      failed_ = true;
      trouble_ = true;
      return false;
    }
    return true;
  }

  // The status to exit with, after the grades' summary where there are
  // several.
  Status status() {
    if (class_ != nullptr) {
      try {
        return class_->gradeAll(trouble_);
      } catch (const StreamError& e) {
        sayWriteError(e.code().value());
        return kUsage;
      }
    }
    if (!settings_.grading()) {
      return failed_ ? kFailed : kDone;
    }
    if (several_ && graded_ > 0 && !out_.bad()) {
      try {
        put(out_, std::to_string(right_) + " of " + std::to_string(graded_) + " right\n");
      } catch (const StreamError& e) {
        sayWriteError(e.code().value());
        return kUsage;
      }
    }
    return trouble_ ? kUsage : right_ < graded_ ? kFailed : kDone;
  }

 private:
  static FrontEnd frontEnd() { return FrontEnd::kCommandLine; }

  // False where the view was too big to write: the expression's later
  // views are not shown either. `where` names the expression, with its
  // line where each line is one. A value that cannot be had fails the
  // expression, and its other views go on.
  bool showView(const ViewOption& v,
                const node* root,
                const std::string& where,
                const Origin& origin,
                const Source& source) {
    if (v.has(kValue)) {
      return showValue(root, false, origin, source);
    }
    if (v.has(kFigure)) {
      put(out_, figureText(figuresOf(root), *settings_.figure) + "\n");
      return true;
    }
    if (v.write == nullptr) {
      bool first = !settings_.traceBuild;
      for (const TraceName& w : settings_.tracedWalks) {
        put(out_, (first ? "" : "\n") + titleOf(w));
        first = false;
        traceWalk(root, w.walk, out_, width_, w.by);
      }
      if (!settings_.traceValue) {
        return true;
      }
      put(out_, (first ? "" : "\n") + titleOf({false, {}, true}));
      return showValue(root, true, origin, source);
    }
    if (tooBigToLookAt(v, root, where)) {
      return false;
    }
    if (v.leveled != nullptr && settings_.depth != 0) {
      v.leveled(root, out_, settings_.depth);
    } else {
      v.write(root, out_);
    }
    if (v.has(kWide)) {
      noteWidePicture(root);
    }
    return true;
  }

  // The value, or its trace; why it has none, as the front end says it.
  bool showValue(const node* root, bool traced, const Origin& origin, const Source& source) {
    try {
      if (traced) {
        traceEvaluation(root, settings_.names, out_, width_);
      } else {
        const Fraction v = evaluate(root, settings_.names);
        put(out_, shownValue(v) + "\n");
      }
      return true;
    } catch (const ValueError& e) {
      // The value and its trace fail alike: the error is said once.
      failed_ = true;
      if (valueSaid_) {
        return true;
      }
      valueSaid_ = true;
      sayValueError(e, root, origin, source);
      return true;
    }
  }

  // Why the expression has no value, at its place, as --value says it.
  void sayValueError(const ValueError& e,
                     const node* root,
                     const Origin& origin,
                     const Source& source) const {
    std::string whole;
    sayLines(valueErrorWritten(e,
                               root,
                               origin.textForPlace(whole),
                               settings_.from,
                               settings_.operators,
                               origin.firstLine() - 1,
                               width_,
                               charset_,
                               kProgram,
                               source,
                               frontEnd()));
  }

  // A picture or an outline of more than a GiB would only fill a disk: it
  // is declined, with its size, before any of it is written.
  bool tooBigToLookAt(const ViewOption& v, const node* root, const std::string& where) const {
    if (v.size == nullptr) {
      return false;
    }
    const std::uint64_t bytes = v.size(root, settings_.depth);
    if (bytes <= kMostViewBytes) {
      return false;
    }
    const Source named{where, false};
    say(tooBigToShow(v.large, bytes, FrontEnd::kCommandLine), &named);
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
      say("the picture is " + std::to_string(wide) + " columns wide, and the terminal " +
              std::to_string(columns) +
              ": --depth=N draws its first N levels, --outline the whole tree narrower",
          nullptr,
          {},
          Severity::kNote);
    }
  }

  // Where the expression stands, as a grade's line names it: "sheet.txt:3",
  // "-e 2", or nothing where it is the only one.
  std::string placeOf(const Source& source, const Origin& origin) const {
    if (!several_) {
      return "";
    }
    return source.name + (origin.isRead() ? ":" + std::to_string(origin.firstLine()) : "");
  }

  static std::string textOf(const Origin& origin) {
    std::string whole;
    const std::optional<std::string_view> text = origin.wholeText(whole);
    return oneLine(text.has_value() ? *text : origin.head());
  }

  // --check's answer to the expression: to a view, its value or a figure.
  void gradeAnswer(const node* root, const Source& source, const Origin& origin) {
    const std::string& answer = *settings_.answer;
    const std::string placed = placeOf(source, origin);
    const std::string place = placed.empty() ? "" : placed + ": ";
    const ViewOption& v = *settings_.views.front();
    ++graded_;
    try {
      Grade g{};
      std::string key;  // where --reveal shows it, of a wrong answer
      const auto revealed = [this, &g] { return !g.right && settings_.reveal; };
      if (v.has(kValue)) {
        g = gradeValue(root, answer, settings_.names);
        key = revealed() ? shownValue(evaluate(root, settings_.names)) : "";
      } else if (v.has(kFigure)) {
        g = gradeFigure(root, *settings_.figure, answer);
        key = revealed() ? figureText(figuresOf(root), *settings_.figure) : "";
      } else {
        const Answering view = *v.graded();
        g = grade(root, view, answer, settings_.operators);
        key = revealed() ? keyOf(root, view) : "";
      }
      right_ += g.right ? 1 : 0;
      put(out_, place + g.says + "\n");
      if (revealed()) {
        put(out_, place + "the key is " + key + "\n");
      }
      return;
    } catch (const ExpressionError& e) {
      // An answer is infix whatever it reads as: no note on notations.
      ErrorSource known = wholeSource(answer, e);
      known.whole = false;
      sayLines(
          writtenAs(diagnose(e, known, Notation::kInfix, width_, charset_, settings_.operators),
                    kProgram,
                    Source{"--check", false},
                    frontEnd()));
    } catch (const ValueError& e) {
      // The expression has none: said as --value says it.
      sayValueError(e, root, origin, source);
    } catch (const std::invalid_argument& e) {
      // A value's or a figure's answer that is none.
      say(e.what(), nullptr, {}, Severity::kError);
    }
    trouble_ = true;
    --graded_;
  }

  // The key's lines for the expression, or with --template the lines to
  // fill in, after a comment that names it, as an answers file holds them.
  // Each line begins with the expression's number, as the grader reads
  // numbers, so that the key graded against its sheet places every answer.
  void writeKey(const node* root, const std::string& header, const Origin& origin) {
    const node* const key = settings_.answerTemplate ? nullptr : root;
    put(out_,
        "# " + header + ": " + textOf(origin) + "\n" +
            numberedAnswers(++keyed_, gradedViews(), key));
  }

  // The key of an expression that cannot be read: a comment that says so,
  // and a "?" in each view's place (nothing, in a template), so that every
  // later line still answers its own expression.
  void writeUnreadableKey(const std::string& header, const Origin& origin) {
    put(out_,
        "# " + header + ": " + textOf(origin) + ": cannot be read\n" +
            numberedAnswers(++keyed_, gradedViews(), nullptr, settings_.answerTemplate ? "" : "?"));
  }

  std::vector<Answering> gradedViews() const {
    std::vector<Answering> views;
    for (const ViewOption* v : settings_.views) {
      views.push_back(*v->graded());
    }
    return views;
  }

  // A trace's title line, where several traces are shown.
  std::string titleOf(const TraceName& trace) const {
    return settings_.traces() > 1 ? traceTitle(trace) + ":\n" : "";
  }

  // "==> NAME <==", after a blank line but before the first.
  std::string headerOf(const std::string& name) const {
    return std::string(shown_ > 0 ? "\n" : "") + "==> " + name + " <==\n";
  }

  const Settings& settings_;
  std::ostream& out_;
  std::size_t width_;
  bool several_;
  Charset charset_;
  bool headers_ = false;
  bool failed_ = false;
  bool valueSaid_ = false;  // for the expression being shown
  bool trouble_ = false;
  bool notedWidth_ = false;
  unsigned long shown_ = 0;  // expressions whose views, or trace, were written
  std::uint64_t graded_ = 0;
  std::uint64_t right_ = 0;
  ClassGrading* class_ = nullptr;
  std::uint64_t keyed_ = 0;  // the expressions whose key was written
  bool typesetNoted_ = false;
};

// Shows each -e expression in turn.
Status showExpressions(const Settings& settings, std::ostream& out, Charset charset) {
  const std::size_t n = settings.expressions.size();
  Session session(settings, out, n > 1, charset);
  ClassGrading grading(settings, out, "the command line", charset, terminalColumns(STDERR_FILENO));
  if (!settings.answers.empty()) {
    session.gradeWith(&grading);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const Source source{n == 1 ? "-e" : "-e " + std::to_string(i + 1), false};
    const std::string& text = settings.expressions[i];
    std::istringstream in(text);
    if (!session.show(in, Origin::whole(text), source, source.name, i + 1 == n)) {
      break;
    }
  }
  return session.status();
}

// Shows the expression of the file or of standard input, or each of its
// lines.
Status showInput(Settings& settings, std::ostream& out, Charset charset) {
  const bool fromStdin = settings.fromStandardInput();
  const Source source{fromStdin ? "standard input" : quotedName(*settings.path, charset),
                      !fromStdin};
  const Source named{source.name, false};
  const int fd = fromStdin ? STDIN_FILENO : open(settings.path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    say(std::strerror(err), &named);
    if (err == ENOENT && readsAsExpression(*settings.path)) {
      say(expressionFileNote(*settings.path, charset), nullptr, {}, Severity::kNote);
    }
    return settings.grading() ? kUsage : kFailed;
  }
  // At a terminal, each line is shown as soon as it is typed.
  const bool terminal = isatty(fd) != 0;
  if (terminal) {
    settings.lines = true;
    say("reading an expression a line from the terminal; Ctrl-D ends");
  }
  Session session(settings, out, settings.lines && !terminal, charset);
  ClassGrading grading(settings, out, source.name, charset, terminalColumns(STDERR_FILENO));
  if (!settings.answers.empty()) {
    session.gradeWith(&grading);
  }
  const auto input = std::make_unique<ExpressionInput>(fd, settings.lines);
  std::istream in(input.get());
  try {
    while (input->next()) {
      in.clear();
      input->blankSheetNumber();  // a worksheet's "1. ab+c*"
      const std::string header =
          settings.lines ? source.name + ":" + std::to_string(input->firstLine()) : source.name;
      if (!session.show(in, Origin::read(*input), source, header, !settings.lines)) {
        break;
      }
    }
  } catch (const std::ios_base::failure& e) {
    // A read between expressions, as a worksheet's lines are sought, that
    // fails as a directory's does: the file, named, with the system's
    // reason, as where it cannot be opened.
    say(std::strerror(e.code().value()), &named);
    return settings.grading() ? kUsage : kFailed;
  }
  return session.status();
}

// A seed that differs from run to run, where none is given: the system's
// random bytes, or where it has none, the time and the process. (Not
// std::random_device, whose 5 KB would stand in the frame of every run on
// the least stack.)
std::uint64_t seedOfTheMoment() {
  std::uint64_t seed = 0;
  if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed)) {
    seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (static_cast<std::uint64_t>(getpid()) << 32);
  }
  return seed;
}

// --random: the expressions, one a line, in the notation of --from.
Status writeRandom(const Settings& settings, std::ostream& out) {
  Random random(settings.seed.has_value() ? *settings.seed : seedOfTheMoment());
  Ingredients made;
  made.operators = settings.operatorSet.has_value()            ? *settings.operatorSet
                   : settings.operators == Operators::kProgram ? "+*"
                                                               : made.operators;
  made.operands = settings.operands;
  for (std::uint64_t i = 0; i < *settings.random; ++i) {
    Tree tree;
    try {
      tree.reset(randomTree(random, settings.size, made));
    } catch (const std::range_error& e) {
      say(std::string(e.what()) + ": a smaller --size, or other operators, draw some");
      return kUsage;
    }
    switch (settings.from) {
      case Notation::kInfix:
        writeInfix(tree.get(), out);
        break;
      case Notation::kPrefix:
        writePrefix(tree.get(), out);
        break;
      case Notation::kPostfix:
        writePostfix(tree.get(), out);
        break;
    }
  }
  return kDone;
}

Status run(int argc, char** argv) {
  Settings settings;
  if (const std::optional<Status> stop = parseOptions(argc, argv, settings)) {
    return *stop;
  }
  // The outline draws its lines in the user's character set, and nothing
  // else loads the locale, so that every message reads in one language.
  // Loading a locale costs a few KiB of stack and some time, which only
  // the outline pays; messages take the character set from the locale's
  // name alone.
  for (const ViewOption* v : settings.views) {
    if (v->has(kInCharset)) {
      std::setlocale(LC_CTYPE, "");
      break;
    }
  }
  const Charset charset =
      charsetNamed(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));

  // Standard output through a buffer of the program's own, in static
  // storage, as the other program's.
  static FdOutput buffer(STDOUT_FILENO);
  std::ostream out(&buffer);
  if (settings.random.has_value()) {
    try {
      return writeRandom(settings, out);
    } catch (const StreamError& e) {
      sayWriteError(e.code().value());
      return kFailed;
    }
  }
  if (!settings.expressions.empty()) {
    return showExpressions(settings, out, charset);
  }
  return showInput(settings, out, charset);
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
    return tree_traversal::run(argc, argv);
  } catch (const std::bad_alloc&) {
    tree_traversal::say("out of memory");
  } catch (const std::exception& e) {
    tree_traversal::say(e.what());
  }
  return tree_traversal::kFailed;
}
