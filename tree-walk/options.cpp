// tree-walk's options: one table of the views, one of the options, and a
// small function for each group of them.
#include "tree-walk/options.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tree-traversal/exercises.h"
#include "tree-traversal/figures.h"
#include "tree-traversal/front_end.h"
#include "tree-traversal/quoting.h"
#include "tree-traversal/tokens.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/version.h"
#include "tree-traversal/views.h"

namespace tree_traversal {

namespace {

// A row's position is the code getopt_long returns for its option, and parseOption indexes the
// table with it: --levels, the fifth row, comes back as 4. Row 0 must stay post, which
// parseOptions falls back on when no view is given. The table must also stay at 63 rows or fewer,
// since getopt_long returns '?', 63 in ASCII, for an option it cannot take, and that has to land
// past the end.
const ViewOption kViews[] = {
    {"post", traversePostorder, nullptr, nullptr, {}, kOneLine},
    {"pre", traversePreorder, nullptr, nullptr, {}, kOneLine},
    {"in", traverseInorder, nullptr, nullptr, {}, kOneLine},
    {"level", traverseLevelorder, nullptr, nullptr, {}, kOneLine},
    {"levels", writeLevels, nullptr, nullptr, {}, 0},
    {"infix", writeInfix, nullptr, nullptr, {}, kOneLine},
    {"postfix", writePostfix, nullptr, nullptr, {}, kOneLine},
    {"prefix", writePrefix, nullptr, nullptr, {}, kOneLine},
    {"draw", drawTree, drawTree, pictureSize, LargeView::kPicture, kWide},
    {"outline", writeOutline, writeOutline, outlineSize, LargeView::kOutline, kInCharset},
    {"dot", writeDot, writeDot, nullptr, {}, 0},
    {"svg", writeSvg, writeSvg, pictureSize, LargeView::kPicture, 0},
    {"stats", writeStats, nullptr, nullptr, {}, 0},
    {"value", nullptr, nullptr, nullptr, {}, kOneLine | kValue},
};

// Kept out of kViews because --trace takes an argument and so has a code of its own. parseTrace
// adds this view, and looks for it among the views, by address, so there must be one object of it.
const ViewOption kTraceView{"trace", nullptr, nullptr, nullptr, {}, 0};
// --figure=NAME's view: the one figure that Settings::figure names.
const ViewOption kFigureView{"figure", nullptr, nullptr, nullptr, {}, kOneLine | kFigure};

// The options' codes beyond the views' indexes and the short options.
enum Code : int {
  // 256 is above any character, so no code here can be taken for a short option, for '?' or for a
  // row of kViews. The codes after it count up by one.
  kHelpCode = 256,
  kVersionCode,
  kFromCode,
  kOperatorsCode,
  kTraceCode,
  kDepthCode,
  kCheckCode,
  kAnswersCode,
  kLetCode,
  kRevealCode,
  kFeedbackCode,
  kReportCode,
  kKeyCode,
  kTemplateCode,
  kSheetCode,
  kRandomCode,
  kSeedCode,
  kSizeCode,
  kOperandsCode,
  kFigureCode,
};

// The defaults and limits in this text are prose, tied to nothing in the code. A change to the
// first row of kViews, to the "build" that parseTrace assumes or to kMostRandomOperators has to be
// carried here, or into parseCount's message, by hand.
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
    "Operators are + - * / % and ^, binding tightest: ^ (from the right),\n"
    "then * / %, then + - (from the left). Operands are numbers (12, 3.5),\n"
    "names (x1, rate) and other bytes of one character. In infix, a - where an\n"
    "operand is due is the unary minus: -a^2 is -(a^2). In postfix and prefix\n"
    "the unary minus is ~, and each operand is either every byte (ab+) or\n"
    "each blank-separated word (12 3 +): whichever gives one tree.\n"
    "\n"
    "Input:\n"
    "  -e, --expression=EXPR  show EXPR; may be given several times\n"
    "  -l, --lines            read each line of the input as an expression\n"
    "      --from=NOTATION    read postfix (the default), infix or prefix\n"
    "      --operators=+*     read + and * alone, every other byte an operand of\n"
    "                         one character, as tree-traversal reads; all, the\n"
    "                         default, is every operator above; any set of\n"
    "                         + - * / % ^ (+-*/) reads those alone, and is what\n"
    "                         --random draws from\n"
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
    "      --svg       draw the tree as an SVG drawing, for slides and browsers\n"
    "      --stats     write the tree's figures: nodes, height, width, and\n"
    "                  whether it is perfect, complete and balanced\n"
    "      --value     write the expression's exact value: an integer, or a\n"
    "                  fraction in lowest terms and its decimal where it ends\n"
    "      --figure=NAME  write one of the figures: nodes, operators, operands,\n"
    "                  height, width, perfect, complete or balanced\n"
    "      --let NAME=NUMBER  give the name NAME the value NUMBER (-3, 2.5,\n"
    "                  -3/8); may be given several times, the last one standing\n"
    "      --trace[=WHAT]  write a line for each step of the reading (build, the\n"
    "                  default; convert, infix's conversion table), of the\n"
    "                  evaluation (value) and of the walks post, pre, in and\n"
    "                  level, postorder also on two stacks (post:two-stacks)\n"
    "                  or with the node last visited (post:last-visited); WHAT\n"
    "                  is a comma-separated list. Stack entries are the trees\n"
    "                  built so far, in infix, or the nodes, each in quotes; z\n"
    "                  is the marker that the postorder walk pushes above a\n"
    "                  parent that waits for its subtrees\n"
    "      --depth=N   draw, outline and graph the first N levels alone, with\n"
    "                  ~ (picture) or ... for what is cut off\n"
    "\n"
    "Exercises:\n"
    "      --check=ANSWER  grade ANSWER to the one view of --pre, --in, --post,\n"
    "                  --level, --infix, --postfix, --prefix or --value: right,\n"
    "                  or each place where it differs from the key, with a score\n"
    "                  from 0 to 1\n"
    "      --answers=FILE  grade the answers in FILE (- for standard input) to\n"
    "                  the expressions, a line for each view of each; may be\n"
    "                  given several times, once for each student. A line may\n"
    "                  be labelled with its view: pre: * + a b c\n"
    "      --reveal    show the key after a wrong answer\n"
    "      --feedback=DIR  write each student's grades to a file of the same name\n"
    "                  as their answers file in DIR, made where it is not\n"
    "      --report=FORMAT  write the grades as records, alone: json (answers,\n"
    "                  files and exercises), csv (an answer a row), csv-files (a\n"
    "                  file a row) or csv-exercises (an exercise's view a row)\n"
    "      --key       write the views given as an answers file, the key\n"
    "      --template  write an answers file to fill in: a numbered, labelled\n"
    "                  line for each view given of each expression (1. pre:)\n"
    "      --sheet     write the expressions numbered, in the notation of --from,\n"
    "                  to hand out (1. ab+c*); read back as the same worksheet\n"
    "      --random=N  write N random expressions, one a line, in the notation of\n"
    "                  --from, made from --seed=S, each of --size=N operators (4)\n"
    "      --operands=KIND  the operands of --random: letters (the default), or\n"
    "                  digits from 1 to 9, drawn so that every expression has a\n"
    "                  value\n"
    "\n"
    "In worksheets and answers files, blank lines and lines that begin with #\n"
    "are passed over, and the K-th answer answers the K-th expression.\n"
    "\n"
    "With several expressions and views of more than one line, each\n"
    "expression's views follow a header that names it:\n"
    "  -q, --quiet     never write the headers\n"
    "  -v, --verbose   always write them\n"
    "\n"
    "      --help      display this help and exit\n"
    "      --version   output version information and exit\n"
    "\n"
    "An error in a FILE begins with its place, FILE:LINE:COLUMN: error:, as a\n"
    "compiler's does, so that an editor jumps to it; one in standard input or\n"
    "an -e expression begins with tree-walk: and the place.\n"
    "\n"
    "Exit status is 0 if every expression was shown, 1 if one could not be\n"
    "read or shown, and 2 for a usage error. Grading, it is 0 when every answer\n"
    "is right, 1 when one is wrong, and 2 for trouble: a usage error, or an\n"
    "answer or expression that cannot be read.\n";

// Writes help or version text to standard output, reporting a failure.
Status writeText(const std::string& text) {
  // fputs may do no more than fill the buffer, so the flush is what brings out a full disk or a
  // closed output while there is still a status to give. The || stops at the first failure, which
  // leaves that call's errno for the message.
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    sayWriteError(errno);
    return kFailed;
  }
  return kDone;
}

// The pointer to the help, after a usage error that has been said
// (getopt_long says its own).
Status usageErrorSaid() {
  // Goes to standard error by way of sayLines, so a usage error leaves nothing on standard output
  // for a pipe to read.
  sayLines(std::string("Try '") + kProgram + " --help'.\n");
  return kUsage;
}

// A usage error, said, and the pointer to the help.
Status usageError(std::string_view text) {
  // The parse and check functions return this status as a filled optional, which ends
  // parseOptions. Their std::nullopt means that the option was taken and the reading goes on.
  say(text);
  return usageErrorSaid();
}

// A count given in an option: digits alone, so that no sign, blank or
// suffix slips through as strtoul would take it; none where it is not one
// or is too big.
std::optional<std::size_t> countIn(const char* text) {
  std::size_t n = 0;
  // Without this test an empty text would skip the loop and count as 0, so that --seed= would pass
  // for --seed=0.
  if (*text == '\0') {
    return std::nullopt;
  }
  for (const char* c = text; *c != '\0'; ++c) {
    // The bound is tested before the digit is added, so n * 10 + 9 can never wrap. With a 64-bit
    // size_t the bound is 1844674407370955160, which makes 18446744073709551609 the largest count
    // that is read.
    if (*c < '0' || *c > '9' || n > (SIZE_MAX - 9) / 10) {
      return std::nullopt;
    }
    n = n * 10 + static_cast<std::size_t>(*c - '0');
  }
  return n;
}

// --from=NOTATION.
std::optional<Status> parseFrom(const char* name, Settings& settings) {
  const std::optional<Notation> n = notationNamed(name);
  if (!n.has_value()) {
    return usageError(unknownNotation(name, FrontEnd::kCommandLine));
  }
  // Set only once the name is known; a later --from replaces an earlier one.
  settings.from = *n;
  return std::nullopt;
}

// --operators=OPS: +* or all, or a set of operators to read and draw from.
std::optional<Status> parseOperators(const char* name, Settings& settings) {
  const std::optional<Operators> o = operatorsNamed(name);
  // Clears the set of an earlier --operators, so that --operators=+- followed by --operators=all
  // does not go on with the set of the first.
  settings.operatorSet.reset();
  if (o.has_value()) {
    settings.operators = *o;
    return std::nullopt;
  }
  // Tried only after the fixed names have failed. A set fills both fields: operators becomes
  // kTextbook, and operatorSet says which of them count, so code that reads operators alone sees
  // no restriction.
  if (const std::optional<std::string> set = operatorSetNamed(name)) {
    settings.operators = Operators::kTextbook;
    settings.operatorSet = set;
    return std::nullopt;
  }
  return usageError(unknownOperators(name, FrontEnd::kCommandLine) +
                    ", or any set of them, such as +-*/");
}

// --operands=letters|digits, for --random.
std::optional<Status> parseOperands(const char* name, Settings& settings) {
  const std::string_view kind(name);
  if (kind != "letters" && kind != "digits") {
    return usageError("no operands " + quotedWord(kind) +
                      " for --operands: they are letters or digits");
  }
  settings.operands =
      kind == "digits" ? Ingredients::Operands::kDigits : Ingredients::Operands::kLetters;
  // The kind alone cannot tell --operands=letters from no option at all, as letters are the
  // default. This flag can, and checkGrading uses it to refuse --operands without --random.
  settings.operandsGiven = true;
  return std::nullopt;
}

// --trace[=WHAT], a comma-separated list of traces.
std::optional<Status> parseTrace(const char* what, Settings& settings) {
  // getopt_long gives a null argument for --trace with no =WHAT, since its argument is optional.
  const std::string list = what != nullptr ? what : "build";
  std::size_t start = 0;
  // Takes one name a turn. For "build,value", 11 bytes long, the first turn takes "build" and
  // moves start to 6; the second finds no comma, takes "value" and moves start to 12, which ends
  // the loop. Because of the <=, an empty list or a trailing comma still gives an empty name,
  // which is looked up like any other.
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string name = list.substr(start, comma - start);
    const std::optional<TraceName> trace = traceNamed(name);
    if (!trace.has_value()) {
      return usageError(unknownTrace(name));
    }
    // Each is traced once, however often it is named.
    if (trace->build) {
      // traceConvert means something only once traceBuild is set, so it is compared only then.
      // Naming the same trace of the reading again changes nothing, while naming the other one is
      // refused, whether in one list or in two --trace options.
      if (settings.traceBuild && settings.traceConvert != trace->convert) {
        return usageError("--trace=build and --trace=convert each trace the reading: give one");
      }
      settings.traceBuild = true;
      settings.traceConvert = trace->convert;
    } else if (trace->value) {
      settings.traceValue = true;
    } else if (std::find(settings.tracedWalks.begin(), settings.tracedWalks.end(), *trace) ==
               settings.tracedWalks.end()) {
      settings.tracedWalks.push_back(*trace);
    }
    start = comma + 1;
  }
  // The walks' traces are a view of their own; the reading's alone, asked
  // for before any view, is the trace with no listing.
  const bool shown =
      std::find(settings.views.begin(), settings.views.end(), &kTraceView) != settings.views.end();
  // So --trace by itself adds the view, and --pre --trace does not: there the reading is traced
  // and --pre is the only view. --pre --trace=post does add it, after --pre, because a walk's
  // trace needs a place among the views. Once added, it is not added again.
  if (!shown && (!settings.tracedWalks.empty() || settings.traceValue || settings.views.empty())) {
    settings.views.push_back(&kTraceView);
  }
  return std::nullopt;
}

