// tree-walk run as a child process: every option, every error with its
// status and message, files, failing streams and the usage.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "shapes.h"
#include "tree-traversal/quoting.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/views.h"
#include "tree-walk/options.h"
#include "tree_support.h"

using namespace tree_traversal;  // the library under test

namespace {

using support::framed;
using support::Stream;

// One run of tree-walk and all that it must answer. Runs copies args, environment and the two
// streams into ChildOptions, feeds input, and compares out, err and status exactly. The last three
// parameters have defaults because few rows need them. They are positional, though, so a row that
// sets only standard output, as ToAFullDevice does, passes empty braces for the environment and
// for standard input first.
struct WalkCase {
  // A constructor rather than defaults in the members: the optimiser warns
  // of those as uninitialised in a table this long.
  WalkCase(const char* name_,
           std::vector<std::string> args_,
           std::string input_,
           std::string out_,
           std::string err_,
           int status_,
           std::vector<std::string> environment_ = {},
           Stream stdinIs_ = {},
           Stream stdoutIs_ = {})
      : name(name_),
        args(std::move(args_)),
        input(std::move(input_)),
        out(std::move(out_)),
        err(std::move(err_)),
        status(status_),
        environment(std::move(environment_)),
        stdinIs(std::move(stdinIs_)),
        stdoutIs(std::move(stdoutIs_)) {}

