// tree-walk run as a child process: every option, every error with its
// status and message, files, failing streams and the usage.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "shapes.h"
#include "tree_support.h"

namespace {

using support::framed;
using support::Stream;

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

  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string out;
  std::string err;
  int status;
  std::vector<std::string> environment;
  Stream stdinIs;   // the input bytes through a pipe unless set
  Stream stdoutIs;  // collected through a pipe unless set
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

const std::string kWorkedFile = std::string(TREE_TRAVERSAL_EXPECTED) + "/dot.worked-example.in";
const std::string kPicture =
    "    __*\n"
    "   /   \\\n"
    "  +     c\n"
    " / \\\n"
    "a   b\n";
const std::string kAsciiOutline =
    "*\n"
    "|-- +\n"
    "|   |-- a\n"
    "|   `-- b\n"
    "`-- c\n";
const std::string kUtf8Outline =
    "*\n"
    "\u251c\u2500\u2500 +\n"
    "\u2502   \u251c\u2500\u2500 a\n"
    "\u2502   \u2514\u2500\u2500 b\n"
    "\u2514\u2500\u2500 c\n";
const std::string kGraph =
    "digraph expression {\n  ordering=out;\n  node [shape=circle];\n"
    "  n0 [label=\"*\"];\n  n0 -> n1;\n  n0 -> n2;\n"
    "  n1 [label=\"+\"];\n  n1 -> n3;\n  n1 -> n4;\n"
    "  n3 [label=\"a\"];\n  n4 [label=\"b\"];\n  n2 [label=\"c\"];\n}\n";
const std::string kTry = "Try 'tree-walk --help'.\n";
const std::string kWriteError = "tree-walk: write error: No space left on device\n";
const Stream kFullDevice{Stream::kFile, "/dev/full"};
const Stream kClosed{Stream::kClosed, ""};

// The in-order listing of a left-leaning chain: the first operand, then
// each operator before the operand that it took second, where the input
// has them the other way round.
std::string inorderOfLeftChain(const std::string& chain) {
  std::string nodes(1, chain[0]);
  for (std::size_t i = 1; i + 1 < chain.size(); i += 2) {
    nodes += chain[i + 1];
    nodes += chain[i];
  }
  return framed(nodes);
}

std::vector<WalkCase> cases() {
  const std::string chain = shapes::leftChain(1000000);
  return {
      {"PostorderByDefault", {}, "ab+c*\n", framed("ab+c*"), "", 0},
      {"Postorder", {"--post"}, "ab+c*\n", framed("ab+c*"), "", 0},
      {"Preorder", {"--pre"}, "ab+c*\n", framed("*+abc"), "", 0},
      {"Inorder", {"--in"}, "ab+c*\n", framed("a+b*c"), "", 0},
      {"Levelorder", {"--level"}, "ab+c*\n", framed("*+cab"), "", 0},
      {"Infix", {"--infix"}, "ab+c*\n", "(a+b)*c\n", "", 0},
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
      {"AnOptionByAPrefix", {"--lev"}, "ab+c*\n", framed("*+cab"), "", 0},
      {"FromAFile", {"--infix", kWorkedFile}, "", "(a+b)*c\n", "", 0},
      {"DashIsStdin", {"--infix", "-"}, "abc+*", "a*(b+c)\n", "", 0},
      {"SingleLeaf", {"--draw", "--post"}, "a", "a\n" + framed("a"), "", 0},
      {"DeepChainInOrder", {"--in"}, chain, inorderOfLeftChain(chain), "", 0},
      // Errors of the input, with the line and a caret where it fits.
      {"OperatorOneShort",
       {},
       "ab+*\n",
       "",
       "tree-walk: byte 4: '*' needs two operands and has one\nab+*\n   ^\n",
       1},
      {"OperatorWithNone",
       {"--draw"},
       "+",
       "",
       "tree-walk: byte 1: '+' needs two operands and has none\n+\n^\n",
       1},
      {"AnOperatorMissing",
       {},
       "ab+c\n",
       "",
       "tree-walk: end of input: 2 trees remain, so an operator is missing\nab+c\n    ^\n",
       1},
      {"OperatorsMissing",
       {},
       "a\tb",
       "",
       "tree-walk: end of input: 3 trees remain, so 2 operators are missing\na?b\n   ^\n",
       1},
      {"EmptyInput", {}, "", "", "tree-walk: nothing to build: standard input is empty\n", 1},
      {"OnlyBlanks",
       {},
       " \n\n",
       "",
       "tree-walk: nothing to build: standard input holds only spaces and newlines\n",
       1},
      {"NoCaretAtWidth",
       {},
       "ab+*",
       "",
       "tree-walk: byte 4: '*' needs two operands and has one\n",
       1,
       {"COLUMNS=4"}},
      {"NoCaretForTwoLines",
       {},
       "ab\n+*\n",
       "",
       "tree-walk: byte 5: '*' needs two operands and has one\n",
       1},
      {"NoCaretPastALongLine",
       {},
       "+" + std::string(200, 'a'),
       "",
       "tree-walk: byte 1: '+' needs two operands and has none\n",
       1},
      // Files and streams that fail.
      {"MissingFile",
       {"/nonexistent/expression"},
       "",
       "",
       "tree-walk: /nonexistent/expression: No such file or directory\n",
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
       {"--draw", "--dot", "--pre"},
       chain,
       "",
       kWriteError,
       1,
       {},
       {},
       kFullDevice},
      {"ToClosedStdout",
       {"--level"},
       "ab+c*\n",
       "",
       "tree-walk: write error: Bad file descriptor\n",
       1,
       {},
       {},
       kClosed},
      // The command line.
      {"Version", {"--version"}, "", "tree-walk 1.0.0\n", "", 0},
      {"VersionToFullDevice", {"--version"}, "", "", kWriteError, 1, {}, {}, kFullDevice},
      {"UnknownOption",
       {"--bogus"},
       "",
       "",
       "tree-walk: unrecognized option '--bogus'\n" + kTry,
       2},
      {"AmbiguousOption",
       {"--p"},
       "",
       "",
       "tree-walk: option '--p' is ambiguous; possibilities: '--post' '--pre'\n" + kTry,
       2},
      {"ExtraOperand", {"a", "b"}, "", "", "tree-walk: extra operand 'b'\n" + kTry, 2},
  };
}

support::ChildResult run(const std::string& input, support::ChildOptions options) {
  // The messages in English and the terminal's width known, unless the case
  // sets them.
  for (const std::string setting : {"LC_ALL=C", "COLUMNS=80"}) {
    const std::string name = setting.substr(0, setting.find('=') + 1);
    bool set = false;
    for (const std::string& e : options.environment) {
      set = set || e.rfind(name, 0) == 0;
    }
    if (!set) {
      options.environment.push_back(setting);
    }
  }
  options.environment.push_back(support::withoutLeakCheck());
  return support::runChild(TREE_WALK, input, options);
}

class TreeWalk : public testing::TestWithParam<WalkCase> {};

// Its views, or one error with its status.
TEST_P(TreeWalk, Runs) {
  const WalkCase& c = GetParam();
  support::ChildOptions options;
  options.args = c.args;
  options.environment = c.environment;
  options.in = c.stdinIs;
  options.out = c.stdoutIs;
  const support::ChildResult r = run(c.input, options);
  ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status);
  EXPECT_EQ(WEXITSTATUS(r.status), c.status);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(,
                         TreeWalk,
                         testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<WalkCase>& p) { return p.param.name; });

// Running out is an error with its status and no output.
TEST(TreeWalkMemory, RunsOut) {
  if (TREE_TRAVERSAL_SANITIZED) {
    GTEST_SKIP() << "a sanitized program reserves more address space than the limit leaves";
  }
  support::ChildOptions options;
  options.args = {"--infix"};
  options.addressSpace = rlim_t{64} << 20;  // two million operators need more
  const support::ChildResult r = run(shapes::leftChain(2000000), options);
  ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status);
  EXPECT_EQ(WEXITSTATUS(r.status), 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tree-walk: out of memory\n");
}

TEST(TreeWalkHelp, ListsEveryOption) {
  support::ChildOptions options;
  options.args = {"--help"};
  const support::ChildResult r = run("", options);
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind("Usage: tree-walk [OPTION]... [FILE]\n", 0), 0U) << r.out;
  for (const char* option : {"--post",
                             "--pre",
                             "--in",
                             "--level",
                             "--infix",
                             "--draw",
                             "--outline",
                             "--dot",
                             "--help",
                             "--version"}) {
    EXPECT_NE(r.out.find(std::string("  ") + option + " "), std::string::npos) << option;
  }
}

}  // namespace