// --let NAME=NUMBER.
std::optional<Status> parseLet(const char* text, Settings& settings) {
  const std::string_view let(text);
  const std::size_t equals = let.find('=');
  // The first = splits the text, so x=1=2 is the name x with "1=2" as its number. With no = at
  // all, equals is npos and the name is the whole text; the test that follows must refuse that
  // case before equals + 1 is used, as npos + 1 wraps to 0.
  const std::string_view name = let.substr(0, equals);
  if (equals == std::string_view::npos || kindOf(name) != TokenKind::kName) {
    return usageError("--let takes NAME=NUMBER, a name such as x or rate, not " + quotedWord(let));
  }
  const std::optional<Fraction> value = numberOf(let.substr(equals + 1), true);
  if (!value.has_value()) {
    return usageError("--let " + std::string(name) +
                      "= takes a number such as 3, -2, 0.5 or 1/2, not " +
                      quotedWord(let.substr(equals + 1)));
  }
  // A name given twice is kept twice, in order. The help promises that the last one stands, so
  // whatever looks a name up must let the later entry win.
  settings.names.emplace_back(std::string(name), *value);
  return std::nullopt;
}

// --figure=NAME, a view of its own.
std::optional<Status> parseFigure(const char* name, Settings& settings) {
  const std::optional<Figure> figure = figureNamed(name);
  if (!figure.has_value()) {
    return usageError("no figure " + quotedWord(name) + ": they are " + figureNames());
  }
  // The same figure may be named again, but not a second one: Settings::figure has room for one,
  // and kFigureView does not itself say which figure it stands for.
  if (settings.figure.has_value() && *settings.figure != *figure) {
    return usageError("--figure writes one figure: give --stats for them all");
  }
  // Tested before the figure is set, so that --figure=height given twice adds one view, at the
  // place of the first.
  if (!settings.figure.has_value()) {
    settings.views.push_back(&kFigureView);
  }
  settings.figure = figure;
  return std::nullopt;
}