  // Ends up as the test's name through the generator given to INSTANTIATE_TEST_SUITE_P, so it has
  // to be unique in the table and made of letters, digits and underscores, or GoogleTest stops at
  // registration. The pointer is kept and not the text, which is why the rows give string
  // literals.
  const char* name;
  // The arguments after the program's own name, in order. The path of the program, TREE_WALK, is
  // passed to runChild separately by run().
  std::vector<std::string> args;
  // Rows that read a file or take -e leave it empty. Where stdinIs is set, as for a file or a
  // closed descriptor, the rows leave it empty too.
  std::string input;
  // Compared byte for byte, final newline included. It is empty in the rows that send standard
  // output to a full device or close it, since nothing can be collected there.
  std::string out;
  // Also compared whole, so an empty string here is a claim of its own: the run gave no warning
  // and no note. A warning or note can go with status 0, as in MinusWarning.
  std::string err;
  // The exit status, not the raw wait status. In the table 0 is success, 1 an input that cannot be
  // read, a failing stream or a wrong or skipped answer, and 2 a wrong command line or trouble
  // while grading. The same bad expression therefore gives 1 in a plain run and 2 beside --check.
  int status;
  // Settings as NAME=value. run() adds its defaults for LC_ALL and COLUMNS only where no entry has
  // that name. A bare name counts as an entry, which is how ColumnsUnsetOnAPipe keeps COLUMNS=80
  // from being added.
  std::vector<std::string> environment;
  Stream stdinIs;   // the input bytes through a pipe unless set
  Stream stdoutIs;  // collected through a pipe unless set
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of WalkCase. Without it a failure would print the raw bytes of the object.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

// A file whose expression reads as (a+b)*c. Wrapping the macro in std::string makes the + a string
// concatenation. The row ExpressionAndFile uses it just to have a FILE beside -e.
const std::string kWorkedFile = std::string(TREE_TRAVERSAL_EXPECTED) + "/dot.worked-example.in";
// The tree of ab+c*, with each backslash doubled for C++. Counting columns from 0, '*' stands at 6
// and its left child '+' at 2, so two underscores at 4 and 5 carry the branch over to the '/' at
// 3. Lines end at their last mark, with no trailing blanks, and a comparison would fail on any
// that were added.
const std::string kPicture =
    "    __*\n"
    "   /   \\\n"
    "  +     c\n"
    " / \\\n"
    "a   b\n";
// The same tree in preorder, a node a line, four columns deeper for each level. The bar is
// repeated under a node that still has a sibling to come, as '+' has here, and the backquote marks
// a last child.
const std::string kAsciiOutline =
    "*\n"
    "|-- +\n"
    "|   |-- a\n"
    "|   `-- b\n"
    "`-- c\n";
// Line for line the ASCII outline with box-drawing characters in place of the bar, the dashes and
// the corner. It is expected where the locale is UTF-8. The row sets LC_ALL=C.UTF-8 itself,
// because run() would otherwise choose the C locale and the ASCII form.
const std::string kUtf8Outline =
    "*\n"
    "\u251c\u2500\u2500 +\n"
    "\u2502   \u251c\u2500\u2500 a\n"
    "\u2502   \u2514\u2500\u2500 b\n"
    "\u2514\u2500\u2500 c\n";
// The nodes are written in preorder, while their numbers here run level by level: '*' is n0, its
// children '+' and 'c' are n1 and n2, and 'a' and 'b' are n3 and n4, so n2 comes last.
// ordering=out makes Graphviz keep each operator's operands left to right in the order of the
// edges.
const std::string kGraph =
    "digraph expression {\n  ordering=out;\n  node [shape=circle];\n  edge [arrowhead=none];\n"
    "  n0 [label=\"*\"];\n  n0 -> n1;\n  n0 -> n2;\n"
    "  n1 [label=\"+\"];\n  n1 -> n3;\n  n1 -> n4;\n"
    "  n3 [label=\"a\"];\n  n4 [label=\"b\"];\n  n2 [label=\"c\"];\n}\n";
// Closes the messages about a wrong command line. Trouble found later, such as an unreadable
// --check answer or a worksheet that is a directory, has status 2 as well but does not end with
// this line, so the rows tell the two kinds apart.
const std::string kTry = "Try 'tree-walk --help'.\n";
// The second half is the system's text for ENOSPC, in English because run() sets LC_ALL=C unless a
// row sets the variable itself.
const std::string kWriteError = "tree-walk: write error: No space left on device\n";
// On Linux this device can be opened like a file, but writes to it fail with ENOSPC.
// VersionToFullDevice needs the failure noticed for as little as the 16 bytes of the version line,
// which a buffer could hold until the program ends.
const Stream kFullDevice{Stream::kFile, "/dev/full"};
// The descriptor is not open at all when the child starts, so its first use fails with EBADF. The
// rows StdinClosed and ToClosedStdout expect the matching text, Bad file descriptor, one from a
// read and the other from a write.
const Stream kClosed{Stream::kClosed, ""};

// The in-order listing of a left-leaning chain: the first operand, then
// each operator before the operand that it took second, where the input
// has them the other way round.
std::string inorderOfLeftChain(const std::string& chain) {
  // The first byte of the chain is its deepest operand, and after it the bytes come in pairs of
  // operand and operator. A chain must hold at least that one operand.
  std::string nodes(1, chain[0]);
  // Each step swaps one pair. For ab+c* nodes starts as a, i = 1 appends + and b, i = 3 appends *
  // and c, which gives a+b*c. The test on i + 1 keeps both reads inside the string, and a single
  // operand takes no step at all.
  for (std::size_t i = 1; i + 1 < chain.size(); i += 2) {
    nodes += chain[i + 1];
    nodes += chain[i];
  }
  // framed() gives the nodes the layout that tree-walk prints for its walks, so the swapped string
  // can be compared with the output directly.
  return framed(nodes);
}

const std::string kWorksheet = std::string(TREE_TRAVERSAL_EXPECTED) + "/worksheet.txt";
const std::string kAnswers = std::string(TREE_TRAVERSAL_EXPECTED) + "/worksheet.answers";
// The list that the refusals of --answers and --key quote. Both take several views at once but
// none that draws, so the rows give them --draw to be refused.
const std::string kGradedViews = "--pre, --in, --post, --level, --infix, --postfix or --prefix";
// What --check accepts, which is the graded views and also --value and --figure=NAME. --check
// takes exactly one of them, so this list ends its message both where two views are given and
// where the one given is a drawing.
const std::string kCheckedViews =
    "--pre, --in, --post, --level, --infix, --postfix, --prefix, --value or --figure=NAME";

// The refusal of a view that would write more than a GiB, with its size as
// the library reckons it.
std::string tooBig(const std::string& where, const std::string& view, const std::string& input) {
  // The tree is built in the test process as well, because the refusal names the exact number of
  // bytes and that has to be reckoned from a real tree.
  const Tree root(support::buildFrom(input));
  // The 0 asks for the whole tree with no limit on its levels, as for drawTree further down. The
  // size comes from the library without anything being written. A row built on it therefore checks
  // that tree-walk refuses and words the refusal correctly, and not the reckoning itself.
  const std::uint64_t bytes =
      view == "picture" ? pictureSize(root.get(), 0) : outlineSize(root.get(), 0);
  // Room to spare: the largest 64-bit size divided by 2^30 is 17179869184.0, which is 13
  // characters and the terminating null.
  char gib[32];
  // The cast comes before the division, so that the fraction survives it. 3758096384 bytes over
  // 1073741824 is 3.5, where a division of integers would give 3.
  std::snprintf(gib, sizeof gib, "%.1f", static_cast<double>(bytes) / (1U << 30));
  // The message differs by view in two places, the name and the verb: a picture is drawn and
  // anything else is outlined. --svg is refused as a picture, so SvgTooBig passes "picture" here
  // too.
  return "tree-walk: " + where + ": the " + view + " would be " + std::to_string(bytes) +
         " bytes (" + gib + " GiB), too big to look at: --depth=N " +
         (view == "picture" ? "draws" : "outlines") +
         " its first N levels, --dot graphs the whole tree\n";
}

// A file of the given bytes in the tests' scratch folder. Every test
// process makes the table, while others read the files: each is written
// under a name of its own, then renamed over the one that the rows name,
// so that no reader sees it half written.
std::string fileHolding(const std::string& name, const std::string& bytes) {
  // TempDir() ends in a separator, so the name is appended as it is.
  std::string path = testing::TempDir() + name;
  // The process id keeps apart the partial files of test processes that run at the same time. It
  // does not keep apart two threads of one process that write the same name.
  const std::string partial = path + "." + std::to_string(getpid());
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file, so all bytes are there before the rename below. Binary mode leaves the carriage returns
  // of the Windows rows as they are given.
  std::ofstream(partial, std::ios::binary) << bytes;
  // Both names are in one folder, hence on one file system, where POSIX makes the replacement
  // atomic: a reader finds the old file or the new one. A reader that already has the old file
  // open goes on reading it.
  std::rename(partial.c_str(), path.c_str());
  return path;
}

// Builds the whole table, and writes the files that the rows name as it goes. GoogleTest needs the
// list to register the tests, so a process pays for all of it even when it runs a single row.
// Strings that serve both as input and in an expectation are made once up here, which keeps the
// two sides of a row in step.
std::vector<WalkCase> cases() {
  // A million operators, each the left operand of the next, make a tree about a million levels
  // deep. A walk that recursed once a level would run out of the stack that Runs allows, so
  // DeepChainInOrder passes only if the depth is handled off the call stack.
  const std::string chain = shapes::leftChain(1000000);
  // A left chain of n operators draws 2n+1 lines that narrow from about 4n columns to 5, as
  // kPicture shows for n = 2. That makes roughly 4n² bytes, or 4×10^10 here, far beyond the GiB at
  // which tree-walk refuses. With --depth=2 the same tree is drawn in a few lines.
  const std::string hugePicture = shapes::leftChain(100000);  // 37 GiB
  // Each level down adds four columns in front of its two nodes, so n operators take about 4n²
  // bytes: 3.6×10^9 for 30000. The rows that use it set LC_ALL=C, since box-drawing characters
  // take three bytes each and would change the size that the message names.
  const std::string hugeOutline = shapes::leftChain(30000);   // 3.4 GiB in ASCII
  // 201 bytes on one line with the error at the very first. The excerpt has to be cut on the right
  // alone, and the caret stays in column 1.
  const std::string longLine = "+" + std::string(200, 'a');
  // The message line shared by the rows about the terminal's width. They differ in the excerpt
  // that follows, and so in nothing but the width that tree-walk settled on.
  const std::string noOperands =
      "tree-walk: standard input:1:1: '+' needs two operands and has none\n";
  // The operator, 75 operands and three dots come to 79 columns, one fewer than the 80 that the
  // name speaks of, so that the line does not wrap. The row with COLUMNS=40 follows the same sum:
  // 1 + 35 + 3 is 39.
  const std::string eightyWide = "+" + std::string(75, 'a') + "...\n^\n";  // of longLine
  // A parenthesis never closed, 140 KB before the line's end: further back
  // than the blocks that the input keeps.
  std::string farBack = "(";
  // 70000 rounds of two bytes. With the parenthesis before them and the last operand and newline
  // after, the text is 140003 bytes long. That the parenthesis is never closed can be known only
  // at the end, yet the message points back to the first byte.
  for (int i = 0; i < 70000; ++i) {
    farBack += "a+";
  }
  farBack += "a\n";
  // The same bytes as a file, so that the error is reported from all three kinds of input: a pipe,
  // a FILE operand and standard input redirected from a file. The excerpt must be the same for
  // each.
  const std::string farBackFile = fileHolding("tree-walk-far-back.txt", farBack);
  // 76 bytes and three dots are again 79 columns for a terminal of 80, with the caret under the
  // parenthesis that was never closed.
  const std::string farBackExcerpt = farBack.substr(0, 76) + "...\n^\n";
  // Worksheets and answers written for the grading rows.
  const auto written = fileHolding;
  // With --operators=+* the carriage return is not a blank but a fourth token, an operand. Two
  // trees are then left at the end of the line, and the error is placed at column 5, just after
  // it.
  const std::string crlfSheet = written("tree-walk-crlf.txt", "ab+\r\n");
  // Two exercises for the row AnswerUnreadable, whose answers are in the next file.
  const std::string twoSheet = written("tree-walk-two.txt", "ab+\nab*\n");
  // Read as infix, the first answer stops after its operator and the second is right. The row
  // expects trouble for the first, 1 of 2 right, and status 2, since an answer that cannot be read
  // outweighs the right one.
  const std::string badAnswer = written("tree-walk-bad-answer.txt", "a+\na*b\n");
  const std::string warnedSheet = written("tree-walk-warned.txt", "ab+\n\nab-*+\n");
  const std::string commentedSheet =
      written("tree-walk-sheet.txt", "# Week 5\nab+c*\n\n  # numbers\na 12 +\n");
  // Names with a space, which messages quote.
  const std::string windowsAnswers =
      written("tree-walk-windows answers.txt", "\xEF\xBB\xBF*\t+ a b c\r\n# next\r\n+,a,12\r\n");
  // The first answer is right though written without blanks. The second has b where the key has a,
  // one of three nodes, which the row reports as a score of 0.6666.
  const std::string wrongAnswers = written("tree-walk-wrong answers.txt", "*+abc\n+ b 12\n");
  // One labelled answer for a sheet of two, so the second exercise is skipped and counted apart: 1
  // of 2 right, 1 skipped.
  const std::string shortAnswers = written("tree-walk-short answers.txt", "pre: *+abc\n");
  // The labels stand in the opposite order to the row's options, --pre before --infix, so each
  // answer has to be matched by its label. The infix answer lacks the parentheses of (a+b)*c and
  // so describes another tree, which makes it wrong while the prefix answer is right.
  const std::string labelledAnswers =
      written("tree-walk-labelled.txt", "infix: a+b*c\npre: * + a b c\n");
  // Follows a file, line and column in CrlfWorksheet. For standard input, in WindowsNote, the same
  // advice follows the program's name instead, so that row spells it out.
  const std::string windowsNote =
      "note: the input has Windows line endings, a carriage return before each newline, and "
      "each carriage return is an operand: convert it with dos2unix, or tr -d '\\r'\n";
  // The expected outline comes from the library's own writeOutline. OutlineDepthOfHuge therefore
  // checks that --depth reaches it and that a limited outline is not refused for the size of the
  // whole tree. The shape of an outline is pinned by kAsciiOutline instead.
  const auto outlineOf = [](const std::string& input, std::size_t levels) {
    const Tree root(support::buildFrom(input));
    std::ostringstream out;
    writeOutline(root.get(), out, levels);
    return out.str();
  };
  // The columns are name, arguments, input, standard output, standard error and status, then the
  // optional environment and streams. The rows are independent of one another and run in processes
  // of their own. A braced list is copied into the vector, so each long input exists twice while
  // the table is made.
  return {
      {"PostorderByDefault", {}, "ab+c*\n", framed("ab+c*"), "", 0},
      {"Postorder", {"--post"}, "ab+c*\n", framed("ab+c*"), "", 0},
      {"Preorder", {"--pre"}, "ab+c*\n", framed("*+abc"), "", 0},
      {"Inorder", {"--in"}, "ab+c*\n", framed("a+b*c"), "", 0},
      {"Levelorder", {"--level"}, "ab+c*\n", framed("*+cab"), "", 0},
      {"Infix", {"--infix"}, "ab+c*\n", "(a+b)*c\n", "", 0},
      {"Postfix", {"--postfix"}, "a b + c *\n", "ab+c*\n", "", 0},
      {"Prefix", {"--prefix"}, "ab+c*\n", "*+abc\n", "", 0},
      {"Picture", {"--draw"}, "ab+c*\n", kPicture, "", 0},
      {"OutlineInAscii", {"--outline"}, "ab+c*\n", kAsciiOutline, "", 0},
      {"OutlineInUtf8", {"--outline"}, "ab+c*\n", kUtf8Outline, "", 0, {"LC_ALL=C.UTF-8"}},
      {"Graph", {"--dot"}, "ab+c*\n", kGraph, "", 0},
      {"SeveralInOrder",
       {"--infix", "--pre", "--infix"},
       "ab+c*\n",
       "(a+b)*c\n" + framed("*+abc") + "(a+b)*c\n",
       "",
       0},
      {"AnOptionByAPrefix", {"--inf"}, "ab+c*\n", "(a+b)*c\n", "", 0},
      {"FromAFile", {"--infix", kWorkedFile}, "", "(a+b)*c\n", "", 0},
      {"DashIsStdin", {"--infix", "-"}, "abc+*", "a*(b+c)\n", "", 0},
      {"SingleLeaf", {"--draw", "--post"}, "a", "a\n" + framed("a"), "", 0},
      {"DeepChainInOrder", {"--in"}, chain, inorderOfLeftChain(chain), "", 0},
      // Other notations in and out.
      {"InfixToPostfix", {"--from=infix", "--postfix"}, "a+b*c\n", "abc*+\n", "", 0},
      {"InfixGroupsLeft", {"--from", "infix", "--postfix"}, "a+b+c", "ab+c+\n", "", 0},
      {"InfixOverLines", {"--from=infix", "--pre"}, "(a +\n b) * c", framed("*+abc"), "", 0},
      {"PrefixToInfix", {"--from=prefix", "--infix"}, " *  +  a  b  c \n", "(a+b)*c\n", "", 0},
      // Expressions on the command line.
      {"OneExpression", {"-e", "ab+c*", "--infix"}, "", "(a+b)*c\n", "", 0},
      {"LongExpression", {"--expression=ab+", "--prefix"}, "", "+ab\n", "", 0},
      {"TwoOneLineViews", {"-e", "ab+", "-e", "ab*", "--infix"}, "", "a+b\na*b\n", "", 0},
      {"TwoWithHeaders",
       {"-e", "ab+", "-e", "ab*", "--infix", "--post"},
       "",
       "==> -e 1 <==\na+b\n" + framed("ab+") + "\n==> -e 2 <==\na*b\n" + framed("ab*"),
       "",
       0},
      {"TwoWithoutHeaders",
       {"-q", "-e", "ab+", "-e", "ab*", "--infix", "--post"},
       "",
       "a+b\n" + framed("ab+") + "a*b\n" + framed("ab*"),
       "",
       0},
      {"OneWithAHeader", {"-v", "-e", "ab+", "--infix"}, "", "==> -e <==\na+b\n", "", 0},
      {"OneFailsOthersGoOn",
       {"-e", "ab+", "-e", "a+", "-e", "ab*", "--infix"},
       "",
       "a+b\na*b\n",
       "tree-walk: -e 2:1:2: '+' needs two operands and has one\na+\n ^\n",
       1},
      // A worksheet a line at a time: its good lines shown, a blank one
      // skipped and a bad one reported where it is.
      {"Worksheet",
       {"--lines", "--infix", kWorksheet},
       "",
       "(a+b)*c\na*b+c\na+b*c\n",
       kWorksheet + ":4:4: error: '*' needs two operands and has one\nab+*\n   ^\n",
       1},
      {"WorksheetHeaders",
       {"-l", "--infix", "--post", kWorksheet},
       "",
       "==> " + kWorksheet + ":1 <==\n(a+b)*c\n" + framed("ab+c*") + "\n==> " + kWorksheet +
           ":2 <==\na*b+c\n" + framed("ab*c+") + "\n==> " + kWorksheet + ":5 <==\na+b*c\n" +
           framed("abc*+"),
       kWorksheet + ":4:4: error: '*' needs two operands and has one\nab+*\n   ^\n",
       1},
      {"LinesFromStdin", {"-l"}, "ab+\n\nab*\n", framed("ab+") + framed("ab*"), "", 0},
      // Errors of the input, at their places, with the line and a caret.
      {"OperatorOneShort",
       {},
       "ab+*\n",
       "",
       "tree-walk: standard input:1:4: '*' needs two operands and has one\nab+*\n   ^\n",
       1},
      {"OperatorWithNone",
       {"--draw"},
       "+",
       "",
       "tree-walk: standard input:1:1: '+' needs two operands and has none\n+\n^\n",
       1},
      {"AnOperatorMissing",
       {},
       "ab+c\n",
       "",
       "tree-walk: standard input:1:5: 2 trees remain, so an operator is missing: 'a+b', 'c'\n"
       "ab+c\n    ^\n"
       "tree-walk: note: read as infix, ab+c is ab c + in postfix: --from=infix reads it so\n",
       1},
      {"SixTreesRemain",
       {"--operators=+*"},
       "abcdef",
       "",
       "tree-walk: standard input:1:7: 6 trees remain, so 5 operators are missing: 'a', 'b', "
       "'c', 'd', 'e' and 1 more\nabcdef\n      ^\n",
       1},
      {"OnTheSecondLine",
       {},
       "ab\n+*\n",
       "",
       "tree-walk: standard input:2:2: '*' needs two operands and has one\n+*\n ^\n",
       1},
      {"AWindowOnALongLine",
       {},
       longLine,
       "",
       "tree-walk: standard input:1:1: '+' needs two operands and has none\n+" +
           std::string(75, 'a') + "...\n^\n",
       1},
      // Wherever on the line the fault lies.
      {"FarBackInAPipe",
       {"--from=infix"},
       farBack,
       "",
       "tree-walk: standard input:1:1: '(' is never closed\n" + farBackExcerpt,
       1},
      {"FarBackInAFile",
       {"--from=infix", farBackFile},
       "",
       "",
       farBackFile + ":1:1: error: '(' is never closed\n" + farBackExcerpt,
       1},
      {"FarBackStdinFile",
       {"--from=infix"},
       "",
       "",
       "tree-walk: standard input:1:1: '(' is never closed\n" + farBackExcerpt,
       1,
       {},
       Stream{Stream::kFile, farBackFile}},
      {"NoCaretAtWidth",
       {},
       "ab+*",
       "",
       "tree-walk: standard input:1:4: '*' needs two operands and has one\n",
       1,
       {"COLUMNS=4"}},
      // Lines narrower than the terminal, so that none wraps; COLUMNS only
      // where it is a sensible width, and else standard error's, or 80.
      {"NarrowerThanWidth",
       {},
       "+" + std::string(38, 'a'),
       "",
       noOperands + "+" + std::string(38, 'a') + "\n^\n",
       1,
       {"COLUMNS=40"}},
      {"AsWideAsTheWidth",
       {},
       "+" + std::string(39, 'a'),
       "",
       noOperands + "+" + std::string(35, 'a') + "...\n^\n",
       1,
       {"COLUMNS=40"}},
      {"ColumnsOfZero", {}, longLine, "", noOperands + eightyWide, 1, {"COLUMNS=0"}},
      {"ColumnsWithJunk", {}, longLine, "", noOperands + eightyWide, 1, {"COLUMNS=40x"}},
      {"ColumnsUnsetOnAPipe", {}, longLine, "", noOperands + eightyWide, 1, {"COLUMNS"}},
      {"ColumnsTooWide", {}, longLine, "", noOperands + eightyWide, 1, {"COLUMNS=65536"}},
      // Only blanks are nothing to build in infix too, and a blank line of
      // a worksheet is skipped.
      {"InfixOnlyBlanks",
       {"--from=infix"},
       " \n\n",
       "",
       "tree-walk: standard input: nothing to build: it holds only spaces and newlines\n",
       1},
      {"InfixBlankSkipped",
       {"--lines", "--from=infix"},
       "a+b\n  \nb*c\n",
       framed("ab+") + framed("bc*"),
       "",
       0},
      // Read as the program reads, each line of a worksheet from Windows
      // ends in an operand.
      {"CrlfWorksheet",
       {"--lines", "--operators=+*", "--", crlfSheet},
       "",
       "",
       crlfSheet + ":1:5: error: 2 trees remain, so an operator is missing: 'a+b', $'\\r'\n" +
           "ab+$'\\r'\n        ^\n" + crlfSheet + ":1:5: " + windowsNote,
       1},
      // A warning counts its line from the top of the file.
      {"WarningOnItsLine",
       {"--lines", "--operators=+*", warnedSheet},
       "",
       framed("ab+") + framed("ab-*+"),
       warnedSheet + ":3:3: warning: '-' is read as an operand: only + and * are operators\n",
       0},
      {"EmptyInput", {}, "", "", "tree-walk: standard input: nothing to build: it is empty\n", 1},
      {"OneBlankByte",
       {},
       " ",
       "",
       "tree-walk: standard input: nothing to build: it holds only spaces and newlines\n",
       1},
      {"OnlyBlanks",
       {},
       " \n\n",
       "",
       "tree-walk: standard input: nothing to build: it holds only spaces and newlines\n",
       1},
      {"InfixOperandMissing",
       {"--from=infix"},
       "a+*b",
       "",
       "tree-walk: standard input:1:3: an operand is missing before '*'\na+*b\n  ^\n",
       1},
      {"InfixNoOperator",
       {"-e", "a(b)", "--from=infix"},
       "",
       "",
       "tree-walk: -e:1:2: an operator is missing before '('\na(b)\n ^\n",
       1},
      {"InfixUnclosed",
       {"-e", "(a+b", "--from=infix"},
       "",
       "",
       "tree-walk: -e:1:1: '(' is never closed\n(a+b\n^\n",
       1},
      {"PrefixAfterTheEnd",
       {"-e", "+abc", "--from=prefix"},
       "",
       "",
       "tree-walk: -e:1:4: 'c' comes after a complete expression\n+abc\n   ^\n",
       1},
      // The notes on the usual mistakes.
      {"MinusNote",
       {"--operators=+*"},
       "ab-\n",
       "",
       "tree-walk: standard input:1:4: 3 trees remain, so 2 operators are missing: 'a', 'b', "
       "'-'\nab-\n   ^\ntree-walk: note: '-' is an operand here: only + and * are operators\n",
       1},
      {"MinusWarning",
       {"--operators=+*", "--infix"},
       "ab-*+",
       "a+b*-\n",
       "tree-walk: standard input:1:3: warning: '-' is read as an operand: only + and * are "
       "operators\n",
       0},
      {"WindowsNote",
       {"--operators=+*"},
       "ab+\r\n",
       "",
       "tree-walk: standard input:1:5: 2 trees remain, so an operator is missing: 'a+b', "
       "$'\\r'\nab+$'\\r'\n        ^\ntree-walk: note: the input has Windows line endings, a "
       "carriage return "
       "before each newline, and each carriage return is an operand: convert it with "
       "dos2unix, or tr -d '\\r'\n",
       1},
      {"TabNote",
       {"--operators=+*"},
       "a\tb+",
       "",
       "tree-walk: standard input:1:5: 2 trees remain, so an operator is missing: 'a', "
       "$'\\t''+b'\na$'\\t'b+\n        ^\ntree-walk: note: a tab is an operand: only spaces and "
       "newlines are "
       "skipped\n",
       1},
      {"DigitsNote",
       {"--operators=+*"},
       "12 3 +",
       "",
       "tree-walk: standard input:1:7: 2 trees remain, so an operator is missing: '1', '2+3'\n"
       "12 3 +\n      ^\ntree-walk: note: '12' is 2 operands: every operand is one "
       "character\n",
       1},
      // A character's bytes are escaped but where the locale is UTF-8,
      // and a byte alone is never a character.
      {"Utf8Note",
       {"--operators=+*"},
       "ab\xc3\x97",
       "",
       "tree-walk: standard input:1:5: 4 trees remain, so 3 operators are missing: 'a', 'b', "
       "$'\\303', $'\\227'\nab$'\\303'$'\\227'\n                ^\ntree-walk: note: "
       "$'\\303\\227' is 2 bytes, each an operand of its own: only the ASCII + and * are "
       "operators\n",
       1,
       {"LC_ALL=C"}},
      {"Utf8NoteInUtf8",
       {"--operators=+*"},
       "ab\xc3\x97",
       "",
       "tree-walk: standard input:1:5: 4 trees remain, so 3 operators are missing: 'a', 'b', "
       "$'\\303', $'\\227'\nab\xc3\x97\n   ^\ntree-walk: note: '\xc3\x97' is 2 bytes, each an "
       "operand of its own: only the ASCII + and * are operators\n",
       1,
       {"LC_ALL=C.UTF-8"}},
      {"InfixNote",
       {},
       "a+b*c\n",
       "",
       "tree-walk: standard input:1:2: '+' needs two operands and has one\na+b*c\n ^\n"
       "tree-walk: note: read as infix, a+b*c is abc*+ in postfix: --from=infix reads it so\n",
       1},
      {"PostfixNote",
       {"--from=infix"},
       "ab+",
       "",
       "tree-walk: standard input:1:4: an operand is missing at the end\nab+\n   ^\n"
       "tree-walk: note: read as postfix, ab+ is a+b in infix: --from=postfix reads it so\n",
       1},
      {"PrefixNote",
       {"-e", "+ab"},
       "",
       "",
       "tree-walk: -e:1:1: '+' needs two operands and has none\n+ab\n^\n"
       "tree-walk: note: read as prefix, +ab is ab+ in postfix: --from=prefix reads it so\n",
       1},
      // The textbook's expressions: their trees, their values, and the
      // notes on the usual mistakes.
      {"TextbookForms",
       {"--from=infix", "--infix", "--postfix", "--prefix", "-e", "(2+5)*(3-6)/(7*8)"},
       "",
       "(2+5)*(3-6)/(7*8)\n25+36-*78*/\n/*+25-36*78\n",
       "",
       0},
      {"WordsRead",
       {"--post", "--infix", "-e", "5 6 2 + * 12 4 / -"},
       "",
       " 5  6  2  +  *  12  4  /  - \n5*(6+2)-12/4\n",
       "",
       0},
      {"UnaryMinus",
       {"--from=infix", "--in", "--postfix", "--draw", "-e", "-a"},
       "",
       " ~  a \na~\n-\n \\\n  a\n",
       "",
       0},
      {"Values",
       {"--value", "-e", "5 6 2 + * 12 4 / -", "-e", "7 2 /", "-e", "1 3 ~ /"},
       "",
       "37\n7/2 = 3.5\n-1/3\n",
       "",
       0},
      {"ValueOfNames",
       {"--from=infix", "--value", "--let", "x=-3", "--let=rate=0.5", "-e", "rate*x^2"},
       "",
       "9/2 = 4.5\n",
       "",
       0},
      {"DivisionByZero",
       {"--from=infix", "--value", "-e", "4/(2-2)"},
       "",
       "",
       "tree-walk: -e:1:2: division by zero: the divisor '2-2' is 0\n4/(2-2)\n ^\n",
       1},
      {"NameWithoutValue",
       {"--from=infix", "--value", "--let", "x=2", "-e", "x+y"},
       "",
       "",
       "tree-walk: -e:1:3: 'y' has no value\nx+y\n  ^\n"
       "tree-walk: note: give it a value with '--let y=NUMBER'\n",
       1},
      {"ValueFailsAlone",
       {"--from=infix", "--value", "--infix", "-e", "x/0"},
       "",
       "x/0\n",
       "tree-walk: -e:1:1: 'x' has no value\nx/0\n^\n"
       "tree-walk: note: give it a value with '--let x=NUMBER'\n",
       1},
      {"ValueOnItsLine",
       {"--lines", "--value"},
       "1 2 +\n\n3 0 /\n",
       "3\n",
       "tree-walk: standard input:3:5: division by zero: the divisor '0' is 0\n3 0 /\n    ^\n",
       1},
      // A token of any length is shortened in the message, though the
      // excerpt under it shows the line.
      {"LongTokenShortened",
       {"--from=infix", "-e", "y " + std::string(300, 'x')},
       "",
       "",
       "tree-walk: -e:1:3: an operator is missing before '" + std::string(64, 'x') +
           "'... (300 bytes)\ny " + std::string(74, 'x') + "...\n  ^\n",
       1,
       {"COLUMNS=80", "LC_ALL=C"}},
      {"ValueErrorOnce",
       {"--trace=value", "--value", "-e", "4 2 2 - /"},
       "",
       "node      what it did                         values, bottom to top\n"
       "'4'       pushed 4                            4\n"
       "'2'       pushed 2                            4  2\n"
       "'2'       pushed 2                            4  2  2\n"
       "'-'       popped 2, 2; 2-2 = 0                4  0\n",
       "tree-walk: -e:1:9: division by zero: the divisor '2-2' is 0\n4 2 2 - /\n        ^\n",
       1},
      {"ValueTrace",
       {"--trace=value", "-e", "5 6 2 + * 12 4 / -"},
       "",
       "node      what it did                         values, bottom to top\n"
       "'5'       pushed 5                            5\n"
       "'6'       pushed 6                            5  6\n"
       "'2'       pushed 2                            5  6  2\n"
       "'+'       popped 6, 2; 6+2 = 8                5  8\n"
       "'*'       popped 5, 8; 5*8 = 40               40\n"
       "'12'      pushed 12                           40  12\n"
       "'4'       pushed 4                            40  12  4\n"
       "'/'       popped 12, 4; 12/4 = 3              40  3\n"
       "'-'       popped 40, 3; 40-3 = 37             37\n",
       "",
       0},
      {"LetTwiceLaterStands",
       {"--from=infix", "--value", "--let", "x=1", "--let", "x=2", "-e", "x"},
       "",
       "2\n",
       "",
       0},
      {"OneName",
       {"-e", "ab"},
       "",
       " ab \n",
       "tree-walk: note: 'ab' is one operand, the name ab: as operands of a byte each, it lacks an "
       "operator\n",
       0},
      {"LetAFraction",
       {"--from=infix", "--value", "--let", "x=-3/8", "-e", "x*2"},
       "",
       "-3/4 = -0.75\n",
       "",
       0},
      {"LetANumber",
       {"--let", "3=4", "-e", "3"},
       "",
       "",
       "tree-walk: --let takes NAME=NUMBER, a name such as x or rate, not '3=4'\n" + kTry,
       2},
      {"LetWithoutName",
       {"--let", "=4", "-e", "3"},
       "",
       "",
       "tree-walk: --let takes NAME=NUMBER, a name such as x or rate, not '=4'\n" + kTry,
       2},
      {"LetWithoutNumber",
       {"--let", "x=abc", "-e", "x"},
       "",
       "",
       "tree-walk: --let x= takes a number such as 3, -2, 0.5 or 1/2, not 'abc'\n" + kTry,
       2},
      {"ProgramOperators",
       {"--operators=+*", "-e", "ab-*+", "--infix"},
       "",
       "a+b*-\n",
       "tree-walk: -e:1:3: warning: '-' is read as an operand: only + and * are operators\n",
       0},
      {"UnknownOperators",
       {"--operators=and", "-e", "ab+"},
       "",
       "",
       "tree-walk: no operators 'and' for --operators: they are all (+ - * / % ^) or +* (the "
       "program's), or any set of them, such as +-*/\n" +
           kTry,
       2},
      {"ProductNote",
       {"--from=infix", "-e", "2(3+4)"},
       "",
       "",
       "tree-walk: -e:1:2: an operator is missing before '('\n2(3+4)\n ^\n"
       "tree-walk: note: a product is written with its '*', as in 2*(3+4), not 2(3+4)\n",
       1},
      {"PowerNote",
       {"--from=infix", "-e", "2**3"},
       "",
       "",
       "tree-walk: -e:1:3: an operand is missing before '*'\n2**3\n  ^\n"
       "tree-walk: note: '**' is no operator here: a power is written with '^', as in 2^3\n",
       1},
      // As text copied from a PDF has them, noted once for the input.
      {"TypesetInExpression",
       {"--from=infix", "--postfix", "-e", "6\xc3\xb7(2\xe2\x88\x92x)\xc3\x97y"},
       "",
       "62x-/y*\n",
       "tree-walk: -e:1:2: note: typeset minus, times and division signs (as text copied from "
       "a PDF has them) are read as -, * and /\n",
       0},
      {"TypesetNotedOnce",
       {"--lines", "--infix"},
       "ab+\nab\xe2\x88\x92\nab\xc3\x97"
       "c+\n",
       "a+b\na-b\na*b+c\n",
       "tree-walk: standard input:2:3: note: typeset minus, times and division signs (as text "
       "copied from a PDF has them) are read as -, * and /\n",
       0},
      {"BracketNote",
       {"--from=infix", "-e", "[a+b]*c"},
       "",
       "",
       "tree-walk: -e:1:2: an operator is missing before 'a'\n[a+b]*c\n ^\n"
       "tree-walk: note: only '(' and ')' group: square and curly brackets are operands here\n",
       1},
      {"UnaryMinusNote",
       {"-e", "3 4 - -"},
       "",
       "",
       "tree-walk: -e:1:7: '-' needs two operands and has one\n3 4 - -\n      ^\n"
       "tree-walk: note: in postfix, '-' takes two operands; the unary minus is '~', as in a~\n",
       1},
      {"WordsNote",
       {"-e", "12 3 4 +"},
       "",
       "",
       "tree-walk: -e:1:9: 3 trees remain, so 2 operators are missing: '1', '2', '3+4'\n"
       "12 3 4 +\n        ^\n"
       "tree-walk: note: read with each word as one operand, 2 trees remain\n",
       1},
      {"WindowsWorksheet",
       {"--lines", "--infix"},
       "\xef\xbb\xbf"
       "ab+\r\n\ta b *\r\n",
       "a+b\na*b\n",
       "",
       0},
      // Files and streams that fail.
      {"MissingFile",
       {"/nonexistent/expression"},
       "",
       "",
       "tree-walk: /nonexistent/expression: No such file or directory\n",
       1},
      {"MissingFileHint",
       {"ab+c*"},
       "",
       "",
       "tree-walk: 'ab+c*': No such file or directory\ntree-walk: note: to read 'ab+c*' itself "
       "as the expression, give it with -e: tree-walk -e 'ab+c*'\n",
       1},
      {"ADirectory", {"/"}, "", "", "tree-walk: /: Is a directory\n", 1},
      {"StdinClosed",
       {},
       "",
       "",
       "tree-walk: standard input: Bad file descriptor\n",
       1,
       {},
       kClosed},
      {"ToAFullDevice", {"--infix"}, "ab+c*\n", "", kWriteError, 1, {}, {}, kFullDevice},
      {"ManyToAFullDevice",
       {"--dot", "--draw", "--pre"},
       chain,
       "",
       kWriteError,
       1,
       {},
       {},
       kFullDevice},
      // Views too big to look at, refused before they write: what came
      // before stands, what comes after is not shown, the next line is.
      {"PictureTooBig",
       {"--post", "--draw", "--pre"},
       hugePicture,
       framed(hugePicture),
       tooBig("standard input", "picture", hugePicture),
       1},
      {"SvgTooBig",
       {"--svg"},
       hugePicture,
       "",
       tooBig("standard input", "picture", hugePicture),
       1},
      {"OutlineTooBigOnLine",
       {"-l", "--outline"},
       "ab+c*\n" + hugeOutline + "\nab+c*\n",
       "==> standard input:1 <==\n" + kAsciiOutline + "\n==> standard input:2 <==\n" +
           "\n==> standard input:3 <==\n" + kAsciiOutline,
       tooBig("standard input:2", "outline", hugeOutline),
       1,
       {"LC_ALL=C"}},
      {"DepthDrawsAHugeTree",
       {"--draw", "--depth=2"},
       hugePicture,
       "    __*\n   /   \\\n  +     e\n / \\\n~   ~\n",
       "",
       0},
      {"ToClosedStdout",
       {"--level"},
       "ab+c*\n",
       "",
       "tree-walk: write error: Bad file descriptor\n",
       1,
       {},
       {},
       kClosed},
      // Every step: traces, figures, levels and big pictures.
      {"BuildTrace",
       {"--trace"},
       "ab+c*\n",
       "token      what the reader did                 stack, bottom to top\n"
       "1:1 'ab'   pushed the operand                  ab\n"
       "1:3 '+'    read again, a byte an operand       a  b\n"
       "1:3 '+'    popped 2, pushed the operator       a+b\n"
       "1:4 'c'    pushed the operand                  a+b  c\n"
       "1:5 '*'    popped 2, pushed the operator       (a+b)*c\n"
       "end        popped the result\n",
       "",
       0},
      {"TraceThenView",
       {"--trace=level", "--infix"},
       "ab+\n",
       "step     what it did                           queue, first to last\n"
       "take     put '+'; took '+'; wrote '+'; put 'a' 'b'  'a'  'b'\n"
       "take     took 'a'; wrote 'a'                   'b'\n"
       "take     took 'b'; wrote 'b'\n"
       "a+b\n",
       "",
       0},
      // Several traces, each once and under its title.
      {"TracesTitled",
       {"--trace=pre,value", "--trace=pre"},
       "12 3+\n",
       "the preorder walk:\n"
       "step     what it did                           stack, bottom to top\n"
       "start    pushed '+'                            '+'\n"
       "visit    popped '+'; wrote '+'; pushed '3' '12'  '3'  '12'\n"
       "visit    popped '12'; wrote '12'               '3'\n"
       "visit    popped '3'; wrote '3'\n"
       "\nthe evaluation:\n"
       "node      what it did                         values, bottom to top\n"
       "'12'      pushed 12                           12\n"
       "'3'       pushed 3                            12  3\n"
       "'+'       popped 12, 3; 12+3 = 15             15\n",
       "",
       0},
      {"TraceUntilTheFault",
       {"--trace=build"},
       "ab*+\n",
       "token      what the reader did                 stack, bottom to top\n"
       "1:1 'ab'   pushed the operand                  ab\n"
       "1:3 '*'    read again, a byte an operand       a  b\n"
       "1:3 '*'    popped 2, pushed the operator       a*b\n"
       "1:4 '+'    stopped: the error follows          a*b\n",
       "tree-walk: standard input:1:4: '+' needs two operands and has one\nab*+\n   ^\n",
       1},
      // Prefix read again as words where the bytes make a tree too soon:
      // a byte that comes next is a step of its own, a run is read again
      // with the tree.
      {"PrefixTraceByteNext",
       {"--from=prefix", "--trace"},
       "+ab c\n",
       "token      what the reader did                 waiting, bottom to top\n"
       "1:1 '+'    waits for its operands              +\n"
       "1:2 'ab'   completed 1, the tree is whole\n"
       "1:5 'c'    read again, a word an operand       ab+\n"
       "1:5 'c'    completed 1, the tree is whole\n"
       "end        popped the result\n",
       "",
       0},
      {"PrefixTraceRunAfter",
       {"--from=prefix", "--trace"},
       "+aa bb\n",
       "token      what the reader did                 waiting, bottom to top\n"
       "1:1 '+'    waits for its operands              +\n"
       "1:2 'aa'   completed 1, the tree is whole\n"
       "1:5 'bb'   read again, a word an operand\n"
       "1:5 'bb'   the tree is whole\n"
       "end        popped the result\n",
       "",
       0},
      // An unclosed parenthesis: what it holds is built before the error.
      {"InfixTraceUnclosed",
       {"--from=infix", "--trace"},
       "a+(b*c+d\n",
       "token      what the reader did                 operands | operators\n"
       "1:1 'a'    pushed the operand                  a\n"
       "1:2 '+'    held the operator                   a | +\n"
       "1:3 '('    held the parenthesis                a | +  (\n"
       "1:4 'b'    pushed the operand                  a  b | +  (\n"
       "1:5 '*'    held the operator                   a  b | +  (  *\n"
       "1:6 'c'    pushed the operand                  a  b  c | +  (  *\n"
       "1:7 '+'    built 1, held the operator          a  b*c | +  (  +\n"
       "1:8 'd'    pushed the operand                  a  b*c  d | +  (  +\n"
       "end        stopped: the error follows          a  b*c+d | +  (\n",
       "tree-walk: standard input:1:3: '(' is never closed\na+(b*c+d\n  ^\n",
       1},
      {"Stats",
       {"--stats"},
       "ab+c*\n",
       "nodes: 5\noperators: 2\noperands: 3\nheight: 3 levels, 2 edges\nwidth: 2\nperfect: "
       "no\ncomplete: "
       "yes\nbalanced: yes\n",
       "",
       0},
      {"Levels", {"--levels"}, "ab+c*\n", " * \n +  c \n a  b \n", "", 0},
      {"DeepPictureCut",
       {"--depth=2", "--draw"},
       shapes::leftChain(1000),
       // The root and its children, the subtrees below the one that has them
       // cut off.
       "    __*\n   /   \\\n  +     m\n / \\\n~   ~\n",
       "",
       0},
      {"BadDepth",
       {"--depth=0", "--draw"},
       "ab+",
       "",
       "tree-walk: no depth '0': it is a number of levels, 1 or more\n" + kTry,
       2},
      // Digits alone: strtoul would take a blank, a sign or a minus.
      {"DepthBlankMinus",
       {"--depth= -1", "--draw"},
       "ab+",
       "",
       "tree-walk: no depth ' -1': it is a number of levels, 1 or more\n" + kTry,
       2},
      {"DepthTabMinus",
       {"--depth=\t-3", "--draw"},
       "ab+",
       "",
       "tree-walk: no depth ''$'\\t''-3': it is a number of levels, 1 or more\n" + kTry,
       2},
      {"DepthPlus",
       {"--depth=+2", "--draw"},
       "ab+",
       "",
       "tree-walk: no depth '+2': it is a number of levels, 1 or more\n" + kTry,
       2},
      {"DepthSuffix",
       {"--depth=2x", "--draw"},
       "ab+",
       "",
       "tree-walk: no depth '2x': it is a number of levels, 1 or more\n" + kTry,
       2},
      {"DepthEmpty",
       {"--depth=", "--draw"},
       "ab+",
       "",
       "tree-walk: no depth '': it is a number of levels, 1 or more\n" + kTry,
       2},
      {"EmptyTrace",
       {"--trace="},
       "ab+",
       "",
       "tree-walk: no trace '': they are build, convert, value, post, post:two-stacks, "
       "post:last-visited, "
       "pre, in and level\n" +
           kTry,
       2},
      {"TraceEndsInAComma",
       {"--trace=build,"},
       "ab+",
       "",
       "tree-walk: no trace '': they are build, convert, value, post, post:two-stacks, "
       "post:last-visited, "
       "pre, in and level\n" +
           kTry,
       2},
      {"TraceStartsComma",
       {"--trace=,post"},
       "ab+",
       "",
       "tree-walk: no trace '': they are build, convert, value, post, post:two-stacks, "
       "post:last-visited, "
       "pre, in and level\n" +
           kTry,
       2},
      {"DepthMinus",
       {"--depth=-1", "--draw"},
       "ab+",
       "",
       "tree-walk: no depth '-1': it is a number of levels, 1 or more\n" + kTry,
       2},
      // The first levels of an outline too big to look at whole.
      {"OutlineDepthOfHuge",
       {"--outline", "--depth=2"},
       hugeOutline,
       outlineOf(hugeOutline, 2),
       "",
       0,
       {"LC_ALL=C"}},
      {"BadTrace",
       {"--trace=post,sideways"},
       "ab+",
       "",
       "tree-walk: no trace 'sideways': they are build, convert, value, post, post:two-stacks, "
       "post:last-visited, pre, in and level\n" +
           kTry,
       2},
      // The grader, with diff's statuses.
      {"CheckRight", {"--post", "--check= a b + c *"}, "ab+c*", "right\n", "", 0},
      {"CheckWrong",
       {"--pre", "--check=*+acb"},
       "ab+c*",
       "wrong, score 0.6: node 4: expected 'b', the answer has 'c'; node 5: expected 'c', the "
       "answer has 'b'\n",
       "",
       1},
      {"CheckInfix", {"--infix", "--check=((a+b))*c"}, "ab+c*", "right\n", "", 0},
      {"CheckUnreadable",
       {"--infix", "--check=(a+b"},
       "ab+c*",
       "",
       "tree-walk: --check:1:1: '(' is never closed\n(a+b\n^\n",
       2},
      {"CheckTwoViews",
       {"--infix", "--pre", "--check=x"},
       "ab+c*",
       "",
       "tree-walk: --check grades one view: exactly one of " + kCheckedViews + "\n" + kTry,
       2},
      {"CheckAndAnswers",
       {"-l", "--post", "--check=ab+", "--answers=" + kAnswers},
       "ab+",
       "",
       "tree-walk: --check and --answers cannot be given together\n" + kTry,
       2},
      {"CheckAnUngradedView",
       {"--draw", "--check=x"},
       "ab+",
       "",
       "tree-walk: --check grades one view: exactly one of " + kCheckedViews + "\n" + kTry,
       2},
      // An expression that cannot be read is trouble, alone or beside a
      // wrong answer, and an answer that cannot be read grades nothing.
      {"CheckBadExpression",
       {"--pre", "--check=a", "-e", "+"},
       "",
       "",
       "tree-walk: -e:1:1: '+' needs two operands and has none\n+\n^\n",
       2},
      {"CheckWrongAndBad",
       {"--pre", "--check=a", "-e", "ab+", "-e", "+"},
       "",
       "-e 1: wrong, score 0.3333: node 1: expected '+', the answer skips it; node 3: expected "
       "'b', the answer ends\n0 of 1 right\n",
       "tree-walk: -e 2:1:1: '+' needs two operands and has none\n+\n^\n",
       2},
      {"CheckBadOverSeveral",
       {"--infix", "--check=(a", "-e", "ab+", "-e", "ba+"},
       "",
       "",
       "tree-walk: --check:1:1: '(' is never closed\n(a\n^\ntree-walk: --check:1:1: '(' is never "
       "closed\n(a\n^\n",
       2},
      {"AnswersToADrawing",
       {"--pre", "--draw", "--answers=" + kAnswers, kWorksheet},
       "",
       "",
       "tree-walk: grading takes the views " + kGradedViews + ", not --draw\n" + kTry,
       2},
      // An answer that cannot be read is trouble, and no answer graded.
      {"AnswerUnreadable",
       {"-l", "--infix", "--answers=" + badAnswer, twoSheet},
       "",
       twoSheet + ":1: trouble: the answer cannot be read as infix\n" + twoSheet +
           ":2: right\n1 of 2 right\n",
       badAnswer + ":1:3: error: an operand is missing at the end\na+\n  ^\n",
       2},
      {"GradingAMissingFile",
       {"--post", "--check=ab+", "/nonexistent/sheet"},
       "",
       "",
       "tree-walk: /nonexistent/sheet: No such file or directory\n",
       2},
      {"BothFromStdin",
       {"--post", "--answers=-"},
       "ab+",
       "",
       "tree-walk: --answers=- reads the answers from standard input, where the expressions "
       "are read too: give the expressions as a FILE or with -e\n" +
           kTry,
       2},
      {"Answers",
       {"-l", "--infix", "--answers=" + kAnswers, kWorksheet},
       "",
       kWorksheet + ":1: right\n" + kWorksheet +
           ":2: wrong, score 0.6: node 2 in preorder: expected '*', the answer has 'a'; node 3 "
           "in preorder: expected 'a', the answer has '*'; the key groups a*b first, the answer "
           "b*c\n" +
           kWorksheet + ":4: trouble: the expression cannot be read\n" + kWorksheet +
           ":5: right\n2 of 4 right\n",
       kWorksheet + ":4:4: error: '*' needs two operands and has one\nab+*\n   ^\n",
       2},
      // A class: answers files as people write them, matched in order, each
      // with its summary, and the class's total.
      {"AClassOfThree",
       {"--pre",
        "--answers=" + windowsAnswers,
        "--answers=" + wrongAnswers,
        "--answers=" + shortAnswers,
        commentedSheet},
       "",
       "'" + windowsAnswers + "': " + commentedSheet + ":2: right\n'" + windowsAnswers + "': " +
           commentedSheet + ":5: right\n'" + windowsAnswers + "': 2 of 2 right\n'" + wrongAnswers +
           "': " + commentedSheet + ":2: right\n'" + wrongAnswers + "': " + commentedSheet +
           ":5: wrong, score 0.6666: node 2: expected 'a', the answer has 'b'\n'" + wrongAnswers +
           "': 1 of 2 right\n'" + shortAnswers + "': " + commentedSheet + ":2: right\n'" +
           shortAnswers + "': " + commentedSheet + ":5: skipped: no answer\n'" + shortAnswers +
           "': 1 of 2 right, 1 skipped\nall 3 answers files: 4 of 6 right, 1 skipped\n",
       "",
       1},
      {"AnswersBeyondAsked",
       {"--pre", "--answers=" + windowsAnswers, "-e", "ab+c*"},
       "",
       "right\n",
       "tree-walk: the command line has 1 expression and '" + windowsAnswers + "' 2 answers\n",
       2},
      {"AnswersToExprs",
       {"--post", "--reveal", "--answers=-", "-e", "ab+", "-e", "ab*"},
       "# two answers\nab+\nba*\n",
       "-e 1: right\n-e 2: wrong, score 0.3333: node 1: expected 'a', the answer has 'b'; node 2: "
       "expected 'b', the answer has 'a'\n-e 2: the key is a b *\n1 of 2 right\n",
       "",
       1},
      {"LabelsAsPeopleWrite",
       {"--pre", "--post", "--answers=-", "-e", "ab+c*"},
       "Preorder: * + a b c   # sure\npost-order = a b + c *\n",
       "pre: right\npost: right\n2 of 2 right\n",
       "",
       0},
      // An endless answers file is cut, in bounded memory, and is trouble
      // for itself alone: the next file is graded all the same.
      {"AnswersEndless",
       {"--pre", "--answers=/dev/zero", "--answers=" + windowsAnswers, commentedSheet},
       "",
       "/dev/zero: " + commentedSheet + ":2: skipped: no answer\n/dev/zero: " + commentedSheet +
           ":5: skipped: no answer\n/dev/zero: 0 of 2 right, 2 skipped\n'" + windowsAnswers +
           "': " + commentedSheet + ":2: right\n'" + windowsAnswers + "': " + commentedSheet +
           ":5: right\n'" + windowsAnswers +
           "': 2 of 2 right\nall 2 answers files: 2 of 4 right, 2 skipped\n",
       "tree-walk: /dev/zero: stopped at line 1, past 16 MiB: the lines after it answer nothing\n",
       2},
      {"RevealNotGiven",
       {"--post", "--reveal", "--answers=-", "-e", "ab+", "-e", "ab*"},
       "a b +\n",
       "-e 1: right\n-e 2: skipped: no answer\n-e 2: the key is a b *\n1 of 2 right, 1 "
       "skipped\n",
       "",
       1},
      {"TypesetInAnswers",
       {"--pre", "--answers=-", "-e", "ab-c*"},
       "\xC3\x97 \xE2\x88\x92 a b c\n",
       "right\n",
       "tree-walk: standard input:1:1: note: typeset minus, times and division signs (as text "
       "copied from a PDF has them) are read as -, * and /\n",
       0},
      {"HeadingPassedOver",
       {"--pre", "--answers=-", "-e", "ab+", "-e", "ab*"},
       "Name: Ana\nanswers, + a b\n+ a b\n* a b\n",
       "-e 1: right\n-e 2: right\n2 of 2 right\n",
       "tree-walk: standard input:2:1: note: passed over as a heading: it has words that no "
       "expression of the sheet has\n",
       0},
      {"AlignedByMistakes",
       {"--pre", "--answers=-", "-e", "ab+", "-e", "ab*", "-e", "a~"},
       "* a b\n",
       "-e 1: skipped: no answer\n-e 2: right\n-e 3: skipped: no answer\n1 of 3 right, 2 "
       "skipped\n",
       "tree-walk: standard input:1:1: note: the answers are not numbered, and fewer than the "
       "sheet asks for: they are taken, by their fewest mistakes, for exercise 2\n",
       1},
      {"TwoViewsLabelled",
       {"--pre", "--infix", "--answers=" + labelledAnswers, "-e", "ab+c*"},
       "",
       "pre: right\ninfix: wrong, score 0.8: node 1 in preorder: expected '*', the answer skips "
       "it; after node 3 in preorder: expected nothing, the answer has '*'; the key groups a+b "
       "first, the answer b*c\n1 of 2 right\n",
       "",
       1},
      // A file that cannot be read is graded all the same: every answer
      // skipped, out of the sheet.
      {"AnswersFromADir",
       {"--pre", "--answers=" + testing::TempDir(), commentedSheet},
       "",
       commentedSheet + ":2: skipped: no answer\n" + commentedSheet +
           ":5: skipped: no answer\n0 of 2 right, 2 skipped\n",
       "tree-walk: " + testing::TempDir() + ": Is a directory\n",
       2},
      // A worksheet that is a directory is named, as where it cannot be
      // opened: trouble where it is graded, a failure elsewhere.
      {"SheetADir",
       {"--pre", "--answers=" + kAnswers, "--report=json", testing::TempDir()},
       "",
       "",
       "tree-walk: " + testing::TempDir() + ": Is a directory\n",
       2},
      {"LinesOfADir",
       {"--lines", testing::TempDir()},
       "",
       "",
       "tree-walk: " + testing::TempDir() + ": Is a directory\n",
       1},
      {"KeyOfADir",
       {"--key", "--pre", testing::TempDir()},
       "",
       "",
       "tree-walk: " + testing::TempDir() + ": Is a directory\n",
       1},
      {"AnswersMissing",
       {"--pre", "--answers=/nonexistent/ann", "-e", "ab+"},
       "",
       "skipped: no answer\n",
       "tree-walk: /nonexistent/ann: No such file or directory\n",
       2},
      {"KeyOfASheet",
       {"--key", "--pre", "--infix", commentedSheet},
       "",
       "# " + commentedSheet + ":2: ab+c*\n1. pre: * + a b c\n1. infix: (a+b)*c\n# " +
           commentedSheet + ":5: a 12 +\n2. pre: + a 12\n2. infix: a+12\n",
       "",
       0},
      // An expression that cannot be read keeps its place in the key, so
      // that the later lines answer their own.
      {"KeyOfABadExpr",
       {"--key", "--pre", "-e", "ab+", "-e", "ab+*", "-e", "abc*+"},
       "",
       "# -e 1: ab+\n1. pre: + a b\n# -e 2: ab+*: cannot be read\n2. pre: ?\n# -e 3: abc*+\n3. "
       "pre: + a * b c\n",
       "tree-walk: -e 2:1:4: '*' needs two operands and has one\nab+*\n   ^\n",
       1},
      {"SheetNumbered", {"--sheet", commentedSheet}, "", "1. ab+c*\n2. a 12 +\n", "", 0},
      {"SheetOfABadExpr",
       {"--sheet", "--from=infix", "-e", "(a+b", "-e", "a-(b-c)"},
       "",
       "2. a-(b-c)\n",
       "tree-walk: -e 1:1:1: '(' is never closed\n(a+b\n^\n",
       1},
      {"SheetWithAView",
       {"--sheet", "--pre", "-e", "ab+"},
       "",
       "",
       "tree-walk: --sheet writes the expressions alone: it takes no view, key or answers\n" + kTry,
       2},
      {"TemplateOfABadExpr",
       {"--template", "--pre", "--post", "-e", "ab+*", "-e", "abc*+"},
       "",
       "# -e 1: ab+*: cannot be read\n1. pre:\n1. post:\n# -e 2: abc*+\n2. pre:\n2. post:\n",
       "tree-walk: -e 1:1:4: '*' needs two operands and has one\nab+*\n   ^\n",
       1},
      {"TemplateAndKey",
       {"--template", "--key", "--pre", "-e", "ab+"},
       "",
       "",
       "tree-walk: --key writes the answers, --template lines to fill in: give one\n" + kTry,
       2},
      {"TemplateGraded",
       {"--template", "--pre", "--answers=-", "-e", "ab+"},
       "",
       "",
       "tree-walk: --template writes lines to fill in: it grades none\n" + kTry,
       2},
      {"KeyOfADrawing",
       {"--key", "--draw", "-e", "ab+"},
       "",
       "",
       "tree-walk: --key takes the views " + kGradedViews + ", not --draw\n" + kTry,
       2},
      {"RandomWithAFile",
       {"--random=3", commentedSheet},
       "",
       "",
       "tree-walk: --random writes expressions: it reads and grades none\n" + kTry,
       2},
      // A set of operators read: another operator is an error at its
      // token, which names the set; the unary minus goes with '-'.
      {"Figure",
       {"--figure=height", "--figure=height", "-e", "ab+c*", "-e", "a"},
       "",
       "3 levels, 2 edges\n1 level, 0 edges\n",
       "",
       0},
      {"CheckFigure",
       {"--figure=height", "--check=2", "-e", "ab+c*", "-e", "abc**d*"},
       "",
       "-e 1: right, in edges\n-e 2: wrong, score 0: the tree's height is not 2\n1 of 2 right\n",
       "",
       1},
      {"CheckFigureRevealed",
       {"--figure=operands", "--check=4", "--reveal", "-e", "ab+c*"},
       "",
       "wrong, score 0: the tree's number of operands is not 4\nthe key is 3\n",
       "",
       1},
      {"CheckFigureNoAnswer",
       {"--figure=balanced", "--check=maybe", "-e", "ab+c*"},
       "",
       "",
       "tree-walk: the answer 'maybe' is no answer to 'balanced': it is yes or no\n",
       2},
      {"NoSuchFigure",
       {"--figure=size", "-e", "ab+c*"},
       "",
       "",
       "tree-walk: no figure 'size': they are nodes, operators, operands, height, width, "
       "perfect, complete or balanced\n" +
           kTry,
       2},
      {"SplitWordNoted",
       {"--infix", "-e", "12 3 + +"},
       "",
       "1+(2+3)\n",
       "tree-walk: -e:1:1: note: '12' is read as 2 operands, '1' and '2': as one, the expression "
       "has no single tree\n",
       0},
      {"CheckPrefix",
       {"--prefix", "--check=*+abc", "-e", "ab+c*", "-e", "abc*+"},
       "",
       "-e 1: right\n-e 2: wrong, score 0.8: before node 1: expected nothing, the answer has "
       "'*'; node 3: expected '*', the answer skips it\n1 of 2 right\n",
       "",
       1},
      {"CheckValue",
       {"--value", "--check=7/2", "-e", "7 2 /", "-e", "a 2 *", "--let", "a=1.75", "-e", "1 2 /"},
       "",
       "-e 1: right\n-e 2: right\n-e 3: wrong, score 0: the answer's value, 7/2 = 3.5, is not "
       "the expression's\n2 of 3 right\n",
       "",
       1},
      {"CheckValueRevealed",
       {"--value", "--check=3", "--reveal", "-e", "7 2 /"},
       "",
       "wrong, score 0: the answer's value, 3, is not the expression's\nthe key is 7/2 = 3.5\n",
       "",
       1},
      {"CheckValueNoNumber",
       {"--value", "--check=x", "-e", "7 2 /"},
       "",
       "",
       "tree-walk: the answer 'x' is no value: a value is an integer, a decimal or a fraction, "
       "such as 12, -2.5 or -3/8\n",
       2},
      {"CheckValueOfNone",
       {"--value", "--check=1", "-e", "1 0 /"},
       "",
       "",
       "tree-walk: -e:1:5: division by zero: the divisor '0' is 0\n1 0 /\n    ^\n",
       2},
      {"ConvertTrace",
       {"--from=infix", "--trace=convert,post", "-e", "a*b"},
       "",
       "the conversion to postfix:\n"
       "symbol   what was done                   operator stack    postfix so far\n"
       "'a'      wrote 'a'                                         a\n"
       "'*'      pushed '*'                      *                 a\n"
       "'b'      wrote 'b'                       *                 ab\n"
       "end      popped '*'                                        ab*\n"
       "\nthe postorder walk:\n"
       "step     what it did                           stack, bottom to top\n"
       "descend  pushed '*' z 'b'                      '*'  z  'b'\n"
       "leaf     wrote 'a'; popped 'b'                 '*'  z\n"
       "leaf     wrote 'b'; popped z                   '*'\n"
       "marker   popped '*'; wrote '*'\n",
       "",
       0},
      {"ConvertNeedsInfix",
       {"--trace=convert", "-e", "ab*"},
       "",
       "",
       "tree-walk: --trace=convert tabulates the conversion of infix: it takes --from=infix\n" +
           kTry,
       2},
      {"ConvertOrBuild",
       {"--from=infix", "--trace=build,convert", "-e", "a*b"},
       "",
       "",
       "tree-walk: --trace=build and --trace=convert each trace the reading: give one\n" + kTry,
       2},
      {"SetRead",
       {"--operators=-+", "--from=infix", "--post", "-e", "-a+b-c"},
       "",
       " a  ~  b  +  c  - \n",
       "",
       0},
      {"SetRefuses",
       {"--operators=+-*/", "-e", "ab+c%"},
       "",
       "",
       "tree-walk: -e:1:5: '%' is not one of the operators read: + * - /\nab+c%\n    ^\n",
       1},
      {"SetRefusesUnary",
       {"--operators=*", "--post", "-e", "a~b*"},
       "",
       "",
       "tree-walk: -e:1:2: the unary minus '~' is not one of the operators read: *\na~b*\n ^\n",
       1},
      {"SetTraced",
       {"--operators=+-", "--trace=build", "-e", "ab+"},
       "",
       "",
       "tree-walk: --trace=build reads all operators (the default) or +*, not --operators=+-\n" +
           kTry,
       2},
      {"RandomNoSuchSet",
       {"--random=1", "--operators=+x"},
       "",
       "",
       "tree-walk: no operators '+x' for --operators: they are all (+ - * / % ^) or +* (the "
       "program's), or any set of them, such as +-*/\n" +
           kTry,
       2},
      {"OperandsToRead",
       {"--operands=digits", "-e", "ab+"},
       "",
       "",
       "tree-walk: --operands is for --random\n" + kTry,
       2},
      {"NoSuchOperands",
       {"--random=1", "--operands=roman"},
       "",
       "",
       "tree-walk: no operands 'roman' for --operands: they are letters or digits\n" + kTry,
       2},
      {"RandomTowerOfPowers",
       {"--random=1", "--operators=^", "--operands=digits", "--size=300"},
       "",
       "",
       "tree-walk: no tree of 300 operators from ^ over the digits 1 to 9 that was drawn had a "
       "value: a smaller --size, or other operators, draw some\n",
       2},
      {"RandomTooBig",
       {"--random=3", "--size=2000000"},
       "",
       "",
       "tree-walk: --size takes a number of operators, up to 1048576, not '2000000'\n" + kTry,
       2},
      {"ReportNoAnswers",
       {"--report=json", "-e", "ab+"},
       "",
       "",
       "tree-walk: --report gives the grades of --answers\n" + kTry,
       2},
      {"ReportInXml",
       {"--report=xml", "-e", "ab+"},
       "",
       "",
       "tree-walk: no report format 'xml': they are json, csv, csv-files and csv-exercises\n" +
           kTry,
       2},
      {"AViewTwice",
       {"--pre", "--pre", "--answers=" + windowsAnswers, commentedSheet},
       "",
       "",
       "tree-walk: --pre is given twice\n" + kTry,
       2},
      // The command line.
      {"Version", {"--version"}, "", "tree-walk 2.0.0\n", "", 0},
      {"VersionToFullDevice", {"--version"}, "", "", kWriteError, 1, {}, {}, kFullDevice},
      {"UnknownOption",
       {"--bogus"},
       "",
       "",
       "tree-walk: unrecognized option '--bogus'\n" + kTry,
       2},
      // An unknown option names those it may have meant.
      {"MeantAnOption",
       {"--inorder"},
       "",
       "",
       "tree-walk: unrecognized option '--inorder'\ntree-walk: note: did you mean '--in'?\n" + kTry,
       2},
      {"MeantOneOfTwo",
       {"--levle"},
       "",
       "",
       "tree-walk: unrecognized option '--levle'\ntree-walk: note: did you mean '--level' or "
       "'--levels'?\n" +
           kTry,
       2},
      {"AmbiguousOption",
       {"--p"},
       "",
       "",
       "tree-walk: option '--p' is ambiguous; possibilities: '--post' '--pre' '--postfix' "
       "'--prefix'\n" +
           kTry,
       2},
      {"ExtraOperand", {"a", "b"}, "", "", "tree-walk: extra operand 'b'\n" + kTry, 2},
      {"UnknownNotation",
       {"--from=reverse"},
       "",
       "",
       "tree-walk: no notation 'reverse' for --from: it is postfix, infix or prefix\n" + kTry,
       2},
      {"ExpressionAndFile",
       {"-e", "ab+", kWorkedFile},
       "",
       "",
       "tree-walk: an expression with -e and a FILE cannot be read together\n" + kTry,
       2},
  };
}

// The one way in for tests that want predictable messages. It takes options by value, so what it
// adds to the environment is gone afterwards and a caller can use the same options again, as
// ListsEveryOption does.
support::ChildResult run(const std::string& input, support::ChildOptions options) {
  // The messages in English and the terminal's width known, unless the case
  // sets them.
  for (const std::string setting : {"LC_ALL=C", "COLUMNS=80"}) {
    // The part before the equals sign, LC_ALL or COLUMNS, since a case may set the variable to
    // another value and still has to be recognised.
    const std::string name = setting.substr(0, setting.find('='));
    bool set = false;
    for (const std::string& e : options.environment) {
      // For an entry without an equals sign find() gives npos and substr() takes the whole entry.
      // A bare COLUMNS thus matches by name too and keeps the default out.
      set = set || e.substr(0, e.find('=')) == name;
    }
    if (!set) {
      // Added for this variable alone: a case that sets COLUMNS=40 still gets LC_ALL=C.
      options.environment.push_back(setting);
    }
  }
  // Added whatever the case sets. A leak report would go to standard error and change the status,
  // and both are compared exactly.
  options.environment.push_back(support::withoutLeakCheck());
  return support::runChild(TREE_WALK, input, options);
}

// An empty fixture, there to carry the parameter. All that a row needs is in its WalkCase, so
// nothing is set up or shared between rows.
class TreeWalk : public testing::TestWithParam<WalkCase> {};

// With the usual stack, and with the least that tree-walk runs with: the
// other program's and what its diagnosis needs more (tests/CMakeLists.txt
// says why it is what it is).
std::vector<rlim_t> stacks() {
  // The build gives 0 where no least stack is to be tried, and the rows then run once instead of
  // twice.
  if (TREE_TRAVERSAL_LEAST_STACK == 0) {
    return {rlim_t{8} << 20};
  }
  // The first limit is 8 MiB, 8388608 bytes. The macro counts in KiB, so it is shifted by 10: a
  // value of 64 would give 65536 bytes. The casts come first, so that the shifts are done in
  // rlim_t.
  return {rlim_t{8} << 20, rlim_t{TREE_TRAVERSAL_LEAST_STACK} << 10};
}

// Its views, or one error with its status, on either stack.
TEST_P(TreeWalk, Runs) {
  // A reference, as GoogleTest keeps the parameter for the length of the test and some rows hold
  // strings of millions of bytes.
  const WalkCase& c = GetParam();
  for (const rlim_t stack : stacks()) {
    // Adds the stack in use to any failure below, since the same row runs under each limit.
    // Shifting back by 10 shows 8388608 bytes as 8192 KiB.
    SCOPED_TRACE(testing::Message() << (stack >> 10) << " KiB of stack");
    // Made afresh for each stack, so that the second run starts from the row alone.
    support::ChildOptions options;
    options.args = c.args;
    options.environment = c.environment;
    options.in = c.stdinIs;
    options.out = c.stdoutIs;
    options.stack = stack;
    const support::ChildResult r = run(c.input, options);
    // The exit status means something only for a process that exited. A stack overflow ends the
    // child by a signal, so this is the line that reports it, and it leaves the test at once
    // without trying the next stack.
    ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status);
    // From here on the checks are EXPECT, so that one run shows a wrong status, output and message
    // together.
    EXPECT_EQ(WEXITSTATUS(r.status), c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// With the empty prefix a row is called TreeWalk.Runs/Infix, which is what a test filter has to
// match. The generator returns the row's own name where GoogleTest would otherwise number the
// rows, and a number would shift whenever a row is added.
INSTANTIATE_TEST_SUITE_P(,
                         TreeWalk,
                         testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<WalkCase>& p) { return p.param.name; });

// Reads through the stream's buffer, so that blanks and newlines are kept. A file that does not
// exist gives an empty string, which then differs from the feedback that a test expects.
std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each student's grades in a file of their own, in a directory made where
// it is not; a file in the way is refused, said and left as it is.
TEST(Feedback, InItsDirectory) {
  // The process id gives each run a directory of its own. That matters here, since the test
  // depends on which files are already there.
  const std::string root = testing::TempDir() + "tree-walk-feedback-" + std::to_string(getpid());
  // mkdir fails where the name exists, so success also shows that no feedback is left over from
  // another run.
  ASSERT_EQ(mkdir(root.c_str(), 0777), 0);
  // A second directory, to hold an answers file that is also called ann.txt. Feedback files are
  // named after the answers file without its directory, so the two would collide.
  ASSERT_EQ(mkdir((root + "/b").c_str(), 0777), 0);
  const std::string sheet = fileHolding("tree-walk-feedback-sheet.txt", "ab+c*\nabc*+\n");
  const std::string ann = root + "/ann.txt";
  const std::string bob = root + "/bob.txt";
  const std::string otherAnn = root + "/b/ann.txt";
  // Ann has the first answer right. The second is + b a where the key is + a * b c.
  std::ofstream(ann) << "* + a b c\n+ b a\n";
  // The number makes this the answer to the second exercise, so the first is skipped and not
  // wrong.
  std::ofstream(bob) << "2. + a * b c\n";
  std::ofstream(otherAnn) << "?\n";
  // Not created here: tree-walk has to make it in the first round below.
  const std::string dir = root + "/feedback";
  // Grades the sheet against the given answers files in the order given, which is also the order
  // in which feedback is written and refused. It captures sheet and dir by reference, and both
  // live to the end of the test.
  const auto grade = [&sheet, &dir](const std::vector<std::string>& answers) {
    support::ChildOptions options;
    options.args = {"--pre", "--reveal", "--feedback=" + dir};
    for (const std::string& a : answers) {
      options.args.push_back("--answers=" + a);
    }
    options.args.push_back(sheet);
    return run("", options);
  };
  // The score of the second answer follows from its mistakes: a and * are skipped and c is
  // answered with a, so 3 of the 5 nodes are wrong and 1 - 3/5 is 0.4. With 1 for the first answer
  // that makes 1.4 of 2. The key is shown for the wrong answer and not for the right one.
  const std::string annFeedback =
      "# tree-walk feedback on " + ann + "\n" + sheet + ":1: right\n" + sheet +
      ":2: wrong, score 0.4: node 2: expected 'a', the answer skips it; node 3: expected '*', the "
      "answer skips it; node 5: expected 'c', the answer has 'a'\n" +
      sheet + ":2: the key is + a * b c\n1 of 2 right; score 1.4 of 2\n";
  // A skipped exercise scores nothing, and --reveal shows its key as it does for a wrong answer.
  // The file is named in full in the first line, which tells it from another of the same name.
  const std::string bobFeedback =
      "# tree-walk feedback on " + bob + "\n" + sheet + ":1: skipped: no answer\n" + sheet +
      ":1: the key is * + a b c\n" + sheet + ":2: right\n1 of 2 right, 1 skipped; score 1 of 2\n";
  // The first round finds no directory, the second finds the files of the first. The contents must
  // come out the same, so feedback is replaced and neither refused nor appended to.
  for (int round = 1; round <= 2; ++round) {  // made, then written again
    SCOPED_TRACE(round);
    const support::ChildResult r = grade({ann, bob});
    // Status 1 because there are wrong and skipped answers. That feedback was written does not
    // change it.
    EXPECT_EQ(WEXITSTATUS(r.status), 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(contentsOf(dir + "/ann.txt"), annFeedback);
    EXPECT_EQ(contentsOf(dir + "/bob.txt"), bobFeedback);
  }
  // Not its own: a file of the student's, a link, the feedback on another
  // file of the same name. The others are written all the same.
  std::ofstream(dir + "/bob.txt") << "my notes\n";
  // The link points at the worksheet. Writing feedback through it would overwrite the sheet, which
  // is why the sheet's contents are compared again at the end.
  ASSERT_EQ(symlink(sheet.c_str(), (dir + "/link.txt").c_str()), 0);
  // An answers file called link.txt, so that its feedback would go to the name that the symbolic
  // link now has.
  const std::string link = root + "/link.txt";
  std::ofstream(link) << "* + a b c\n";
  // Takes away Ann's feedback, so that this one run first writes it anew and then meets it again
  // when it comes to the other ann.txt.
  std::remove((dir + "/ann.txt").c_str());
  const support::ChildResult r = grade({ann, bob, otherAnn, link});
  // A refused feedback file is trouble, status 2, and outweighs the wrong answers that gave 1
  // above.
  EXPECT_EQ(WEXITSTATUS(r.status), 2);
  // The refusals come in the order of the answers files. Ann's own feedback was written without a
  // word, so the message about ann.txt belongs to the third file, b/ann.txt. Nothing is said of
  // that file's contents, a lone question mark.
  EXPECT_EQ(r.err,
            "tree-walk: " + dir +
                "/bob.txt: no feedback written: it is there already, and is no feedback of "
                "tree-walk's\ntree-walk: " +
                dir +
                "/ann.txt: no feedback written: it holds the feedback on another answers file of "
                "the same name\ntree-walk: " +
                dir + "/link.txt: no feedback written: it is a symbolic link\n");
  // The student's notes are still there, so the refusal came before the file was opened for
  // writing.
  EXPECT_EQ(contentsOf(dir + "/bob.txt"), "my notes\n");
  // Written again for the first ann.txt, and not replaced by the feedback on the second.
  EXPECT_EQ(contentsOf(dir + "/ann.txt"), annFeedback);
  EXPECT_EQ(contentsOf(sheet), "ab+c*\nabc*+\n");
  // A directory that cannot be made is said so, once a file.
  std::ofstream(root + "/in-the-way") << "";
  // The directory asked for is a plain file, so it can neither be made nor used as one, and the
  // system's reason is Not a directory. With a single answers file there is exactly one message.
  support::ChildOptions options;
  options.args = {"--pre", "--feedback=" + root + "/in-the-way", "--answers=" + ann, sheet};
  const support::ChildResult blocked = run("", options);
  EXPECT_EQ(WEXITSTATUS(blocked.status), 2);
  EXPECT_EQ(blocked.err,
            "tree-walk: " + root + "/in-the-way: no feedback written: Not a directory\n");
}

// Running out is an error with its status and no output.
TEST(TreeWalkMemory, RunsOut) {
  // AddressSanitizer, for one, maps far more address space for its bookkeeping than 64 MiB, so
  // under the limit the child would fail before it read anything.
  if (TREE_TRAVERSAL_SANITIZED) {
    GTEST_SKIP() << "a sanitized program reserves more address space than the limit leaves";
  }
  support::ChildOptions options;
  options.args = {"--infix"};
  // 64 MiB is 67108864 bytes. Two million operators come with 2000001 operands, which leaves under
  // 17 bytes for each of the 4000001 nodes, too few for two pointers and a value on a 64-bit
  // machine.
  options.addressSpace = rlim_t{64} << 20;  // two million operators need more
  const support::ChildResult r = run(shapes::leftChain(2000000), options);
  // An exception that nobody catches would end the child by SIGABRT and be reported here. Running
  // out has to be an ordinary exit.
  ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status);
  EXPECT_EQ(WEXITSTATUS(r.status), 1);
  // The tree is never complete, so no part of a view may have been written.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tree-walk: out of memory\n");
}

// For tests that start the child with converse() or runChild() directly and so go past the
// defaults of run(). It gives the same locale, width and leak setting, which their exact messages
// depend on.
support::ChildOptions withArgs(std::vector<std::string> args) {
  support::ChildOptions options;
  options.args = std::move(args);
  options.environment = {"LC_ALL=C", "COLUMNS=80", support::withoutLeakCheck()};
  return options;
}

// Goes to standard error, so that standard output holds the views alone. It must be there by the
// time the first line is answered, and must not be repeated for later lines.
const std::string kTerminalNotice =
    "tree-walk: reading an expression a line from the terminal; Ctrl-D ends\n";

// At a terminal, each line is shown as soon as it is typed, a bad one is
// reported at once, and Ctrl-D ends the input.
TEST(Terminal, ShowsEachLineAsTyped) {
  // The pieces are typed one after another, and true asks for a terminal where the tests below use
  // a pipe. outAfter and errAfter hold, for each piece, all that had been written up to then, so
  // each entry contains the ones before it.
  const support::Conversation c =
      support::converse(TREE_WALK, {"ab+c*\n", "ab+*\n", "ab*\n"}, true, withArgs({"--infix"}));
  // Guards the indexing below: a conversation that broke off would have fewer entries.
  ASSERT_EQ(c.outAfter.size(), 3U);
  EXPECT_EQ(c.outAfter[0], "(a+b)*c\n");
  EXPECT_EQ(c.errAfter[0], kTerminalNotice);
  // The place is 2:4, as lines are counted over the whole session and not afresh for each
  // expression.
  EXPECT_EQ(c.errAfter[1],
            kTerminalNotice +
                "tree-walk: standard input:2:4: '*' needs two operands and has one\nab+*\n   ^\n");
  // The bad second line adds nothing to standard output and does not end the session: the third
  // expression is shown after the first.
  EXPECT_EQ(c.outAfter[2], "(a+b)*c\na*b\n");
  ASSERT_TRUE(WIFEXITED(c.result.status));
  // One bad line makes the status 1 even though the last line was good.
  EXPECT_EQ(WEXITSTATUS(c.result.status), 1);
  // Nothing more is written once the input ends, so every view was out as soon as its line was.
  EXPECT_EQ(c.result.out, c.outAfter[2]);
}

// A pipe fed in two writes some time apart: the whole input is one
// expression, shown once it has ended; with --lines, each line as it ends.
TEST(Piped, WholeWaitsForItsEnd) {
  // The expression is split between two writes, with a pause that gives the child time to act on
  // the first. ab+ is a complete expression by itself, so a child that answered too early would
  // show it.
  const support::Conversation c =
      support::converse(TREE_WALK, {"ab+", "c*\n"}, false, withArgs({}), 500);
  // Empty after both pieces. The newline in the second does not end the expression, and the view
  // comes with the end of the input.
  EXPECT_EQ(c.outAfter, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(c.result.out, framed("ab+c*"));
  EXPECT_EQ(c.result.err, "");
}

// The second expression is cut in the middle: a arrives alone and b* with the newline later. Half
// a line must be kept and not answered, so the second entry of outAfter equals the first, and the
// third has both views.
TEST(Piped, LinesShowAsTheyEnd) {
  const support::Conversation c =
      support::converse(TREE_WALK, {"ab+\n", "a", "b*\n"}, false, withArgs({"--lines"}), 500);
  EXPECT_EQ(
      c.outAfter,
      (std::vector<std::string>{framed("ab+"), framed("ab+"), framed("ab+") + framed("ab*")}));
  EXPECT_EQ(c.result.err, "");
}

// An error is reported as soon as it is known: tree-walk does not wait for
// the rest of the input to show the faulty line.
TEST(Piped, ErrorIsReportedAtOnce) {
  // The line is wrong from its first byte. errAfter is taken after the write, so finding the full
  // message and excerpt there shows that they did not wait for the final result.
  const support::Conversation c = support::converse(TREE_WALK, {"+\n"}, false, withArgs({}));
  ASSERT_EQ(c.errAfter.size(), 1U);
  EXPECT_EQ(c.errAfter[0],
            "tree-walk: standard input:1:1: '+' needs two operands and has none\n+\n^\n");
  ASSERT_TRUE(WIFEXITED(c.result.status));
  EXPECT_EQ(WEXITSTATUS(c.result.status), 1);
}

// A picture wider than the terminal that it goes to gets a note, once; the
// picture itself is as it is.
// The note depends on the picture drawn: a chain of 20 operators is 81
// columns wide, and its first two levels 9.
TEST(Terminal, NotesAWidePicture) {
  // One drawing at one width of terminal. The same chain is drawn each time, so args alone decide
  // the width of the picture.
  struct Case {
    std::vector<std::string> args;
    unsigned short columns;
    int wide;  // the width that the note names, 0 for none
  };
  // The pairs sit on either side of the limit. A chain of n operators is 4n+1 columns wide, 81 for
  // 20 and 9 for the two levels of --depth=2. A picture exactly as wide as the terminal gets no
  // note, and one column less brings it.
  for (const Case& c : {Case{{"--draw"}, 80, 81},
                        Case{{"--draw"}, 81, 0},
                        Case{{"--draw", "--depth=2"}, 80, 0},
                        Case{{"--draw", "--depth=2"}, 9, 0},
                        Case{{"--draw", "--depth=2"}, 8, 9}}) {
    support::ChildOptions options = withArgs(c.args);
    // The picture itself must go to a terminal here: its width is what the note is about, and a
    // pipe has none.
    options.out = Stream{Stream::kTerminal, ""};
    options.columns = c.columns;
    // Replaces the environment of withArgs to leave out COLUMNS=80, so that the width of the
    // terminal decides. For the same reason the child is started with runChild, as run() would put
    // the setting back.
    options.environment = {"LC_ALL=C", support::withoutLeakCheck()};
    const support::ChildResult r = support::runChild(TREE_WALK, shapes::leftChain(20), options);
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    // Status 0 goes with the note, as it is advice and no error. For the first case it names 81
    // and 80, for the last 9 and 8.
    const std::string said =
        c.wide == 0 ? ""
                    : "tree-walk: note: the picture is " + std::to_string(c.wide) +
                          " columns wide, and the terminal " + std::to_string(c.columns) +
                          ": --depth=N draws its first N levels, --outline the whole tree "
                          "narrower\n";
    EXPECT_EQ(r.err, said) << c.columns << " columns, " << c.args.size() << " options";
    // The picture is drawn all the same.
    const Tree root(support::buildFrom(shapes::leftChain(20)));
    std::ostringstream picture;
    // A single argument means --draw alone and the whole tree, which the library takes as depth 0.
    // The other cases all have --depth=2.
    drawTree(root.get(), picture, c.args.size() == 1 ? 0 : 2);
    EXPECT_EQ(r.out, picture.str());
  }
}

// As the other program, but with its own message and status 1.
TEST(WalkFileLimit, Reported) {
  // The first limit is reached within a very short output, the second after many bytes have
  // already gone out, so the failure is met both at the start and well into the writing.
  for (const rlim_t limit : {rlim_t{7}, rlim_t{100000}}) {
    const std::string input = limit < 100 ? "ab+c*\n" : shapes::balanced((1 << 17) - 1);
    const std::string path = testing::TempDir() + "tree-walk-limit";
    // Creates the file, or empties what an earlier round left, so that its length afterwards is
    // due to this run.
    std::ofstream(path, std::ios::trunc).close();
    support::ChildOptions options;
    options.out = Stream{Stream::kFile, path};
    // Past this limit the kernel sends SIGXFSZ, which ends a process that does not ignore or
    // handle it, and otherwise the write fails with EFBIG. The child has to take the second way to
    // be able to report File too large.
    options.fileSize = limit;
    const support::ChildResult r = support::runChild(TREE_WALK, input, options);
    EXPECT_EQ(r.err, "tree-walk: write error: File too large\n");
    // Checks for a normal exit and the status in one go, since a child ended by the signal has no
    // exit status to compare.
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 1) << r.status;
    // The bytes up to the limit must have arrived, and in order. The output that did fit is not
    // lost because of the write that failed.
    EXPECT_EQ(support::fileText(path), framed(input).substr(0, limit));
    std::remove(path.c_str());
  }
}

TEST(TreeWalkHelp, ListsEveryOption) {
  support::ChildOptions options;
  options.args = {"--help"};
  // The reference text, with whatever stack the test itself has. The loop then asks for the same
  // text under each limit of stacks(), so a help text cut short on a small stack shows as a
  // difference.
  const support::ChildResult r = run("", options);
  for (const rlim_t stack : stacks()) {
    options.stack = stack;
    EXPECT_EQ(run("", options).out, r.out) << "on " << (stack >> 10) << " KiB of stack";
  }
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  EXPECT_EQ(r.err, "");
  // Searching backwards from position 0 can match at the very start alone, so this is a test of
  // the prefix. The whole text is printed if it fails.
  EXPECT_EQ(r.out.rfind("Usage: tree-walk [OPTION]... [FILE]\n", 0), 0U) << r.out;
  // Every option of the table, as "--name" and then a blank, "=" or "[".
  const std::vector<std::string> names = longOptionNames();
  // The loop below would pass without checking anything if the table came back empty, so a least
  // number of names is asked for first.
  EXPECT_GE(names.size(), 30U) << "the table's views and the rest";
  for (const std::string& name : names) {
    // The character after the name matters, since some names begin others: --pre must not count as
    // listed because --prefix is. With pre the expression takes "--pre " or "--pre=" but not
    // "--pref". The blank or comma before it allows for a short option in front.
    const std::regex listed("[ ,]--" + name + "[ =\\[]");
    EXPECT_TRUE(std::regex_search(r.out, listed)) << "--help leaves out --" << name;
  }
}

}  // namespace

namespace {

// The lines of a text, the last one also where no newline ends it.
std::vector<std::string> linesIn(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // end is set in the condition, and start then moves past the newline. An empty line gives an
  // empty string: a, two newlines and b become three entries, the middle one empty.
  for (std::size_t end = 0; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  // What is left after the last newline. Text that ends in a newline leaves nothing, so it gets no
  // empty entry at the end.
  if (start < text.size()) {
    lines.push_back(text.substr(start));
  }
  return lines;
}

}  // namespace

// With the program's operators, tree-walk lists what the program lists,
// and fails where it fails, whatever the bytes: random ones, drawn mostly
// from operands, the operators of both readings, the blanks of both and
// the bytes of the blanks and typeset operators of several bytes.
TEST(ProgramOperators, AsTheProgram) {
  // 29 bytes, drawn one at a time. The last ten belong to characters of several bytes, so they
  // mostly turn up alone or in the wrong order, and both programs have to treat such pieces alike.
  const std::string alphabet =
      std::string("ab+*-/^%~ \n\t\r()12.x") + "\xc2\xa0\xef\xbb\xbf\xe2\x88\x92\xc3\x97";
  // A fixed seed. The standard lays down the numbers of mt19937, and the code takes remainders
  // instead of a distribution, whose results may differ between libraries. The same 150 inputs
  // therefore come up on each run, and a failure can be repeated.
  std::mt19937 random(5);
  for (int n = 0; n < 150; ++n) {
    std::string input;
    // From 0 to 23 bytes, so the empty input is among those that can be drawn.
    const std::size_t length = random() % 24;
    for (std::size_t i = 0; i < length; ++i) {
      // About one byte in eight is any of the 256, a null byte included, and the rest come from
      // the alphabet. Purely random bytes would hardly ever form an expression with operators, and
      // the two programs would then be compared on errors alone.
      input += random() % 8 == 0 ? static_cast<char>(random() % 256)
                                 : alphabet[random() % alphabet.size()];
    }
    // Names the input in a failure in a form that can be read, as it may hold control characters
    // and broken sequences.
    SCOPED_TRACE(tree_traversal::shown(input));
    support::ChildOptions options;
    options.args = {"--operators=+*"};
    const support::ChildResult walk = run(input, options);
    support::ChildOptions plain;
    plain.environment = {support::withoutLeakCheck()};  // it leaves its tree at exit
    const support::ChildResult program = support::runChild(TREE_TRAVERSAL_PROGRAM, input, plain);
    // Holds for failing inputs too: where one program lists nothing, so must the other.
    EXPECT_EQ(walk.out, program.out);
    // The two word their errors differently, so only the fact of failing is compared: tree-walk's
    // by its status, the other program's by whether it wrote to standard error. A warning from
    // tree-walk leaves its status at 0 and does not count.
    EXPECT_EQ(WEXITSTATUS(walk.status) == 0, program.err.empty()) << program.err << walk.err;
  }
}

// A value's error keeps its place and excerpt past the first 64 KiB, read
// again from a pipe as from a file; a name too long to write out is not
// written out in the hint.
TEST(ValueErrors, PlacedPast64KiB) {
  std::string input;
  // 50000 operands of two bytes each put the next text after column 100000, well past the first 64
  // KiB.
  for (int i = 0; i < 50000; ++i) {
    input += "a ";
  }
  // The operator's column follows from the lengths: a blank at 100001, the 0 at 100002, a blank at
  // 100003 and the '/' at 100004, the place that the message has to name.
  input += " 0 / ";
  // The 50001 operands need 50000 operators. The '/' is one of them and these are the other 49999,
  // so the expression is complete and its value is the one thing wrong with it.
  for (int i = 0; i < 49999; ++i) {
    input += "+ ";
  }
  support::ChildOptions options;
  // Gives a its value, as otherwise the first operand would already be an error and the division
  // would never be reached.
  options.args = {"--value", "--let", "a=1"};
  const support::ChildResult r = run(input + "\n", options);
  // The first line alone, because the excerpt below it is a window whose exact ends are not the
  // concern here. The next check asks just that it shows the text around the '/'.
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "tree-walk: standard input:1:100004: division by zero: the divisor '0' is 0");
  EXPECT_NE(r.err.find("  0 / +"), std::string::npos) << r.err.substr(0, 300);