// --depth=N.
std::optional<Status> parseDepth(const char* text, Settings& settings) {
  const std::optional<std::size_t> n = countIn(text);
  // countIn takes 0 as a count, so a depth of no levels has to be refused here.
  if (!n.has_value() || *n == 0) {
    return usageError("no depth " + quotedWord(text) + ": it is a number of levels, 1 or more");
  }
  settings.depth = *n;
  return std::nullopt;
}

// --report=FORMAT.
std::optional<Status> parseReport(const char* format, Settings& settings) {
  // A string_view makes each == below compare characters; on the bare pointers it would compare
  // addresses. The format must match whole and in lower case, and a later --report replaces an
  // earlier one.
  const std::string_view f(format);
  if (f == "json") {
    settings.report = Settings::Report::kJson;
  } else if (f == "csv") {
    settings.report = Settings::Report::kCsv;
  } else if (f == "csv-files") {
    settings.report = Settings::Report::kCsvFiles;
  } else if (f == "csv-exercises") {
    settings.report = Settings::Report::kCsvExercises;
  } else {
    return usageError("no report format " + quotedWord(f) +
                      ": they are json, csv, csv-files and csv-exercises");
  }
  return std::nullopt;
}

// --random=N, --seed=S and --size=N: counts.
std::optional<Status> parseCount(int code, const char* text, Settings& settings) {
  const std::optional<std::size_t> n = countIn(text);
  // Any code other than the two tested here is taken for --size, here and in the assignments
  // below, so a new count option needs a branch in both places.
  const char* const name = code == kRandomCode ? "--random"
                           : code == kSeedCode ? "--seed"
                                               : "--size";
  // Only --size has an upper limit. 0 is accepted for all three, and --random=0 still counts as
  // --random having been given, since the checks ask has_value() and not the number.
  if (!n.has_value() || (code == kSizeCode && *n > kMostRandomOperators)) {
    return usageError(std::string(name) + " takes a number" +
                      (code == kSizeCode ? " of operators, up to 1048576" : "") + ", not " +
                      quotedWord(text));
  }
  if (code == kRandomCode) {
    settings.random = *n;
  } else if (code == kSeedCode) {
    settings.seed = *n;
  } else {
    settings.size = *n;
  }
  return std::nullopt;
}

// The operands: one FILE at most, and not with -e.
std::optional<Status> parseOperands(int count, char** operands, Settings& settings) {
  // operands[1] is the first word too many, and the one the message names; any after it go
  // unmentioned.
  if (count > 1) {
    return usageError("extra operand " + quotedWord(operands[1]));
  }
  if (count == 1) {
    settings.path = operands[0];
  }
  // This can be settled only when all the options are read, as a FILE may stand before a -e on the
  // command line.
  if (settings.path.has_value() && !settings.expressions.empty()) {
    return usageError("an expression with -e and a FILE cannot be read together");
  }
  return std::nullopt;
}

// Whether every view asked for can be graded, and none twice; a usage
// error where not.
std::optional<Status> checkGradedViews(const Settings& settings, const char* what) {
  for (std::size_t i = 0; i < settings.views.size(); ++i) {
    const ViewOption* v = settings.views[i];
    // Tested before the search for repeats, so a view that cannot be graded is named as such even
    // when it is also given twice.
    if (!v->graded().has_value()) {
      return usageError(std::string(what) + " takes the views " + gradedViewOptions() + ", not --" +
                        v->name);
    }
    // Looks only among the views before this one, where finding nothing gives back the end of that
    // stretch. For --pre --in --pre, the turn with i = 2 finds --pre at 0, which is not 2, and
    // refuses it. Pointers are compared, which is enough because each view is a single object.
    if (std::find(settings.views.begin(),
                  settings.views.begin() + static_cast<std::ptrdiff_t>(i),
                  v) != settings.views.begin() + static_cast<std::ptrdiff_t>(i)) {
      return usageError(std::string("--") + v->name + " is given twice");
    }
  }
  return std::nullopt;
}