  support::ChildOptions named;
  named.args = {"--value"};
  // One operand with a name of 100000 bytes, which has no value. The error is at the first byte,
  // and the name would go into the message, the excerpt and the hint if nothing shortened it.
  const support::ChildResult n = run(std::string(100000, 'x') + " 1 +\n", named);
  EXPECT_EQ(n.err.substr(0, 24), "tree-walk: standard inpu");
  EXPECT_NE(n.err.find(":1:1: "), std::string::npos) << n.err.substr(0, 300);
  EXPECT_NE(n.err.find("give it a value with '--let NAME=NUMBER'"), std::string::npos);
  // A bound far below the length of the name, so it fails if any part of the message writes the
  // name in full.
  EXPECT_LT(n.err.size(), 1000U);
}

// An editor jumps from each message about a file to its line and column:
// vim's quickfix list reads them with its default error format, and the
// pattern by which editors read GCC's messages takes every error and
// warning, with its kind.
TEST(Editors, ReadTheMessages) {
  const std::string sheet = testing::TempDir() + "editor-sheet.txt";
  // A line for each outcome: the first is good and gives no message, the second is a warning at
  // column 3 for its '-', and the third an error at column 4.
  std::ofstream(sheet, std::ios::binary) << "ab+c*\nab-*+\nab+*\n";
  support::ChildOptions options;
  // The program's operators, which warn of the '-'.
  options.args = {"--lines", "--operators=+*", sheet};
  const support::ChildResult r = run("", options);
  // Standard error exactly as written, so the excerpts and carets are in it too. The editor must
  // find the messages among them and take no excerpt for a place to jump to.
  const std::string errors = testing::TempDir() + "editor-errors.txt";
  std::ofstream(errors, std::ios::binary) << r.err;

  const std::string listed = testing::TempDir() + "editor-quickfix.txt";
  support::ChildOptions vim;
  // -u NONE skips any personal settings, so the error format is vim's default, and -es runs it
  // without a screen. The -c commands are carried out in order: the messages are loaded as a
  // quickfix list, echo is sent to the other file, the entries that vim could place are printed as
  // file, line and column, and vim quits.
  vim.args = {
      "-u",
      "NONE",
      "-es",
      "-c",
      "cgetfile " + errors,
      "-c",
      "redir! > " + listed,
      "-c",
      "for e in getqflist() | if e.valid | echo bufname(e.bufnr) e.lnum e.col | endif | endfor",
      "-c",
      "redir END",
      "-c",
      "qa!"};
  const support::ChildResult v = support::runChild("/usr/bin/vim", "", vim);
  ASSERT_TRUE(WIFEXITED(v.status)) << v.err;
  std::vector<std::string> jumps = linesIn(support::fileText(listed));
  // vim starts a new line before what it echoes, which leaves empty lines in the captured text.
  // They say nothing about the list and are dropped.
  jumps.erase(std::remove(jumps.begin(), jumps.end(), ""), jumps.end());
  // Two jumps and no more: the good first line and the excerpts must not yield any.
  EXPECT_EQ(jumps, (std::vector<std::string>{sheet + " 2 3", sheet + " 3 4"})) << r.err;

  // Captures the file, line, column, kind and text of a message. The kind must be warning or
  // error, so a message that left it out, as those for standard input do with errors, would not
  // match, nor would excerpts and carets.
  const std::regex gcc(R"(^(.*):(\d+):(\d+):\s+(?:fatal\s+)?(warning|error):\s+(.*)$)");
  std::vector<std::string> matched;
  for (const std::string& line : linesIn(r.err)) {
    std::smatch m;
    if (std::regex_match(line, m, gcc)) {
      // Joins the first four groups, so a message at 2:3 with kind warning becomes the file's path
      // followed by 2 3 warning. The wording of the message is left out, as the table above
      // already pins it.
      matched.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str() + " " + m[4].str());
    }
  }
  EXPECT_EQ(matched, (std::vector<std::string>{sheet + " 2 3 warning", sheet + " 3 4 error"}))
      << r.err;
  std::remove(sheet.c_str());
  std::remove(errors.c_str());
  std::remove(listed.c_str());
}