// What --random, --key and grading ask of the other options.
std::optional<Status> checkGrading(const Settings& settings) {
  // --random is settled here and passes none of the checks further down, which is how --operands
  // can be refused there outright.
  if (settings.random.has_value()) {
    if (!settings.expressions.empty() || settings.path.has_value() || settings.grading() ||
        settings.key || settings.answerTemplate) {
      return usageError("--random writes expressions: it reads and grades none");
    }
    return std::nullopt;
  }
  // Asked here and not in parseTrace, because --from may follow --trace on the command line.
  if (settings.traceConvert && settings.from != Notation::kInfix) {
    return usageError("--trace=convert tabulates the conversion of infix: it takes --from=infix");
  }
  if (settings.operatorSet.has_value() && settings.traceBuild) {
    return usageError("--trace=build reads all operators (the default) or +*, not --operators=" +
                      *settings.operatorSet);
  }
  if (settings.operandsGiven) {
    return usageError("--operands is for --random");
  }
  if (settings.key && settings.answerTemplate) {
    return usageError("--key writes the answers, --template lines to fill in: give one");
  }
  // Both modes write a line for each view, so they ask of the views what grading --answers does:
  // each must be gradable and given once. With no view given, parseOptions has already put in
  // post, and it is post that they write.
  if (settings.key || settings.answerTemplate) {
    const char* const name = settings.key ? "--key" : "--template";
    if (settings.grading()) {
      return usageError(settings.key ? "--key writes the answers: it grades none"
                                     : "--template writes lines to fill in: it grades none");
    }
    return checkGradedViews(settings, name);
  }
  if (settings.report != Settings::Report::kNone && settings.answers.empty()) {
    return usageError("--report gives the grades of --answers");
  }
  if (settings.feedback.has_value()) {
    if (settings.answers.empty()) {
      return usageError("--feedback gives the grades of --answers");
    }
    // ClassGrading::writeFeedback names its file after the last part of the answers file's path,
    // so every path has to be a file's and not the "-" of standard input.
    for (const std::string& path : settings.answers) {
      if (path == "-") {
        return usageError(
            "--feedback names each file after its answers file: standard input has no name");
      }
    }
  }
  // From here on the run grades, with --check or --answers; a run that does not grade has only
  // --reveal left to answer for.
  if (!settings.grading()) {
    if (settings.reveal) {
      return usageError("--reveal goes with --answers or --check");
    }
    return std::nullopt;
  }
  if (settings.answer.has_value() && !settings.answers.empty()) {
    return usageError("--check and --answers cannot be given together");
  }
  // --check is wider than --answers: a view marked kValue or kFigure will do even where graded()
  // gives nothing. The size is tested first, so front() is never called on an empty list. With no
  // view given the list holds the default post, and --check grades postorder.
  if (settings.answer.has_value()) {
    if (settings.views.size() != 1 ||
        (!settings.views.front()->graded().has_value() && !settings.views.front()->has(kValue) &&
         !settings.views.front()->has(kFigure))) {
      return usageError("--check grades one view: exactly one of " + checkedViewOptions());
    }
    return std::nullopt;
  }
  // The paths are compared as text, and "-" always means standard input, so a file of that very
  // name has to be given as ./-.
  const auto fromStandardInput = std::count(settings.answers.begin(), settings.answers.end(), "-");
  if (fromStandardInput > 1) {
    return usageError("--answers=- reads standard input, which can be read once");
  }
  if (fromStandardInput == 1 && settings.fromStandardInput()) {
    return usageError(
        "--answers=- reads the answers from standard input, where the expressions are read "
        "too: give the expressions as a FILE or with -e");
  }
  return checkGradedViews(settings, "grading");
}

// The long options: the views by their indexes in kViews, then the rest.
std::vector<option> longOptions() {
  // An option holds a pointer to its name and not a copy. The names are literals that last as long
  // as the program, so the vector can be returned and copied freely. The null flag in each entry
  // is what makes getopt_long return the entry's code.
  std::vector<option> options;
  for (std::size_t i = 0; i < std::size(kViews); ++i) {
    options.push_back({kViews[i].name, no_argument, nullptr, static_cast<int>(i)});
  }
  const option rest[] = {
      {"expression", required_argument, nullptr, 'e'},
      {"lines", no_argument, nullptr, 'l'},
      {"from", required_argument, nullptr, kFromCode},
      {"operators", required_argument, nullptr, kOperatorsCode},
      {"trace", optional_argument, nullptr, kTraceCode},
      {"depth", required_argument, nullptr, kDepthCode},
      {"figure", required_argument, nullptr, kFigureCode},
      {"check", required_argument, nullptr, kCheckCode},
      {"answers", required_argument, nullptr, kAnswersCode},
      {"let", required_argument, nullptr, kLetCode},
      {"reveal", no_argument, nullptr, kRevealCode},
      {"feedback", required_argument, nullptr, kFeedbackCode},
      {"report", required_argument, nullptr, kReportCode},
      {"key", no_argument, nullptr, kKeyCode},
      {"template", no_argument, nullptr, kTemplateCode},
      {"sheet", no_argument, nullptr, kSheetCode},
      {"random", required_argument, nullptr, kRandomCode},
      {"seed", required_argument, nullptr, kSeedCode},
      {"size", required_argument, nullptr, kSizeCode},
      {"operands", required_argument, nullptr, kOperandsCode},
      {"quiet", no_argument, nullptr, 'q'},
      {"verbose", no_argument, nullptr, 'v'},
      {"help", no_argument, nullptr, kHelpCode},
      {"version", no_argument, nullptr, kVersionCode},
      {nullptr, 0, nullptr, 0},
  };
  // The last entry of rest, all null and zero, is the mark at which getopt_long stops scanning. It
  // must stay at the very end, which is why the views go in first.
  options.insert(options.end(), std::begin(rest), std::end(rest));
  return options;
}

// The edit distance between two words, to a bound: the fewest bytes put
// in, taken out or changed that make one the other.
std::size_t editDistance(std::string_view a, std::string_view b) {
  // One row of the usual table is kept: after turn i, row[j] is the distance from the first i
  // bytes of a to the first j bytes of b. It starts as 0, 1, 2 and so on, the cost of building b
  // out of nothing, which is also the answer when a is empty.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) {
    row[j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous row's value at j - 1, which row[j - 1] has lost by the time it is needed,
    // being overwritten on the step before.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      // The cheapest of taking a byte out of a, putting one in, and changing one, which is free
      // where the bytes agree. Two swapped letters count as two changes: "pots" is 2 from "post".
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The options that a word that names none may have meant, as a note: those
// whose name it begins with (--inorder, --in), and those a slip or two
// away (--pots, --post). Empty where there are none.
std::string meantFor(std::string_view word, const std::vector<option>& options) {
  // Short options, and a bare "--", get no suggestion.
  if (word.size() <= 2 || word.substr(0, 2) != "--") {
    return "";
  }
  std::string_view name = word.substr(2);
  // Drops the =VALUE part, so that --form=infix is compared as "form". Without a = the whole name
  // stays.
  name = name.substr(0, name.find('='));
  std::vector<std::string> meant;
  for (const option& o : options) {
    if (o.name == nullptr) {
      // The closing entry has no name, and a string_view must not be made from a null pointer.
      continue;
    }
    const std::string_view candidate(o.name);
    const bool begins =
        name.size() > candidate.size() && name.substr(0, candidate.size()) == candidate;
    // A slip may cost up to half the word's length, and never more than 2. "pots" has 4 bytes and
    // is allowed 2, which brings in post and also dot; a word of 3 bytes is allowed 1, and a
    // single letter none. Without the half, a word of two letters would match every other name of
    // two letters.
    if (begins || editDistance(name, candidate) <= std::min<std::size_t>(2, name.size() / 2)) {
      meant.push_back(quotedWord(std::string("--") + o.name));
    }
  }
  std::string note;
  for (std::size_t i = 0; i < meant.size(); ++i) {
    // Three options come out as "did you mean A, B or C?", in the order of the option table.
    note += (i == 0 ? "did you mean " : i + 1 == meant.size() ? " or " : ", ") + meant[i];
  }
  return note.empty() ? note : note + "?";
}

// One option; a status where the run stops at it.
std::optional<Status> parseOption(int c, const char* arg, Settings& settings) {
  switch (c) {
    case kHelpCode:
      // The text is written as soon as --help is met, so an error in an earlier option is reported
      // in its place, and anything later on the line is not looked at.
      return writeText(kUsageText);
    case kVersionCode:
      return writeText(std::string(kProgram) + " " + kVersion + "\n");
    case 'e':
      settings.expressions.emplace_back(arg);
      return std::nullopt;
    case 'l':
      settings.lines = true;
      return std::nullopt;
    case 'q':
      // -q and -v set the same field, so the last one given decides.
      settings.headers = Settings::Headers::kNever;
      return std::nullopt;
    case 'v':
      settings.headers = Settings::Headers::kAlways;
      return std::nullopt;
    case kFromCode:
      return parseFrom(arg, settings);
    case kOperatorsCode:
      return parseOperators(arg, settings);
    case kOperandsCode:
      return parseOperands(arg, settings);
    case kTraceCode:
      return parseTrace(arg, settings);
    case kDepthCode:
      return parseDepth(arg, settings);
    case kFigureCode:
      return parseFigure(arg, settings);
    case kCheckCode:
      // A second --check replaces the first, whereas --answers adds to a list, one file for each
      // student.
      settings.answer = arg;
      return std::nullopt;
    case kLetCode:
      return parseLet(arg, settings);
    case kAnswersCode:
      settings.answers.emplace_back(arg);
      return std::nullopt;
    case kFeedbackCode:
      // ClassGrading::writeFeedback looks at the last character of the directory's name, which an
      // empty name does not have.
      if (*arg == '\0') {
        return usageError("--feedback takes a directory to write to");
      }
      settings.feedback = arg;
      return std::nullopt;
    case kRevealCode:
      settings.reveal = true;
      return std::nullopt;
    case kReportCode:
      return parseReport(arg, settings);
    case kKeyCode:
      settings.key = true;
      return std::nullopt;
    case kTemplateCode:
      settings.answerTemplate = true;
      return std::nullopt;
    case kSheetCode:
      settings.sheet = true;
      return std::nullopt;
    case kRandomCode:
    case kSeedCode:
    case kSizeCode:
      return parseCount(c, arg, settings);
    default:
      break;
  }
  // What is left is either a view's index or the '?' of an option that getopt_long refused and has
  // already reported, so only the pointer to the help is added. The test for a negative c comes
  // before the cast, which would turn it into a huge index.
  if (c < 0 || static_cast<std::size_t>(c) >= std::size(kViews)) {
    return usageErrorSaid();
  }
  // Views are kept in the order given and repeats are let in; only the checks on graded views
  // refuse a repeat.
  settings.views.push_back(&kViews[c]);
  return std::nullopt;
}

}  // namespace

// Given by reference so that its address can be compared with the pointers in Settings::views; a
// copy would equal none of them.
const ViewOption& traceView() { return kTraceView; }

std::vector<std::string> longOptionNames() {
  std::vector<std::string> names;
  for (const option& o : longOptions()) {
    // Passes over the closing entry, whose null name cannot be made into a string.
    if (o.name != nullptr) {
      names.emplace_back(o.name);
    }
  }
  return names;
}

std::optional<Status> parseOptions(int argc, char** argv, Settings& settings) {
  const std::vector<option> options = longOptions();
  // getopt_long names the program by argv[0] in its messages, which must
  // name it as every other message does.
  std::vector<char*> args(argv, argv + argc);
  // getopt_long takes its arguments as char*, so the name needs a writable copy, and one that
  // lives until the loop below is done. Only the copied array is changed: argv keeps its own first
  // entry and its order.
  std::string name = kProgram;
  args[0] = name.data();
  for (int c = 0; (c = getopt_long(argc, args.data(), "e:lqv", options.data(), nullptr)) != -1;) {
    // optopt is 0 for a long option that matches no name, whereas an unknown short option leaves
    // its letter there. optind has already moved past the word, so the word is at optind - 1. The
    // note is written before parseOption adds the pointer to the help.
    if (c == '?' && optopt == 0 && optind > 0) {
      // An unknown long option, which getopt_long has named.
      const std::string meant = meantFor(args[static_cast<std::size_t>(optind) - 1], options);
      if (!meant.empty()) {
        say(meant, nullptr, {}, Severity::kNote);
      }
    }
    if (const std::optional<Status> stop = parseOption(c, optarg, settings)) {
      return stop;
    }
  }
  // By now getopt_long has gathered the operands behind the options in args, starting at optind.
  // They must be taken from args and not from argv, which still has the order of the command line.
  if (const std::optional<Status> stop =
          parseOperands(argc - optind, args.data() + optind, settings)) {
    return stop;
  }
  // This has to come before the default view is added, or views would never be empty and --sheet
  // would always be refused.
  if (settings.sheet &&
      (!settings.views.empty() || settings.traceBuild || settings.key || settings.answerTemplate ||
       settings.grading() || settings.random.has_value())) {
    return usageError("--sheet writes the expressions alone: it takes no view, key or answers");
  }
  // The trace alone of the reading: no listing after it.
  if (settings.views.empty() && !settings.traceBuild) {
    // Added before checkGrading runs, so that --key, --template, --answers and --check work on
    // postorder when no view is named.
    settings.views.push_back(&kViews[0]);
  }
  // A worksheet, or a key's, holds an expression a line.
  if ((!settings.answers.empty() || settings.key || settings.answerTemplate || settings.sheet) &&
      settings.expressions.empty()) {
    // Expressions given with -e are separate already, so the setting is left alone for them.
    settings.lines = true;
  }
  // Comes last because it weighs options against each other, which may be given in any order, and
  // relies on the default view being in place.
  return checkGrading(settings);
}

void say(std::string_view text, const Source* source, MessagePlace at, Severity severity) {
  // Messages go to standard error, so they never mix with the views or reports on standard output.
  sayLines(messageLine(kProgram, source, at, severity, text));
}

// The result is not looked at: if standard error itself fails, there is nowhere left to say so.
void sayLines(const std::string& lines) { std::fputs(lines.c_str(), stderr); }

// Takes the error as an argument, so that the caller reads errno at once, before another call can
// change it.
void sayWriteError(int err) { say(std::string("write error: ") + std::strerror(err)); }

}  // namespace tree_traversal
