// tree-traversal run as a child process: its listings and error lines, its
// streams failing, and its answers under address-space limits against its
// build on the system's malloc.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "alloc_counter.h"
#include "child_process.h"
#include "shapes.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree_support.h"

using namespace tree_traversal;  // the library under test

namespace {

using support::framed;
using support::Stream;

struct RunCase {
  RunCase(std::string name_,
          std::string input_,
          std::string out_,
          std::string err_,
          std::vector<std::string> args_ = {},
          Stream stdinIs_ = {},
          Stream stdoutIs_ = {},
          std::string program_ = TREE_TRAVERSAL_PROGRAM)
      : name(std::move(name_)),
        input(std::move(input_)),
        out(std::move(out_)),
        err(std::move(err_)),
        args(std::move(args_)),
        stdinIs(std::move(stdinIs_)),
        stdoutIs(std::move(stdoutIs_)),
        program(std::move(program_)) {}

  std::string name;
  std::string input;
  std::string out;
  std::string err;
  std::vector<std::string> args;
  Stream stdinIs;   // the input bytes through a pipe unless set
  Stream stdoutIs;  // collected through a pipe unless set
  std::string program;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

const std::string kUnderflow = "Error: Pop from an empty stack.\n";
const std::string kLeftOver = "Error: Operands left over at end of input.\n";
const std::string kDeviceFull = "Error: Cannot write standard output: No space left on device.\n";
const std::string kStdoutClosed = "Error: Cannot write standard output: Bad file descriptor.\n";

const Stream kFullDevice{Stream::kFile, "/dev/full"};
const Stream kClosed{Stream::kClosed, ""};
const Stream kDirectory{Stream::kFile, "/"};
const std::string kStdinClosed = "Error: Cannot read standard input: Bad file descriptor.\n";
const std::string kStdinADirectory = "Error: Cannot read standard input: Is a directory.\n";

// A caller that keeps the standard streams synchronised with C stdio.
const std::string kSynced = TREE_TRAVERSAL_SYNCED_CALLER;

std::vector<RunCase> cases() {
  // The postorder listing of a well-formed postfix expression is its input
  // order, so a chain's expected listing is its own input framed.
  const std::string left = shapes::leftChain(100000);
  const std::string right = shapes::rightChain(100000);
  const std::string deepLeft = shapes::leftChain(1000000);
  const std::string deepRight = shapes::rightChain(1000000);
  const std::string balanced = shapes::balanced((1 << 20) - 1);
  return {
      {"WorkedExample", "ab+c*\n", " a  b  +  c  * \n", "", {}},
      {"SumIsTenBytes", "ab+\n", " a  b  + \n", "", {}},
      {"RightNested", "abc+*", " a  b  c  +  * \n", "", {}},
      {"TwoSums", "ab+cd+*", " a  b  +  c  d  +  * \n", "", {}},
      {"SpacedOverLines", "a b\n+\n\n", " a  b  + \n", "", {}},
      {"SingleLeaf", "a", " a \n", "", {}},
      {"BytesAboveAscii", "\x80\xff*", framed("\x80\xff*"), "", {}},
      {"NulIsAnOperand", std::string("a\0+", 3), framed(std::string("a\0+", 3)), "", {}},
      {"ArgumentsIgnored", "ab+", " a  b  + \n", "", {"-h", "--version", "ab*"}},
      {"EmptyInput", "", "", kUnderflow, {}},
      {"SpacesAndNewlines", " \n \n", "", kUnderflow, {}},
      {"OneSpace", " ", "", kUnderflow, {}},
      {"OneNewline", "\n", "", kUnderflow, {}},
      {"LonePlus", "+", "", kUnderflow, {}},
      {"OneOperandShort", "a+", "", kUnderflow, {}},
      {"LeftOverLeaf", "ab+c", "", kLeftOver, {}},
      {"LeftOverTree", "abc+", "", kLeftOver, {}},
      {"MinusIsAnOperand", "ab-", "", kLeftOver, {}},
      {"TabIsAnOperand", "a\tb+", "", kLeftOver, {}},
      {"ReturnIsAnOperand", "ab+\r\n", "", kLeftOver, {}},
      {"LeftChainOf100000", left, framed(left), "", {}},
      {"RightChainOf100000", right, framed(right), "", {}},
      {"LeftChainOf1000000", deepLeft, framed(deepLeft), "", {}},
      {"RightChainOf1000000", deepRight, framed(deepRight), "", {}},
      {"BalancedOf1048575", balanced, framed(balanced), "", {}},
      // A short listing fails on the flush at its line end, a long one on
      // the first refill of the output buffer.
      {"LeafToAFullDevice", "a", "", kDeviceFull, {}, {}, kFullDevice},
      {"SumToAFullDevice", "ab+c*\n", "", kDeviceFull, {}, {}, kFullDevice},
      {"MBToAFullDevice", balanced, "", kDeviceFull, {}, {}, kFullDevice},
      {"LeafToClosedStdout", "a", "", kStdoutClosed, {}, {}, kClosed},
      {"SumToClosedStdout", "ab+c*\n", "", kStdoutClosed, {}, {}, kClosed},
      {"MBToClosedStdout", balanced, "", kStdoutClosed, {}, {}, kClosed},
      {"StdinClosed", "", "", kStdinClosed, {}, kClosed, {}},
      {"StdinADirectory", "", "", kStdinADirectory, {}, kDirectory, {}},
      // The same through C stdio, where a failed read looks like the end.
      {"SyncedWorkedExample", "ab+c*\n", " a  b  +  c  * \n", "", {}, {}, {}, kSynced},
      {"SyncedStdinClosed", "", "", kStdinClosed, {}, kClosed, {}, kSynced},
      {"SyncedStdinDirectory", "", "", kStdinADirectory, {}, kDirectory, {}, kSynced},
      {"SyncedToAFullDevice", "ab+c*\n", "", kDeviceFull, {}, {}, kFullDevice, kSynced},
      {"SyncedToClosedStdout", "ab+c*\n", "", kStdoutClosed, {}, {}, kClosed, kSynced},
  };
}

// Runs a program with its leak checker off (its tree lives until it exits):
// list cells are counted in-process instead.
support::ChildResult run(const std::string& input,
                         support::ChildOptions options = {},
                         const std::string& program = TREE_TRAVERSAL_PROGRAM) {
  options.environment = {support::withoutLeakCheck()};
  return support::runChild(program, input, options);
}

class Program : public testing::TestWithParam<RunCase> {};

// Its listing or one error line, and status 0.
TEST_P(Program, Runs) {
  const RunCase& c = GetParam();
  // The usual stack, and the least that the program runs with
  // (tests/CMakeLists.txt says why it is what it is).
  for (const rlim_t stack : {rlim_t{8} << 20, rlim_t{TREE_TRAVERSAL_LEAST_STACK} << 10}) {
    if (stack == 0) {
      continue;
    }
    SCOPED_TRACE(testing::Message() << (stack >> 10) << " KiB of stack");
    support::ChildOptions options;
    options.args = c.args;
    options.in = c.stdinIs;
    options.out = c.stdoutIs;
    options.stack = stack;
    const support::ChildResult r = run(c.input, options, c.program);
    ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status);
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// Every byte alone is a leaf listed as it is, but the skipped ones and the
// operators.
TEST(ProgramBytes, EachAlone) {
  for (int b = 0; b < 256; ++b) {
    const std::string input(1, static_cast<char>(b));
    const bool skipped = input == " " || input == "\n";
    const bool isOperator = input == "+" || input == "*";
    SCOPED_TRACE(testing::Message() << "byte " << b);
    const support::ChildResult r = run(input);
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    EXPECT_EQ(r.out, skipped || isOperator ? "" : framed(input));
    EXPECT_EQ(r.err, skipped || isOperator ? kUnderflow : "");
  }
}

struct LimitCase {
  const char* name;
  rlim_t mib;         // the address-space limit
  std::string input;  // "worked", "chain", "million", "balanced" or "pile"
  bool fits;          // listed in full, or out of memory
  bool pool = false;  // fits thanks to the program's pool alone
};

class Limit : public testing::TestWithParam<LimitCase> {};

// Under every limit the program answers as it does without one: with its
// listing where the tree fits, with the out-of-memory error where it does
// not, and never by an abort. Two million operators make four million nodes
// of 24 bytes and, in the walk, six million cells of 16, more than any of
// these limits but 200 MiB leaves; the balanced tree needs about 40 MiB,
// so a release that gives back nothing shows at 56. Measured, a chain of a
// million operators lists within 97.4 MiB; in 32-byte node blocks it would
// need 112.7, with its cells in node blocks 120.2, and on the system's
// malloc 158.3. A million operands before a million operators, one
// operator too many, are reported as such within 66.7 MiB, where the
// system's malloc needs 66.8 and the pool's earlier form 82.
TEST_P(Limit, Answers) {
  if (TREE_TRAVERSAL_SANITIZED) {
    GTEST_SKIP() << "a sanitized program reserves more address space than any limit leaves";
  }
  const LimitCase& c = GetParam();
  if (c.pool && !TREE_TRAVERSAL_POOL) {
    GTEST_SKIP() << "the program is built without its pool";
  }
  const std::string input = c.input == "worked"    ? "ab+c*\n"
                            : c.input == "chain"   ? shapes::leftChain(2000000)
                            : c.input == "million" ? shapes::leftChain(1000000)
                            : c.input == "pile"
                                ? std::string(1000000, 'a') + std::string(1000000, '+')
                                : shapes::balanced((1 << 20) - 1);
  support::ChildOptions options;
  options.addressSpace = c.mib << 20;
  const support::ChildResult r = run(input, options);
  ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status);
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  if (c.input == "pile") {
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kUnderflow);
  } else if (c.fits) {
    EXPECT_EQ(r.out, framed(support::nodeBytes(input)));
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: std::bad_alloc\n");
  }
}

INSTANTIATE_TEST_SUITE_P(,
                         Limit,
                         testing::Values(LimitCase{"Worked16MiB", 16, "worked", true},
                                         LimitCase{"Worked24MiB", 24, "worked", true},
                                         LimitCase{"Worked32MiB", 32, "worked", true},
                                         LimitCase{"Worked48MiB", 48, "worked", true},
                                         LimitCase{"Worked64MiB", 64, "worked", true},
                                         LimitCase{"Chain16MiB", 16, "chain", false},
                                         LimitCase{"Chain24MiB", 24, "chain", false},
                                         LimitCase{"Chain32MiB", 32, "chain", false},
                                         LimitCase{"Chain48MiB", 48, "chain", false},
                                         LimitCase{"Chain64MiB", 64, "chain", false},
                                         LimitCase{"Chain200MiB", 200, "chain", true, true},
                                         LimitCase{"Balanced56MiB", 56, "balanced", true},
                                         LimitCase{"Million106MiB", 106, "million", true, true},
                                         LimitCase{"Piled70MiB", 70, "pile", true},
                                         // Just above the lowest limit at which
                                         // the C++ runtime starts: the streams'
                                         // set-up allocates nothing.
                                         LimitCase{"Worked6MiB", 6, "worked", true},
                                         LimitCase{"Chain6MiB", 6, "chain", false}),
                         [](const testing::TestParamInfo<LimitCase>& p) { return p.param.name; });

// What the C++ runtime says when it cannot start: an allocation of its own,
// before main, fails, and so does the allocation of the exception that
// would report it. Nothing of the program's has run.
const char* const kRuntimeCannotStart = "terminate called without an active exception\n";

// The limits from the lowest at which the dynamic loader starts both
// builds, in 64 KiB steps, up to 8 MiB, and in 1 MiB steps up to 64. The
// loader that cannot map a library or set up the thread's storage says so
// and exits with 127, which the program never does.
std::vector<rlim_t> limitsFromTheLoadersLowest() {
  const auto loads = [](const std::string& program, rlim_t limit) {
    support::ChildOptions options;
    options.addressSpace = limit;
    const support::ChildResult r = run("", options, program);
    return !(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 127);
  };
  constexpr rlim_t kStep = rlim_t{64} << 10;
  rlim_t lowest = rlim_t{4} << 20;
  while (lowest < (rlim_t{8} << 20) &&
         !(loads(TREE_TRAVERSAL_PROGRAM, lowest) && loads(TREE_TRAVERSAL_SYSTEM_ALLOC, lowest))) {
    lowest += kStep;
  }
  std::vector<rlim_t> limits;
  for (rlim_t limit = lowest; limit < (rlim_t{8} << 20); limit += kStep) {
    limits.push_back(limit);
  }
  for (rlim_t limit = rlim_t{8} << 20; limit <= (rlim_t{64} << 20); limit += rlim_t{1} << 20) {
    limits.push_back(limit);
  }
  return limits;
}

// From the lowest limit at which the program loads, it never aborts, and
// answers exactly as the build on the system's malloc does: with the
// listing where the tree fits, with the out-of-memory error where it does
// not. Only at the lowest few limits may the C++ runtime itself fail to
// start, before any of the program's code runs, and never above a limit at
// which both ran. Where the runtime has only just the room to start, it may
// start in one build and not the other: the pool's code maps a few KiB
// more.
TEST(LimitSweep, AsSystemMalloc) {
  if (TREE_TRAVERSAL_SANITIZED || !TREE_TRAVERSAL_POOL) {
    GTEST_SKIP() << "needs the pool's build without sanitizers";
  }
  const std::vector<rlim_t> limits = limitsFromTheLoadersLowest();
  ASSERT_LT(limits.front(), rlim_t{8} << 20) << "the loader started neither build below 8 MiB";
  const std::string worked = "ab+c*\n";
  const std::string chain = shapes::leftChain(2000000);
  bool ran = false;  // at some lower limit already
  for (const rlim_t limit : limits) {
    for (const std::string* input : {&worked, &chain}) {
      SCOPED_TRACE(testing::Message() << (limit >> 10) << " KiB, "
                                      << (input == &chain ? "a chain" : "the worked example"));
      support::ChildOptions options;
      options.addressSpace = limit;
      const support::ChildResult pool = run(*input, options);
      const support::ChildResult system = run(*input, options, TREE_TRAVERSAL_SYSTEM_ALLOC);
      if (!ran && (pool.err == kRuntimeCannotStart || system.err == kRuntimeCannotStart)) {
        continue;
      }
      ran = true;
      EXPECT_EQ(pool.status, system.status);
      EXPECT_EQ(pool.out, system.out);
      EXPECT_EQ(pool.err, system.err);
      ASSERT_TRUE(WIFEXITED(pool.status))
          << "ended by signal " << WTERMSIG(pool.status) << ": " << pool.err;
      EXPECT_EQ(WEXITSTATUS(pool.status), 0);
    }
  }
}

// A million and one operands before a million operators: a tree whose
// operands all pile up before the first operator, and which 76 MiB cannot
// hold. Each build lists what fits before it runs out, and the pool's build
// never less than the other.
TEST(LimitPile, ListsAsMuchAsMalloc) {
  if (TREE_TRAVERSAL_SANITIZED || !TREE_TRAVERSAL_POOL) {
    GTEST_SKIP() << "needs the pool's build without sanitizers";
  }
  const std::string input = std::string(1000001, 'a') + std::string(1000000, '+');
  const std::string listing = framed(input);
  support::ChildOptions options;
  options.addressSpace = rlim_t{76} << 20;
  const support::ChildResult pool = run(input, options);
  const support::ChildResult system = run(input, options, TREE_TRAVERSAL_SYSTEM_ALLOC);
  for (const support::ChildResult* r : {&pool, &system}) {
    ASSERT_TRUE(WIFEXITED(r->status));
    EXPECT_EQ(WEXITSTATUS(r->status), 0);
    EXPECT_EQ(r->err, "Error: std::bad_alloc\n");
    EXPECT_EQ(listing.compare(0, r->out.size(), r->out), 0) << "not the listing's start";
  }
  EXPECT_GE(pool.out.size(), system.out.size());
}

struct LeastCase {
  const char* name;
  std::string input;
};

void PrintTo(const LeastCase& c, std::ostream* os) { *os << c.name; }

class Least : public testing::TestWithParam<LeastCase> {};

// The least limit, to 64 KiB, at which the system-allocator build lists the
// input or reports its own fault, found by halving; at that limit and
// 256 KiB more the pool's build does the same.
// Of the pool's build, never more than the system allocator's.
TEST_P(Least, AsMalloc) {
  if (TREE_TRAVERSAL_SANITIZED || !TREE_TRAVERSAL_POOL) {
    GTEST_SKIP() << "needs the pool's build without sanitizers";
  }
  const std::string& input = GetParam().input;
  const support::ChildResult unlimited = run(input, {}, TREE_TRAVERSAL_SYSTEM_ALLOC);
  ASSERT_NE(unlimited.err, "Error: std::bad_alloc\n");
  const auto answers = [&input, &unlimited](const std::string& program, rlim_t limit) {
    support::ChildOptions options;
    options.addressSpace = limit;
    const support::ChildResult r = run(input, options, program);
    return r.status == unlimited.status && r.out == unlimited.out && r.err == unlimited.err;
  };
  rlim_t low = rlim_t{4} << 20;  // too little for either to start
  rlim_t high = rlim_t{1} << 30;
  ASSERT_TRUE(answers(TREE_TRAVERSAL_SYSTEM_ALLOC, high));
  while (high - low > (rlim_t{64} << 10)) {
    const rlim_t mid = low + (high - low) / 2;
    (answers(TREE_TRAVERSAL_SYSTEM_ALLOC, mid) ? high : low) = mid;
  }
  SCOPED_TRACE(testing::Message() << "the system allocator's least: " << (high >> 10) << " KiB");
  EXPECT_TRUE(answers(TREE_TRAVERSAL_PROGRAM, high + (rlim_t{256} << 10)));
}

INSTANTIATE_TEST_SUITE_P(
    ,
    Least,
    testing::Values(LeastCase{"LeftChain", shapes::leftChain(300000)},
                    LeastCase{"RightChain", shapes::rightChain(300000)},
                    LeastCase{"Balanced", shapes::balanced((1 << 19) - 1)},
                    LeastCase{"Random", shapes::random(600001, 5)},
                    LeastCase{"Piled", std::string(300000, 'a') + std::string(300000, '+')},
                    LeastCase{"PiledTree", std::string(300001, 'a') + std::string(300000, '+')},
                    LeastCase{"WorkedExample", "ab+c*\n"}),
    [](const testing::TestParamInfo<LeastCase>& p) { return p.param.name; });

// A file of limited size, with SIGXFSZ ignored: the write that reaches the
// limit is short, and only writing the rest says why. Whether the limit
// falls in the listing's one flush at its end or in a refill partway
// through, every byte before it is written and the error is reported.
struct FileLimitCase {
  const char* name;
  std::string input;
  rlim_t limit;
};

void PrintTo(const FileLimitCase& c, std::ostream* os) { *os << c.name; }

class FileLimit : public testing::TestWithParam<FileLimitCase> {};

TEST_P(FileLimit, Reported) {
  const FileLimitCase& c = GetParam();
  const std::string path = testing::TempDir() + "tree-traversal-limit-" + c.name;
  std::ofstream(path, std::ios::trunc).close();
  support::ChildOptions options;
  options.out = Stream{Stream::kFile, path};
  options.fileSize = c.limit;
  const support::ChildResult r = run(c.input, options);
  EXPECT_EQ(r.err, "Error: Cannot write standard output: File too large.\n");
  EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status;
  EXPECT_EQ(support::fileText(path), framed(c.input).substr(0, c.limit));
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    ,
    FileLimit,
    testing::Values(FileLimitCase{"InTheLastFlush", "ab+c*\n", 7},
                    FileLimitCase{"InARefill", shapes::balanced((1 << 17) - 1), 100000}),
    [](const testing::TestParamInfo<FileLimitCase>& p) { return p.param.name; });

// The program's n-th allocation failing, at the walk's first and last and
// halfway: what the walk had written goes out as the program ends, byte for
// byte what the same walk in-process had written by then, and then the
// error. The chain's listing of 18 KB is still all in the output buffer at
// the end; the balanced tree's of 390 KB has filled it several times.
TEST(OutOfMemory, LeavesListingSoFar) {
  for (const std::string& input : {shapes::rightChain(3000), shapes::balanced((1 << 17) - 1)}) {
    alloc::Recorder recorder(3 * input.size() + 1);
    std::ostream out(&recorder);
    support::BytesIn in(input);
    // The program's first allocation makes the sentinel, which here may
    // exist already: made now, it is left out of the count.
    support::ensureSentinel();
    const long start = alloc::calls();
    node* const root = buildTree(in);
    const long built = alloc::calls() - start;
    traversePostorder(root, out);
    const long walked = alloc::calls() - start;
    releaseTree(root);
    ASSERT_GT(walked, built + 2) << "the walk allocates nothing";
    for (const long n : {built + 1, (built + walked) / 2, walked}) {
      SCOPED_TRACE(testing::Message()
                   << input.size() << " bytes, allocation " << n << " of " << walked);
      support::ChildOptions options;
      options.environment = {"TREE_TRAVERSAL_FAIL_AT=" + std::to_string(n + 1),
                             support::withoutLeakCheck()};
      const support::ChildResult r =
          support::runChild(TREE_TRAVERSAL_FAILING_ALLOC, input, options);
      EXPECT_EQ(r.err, "Error: std::bad_alloc\n");
      EXPECT_EQ(r.out, recorder.bytes().substr(0, recorder.writtenBefore(start, n)));
    }
  }
}

// Standard input a terminal, line by line until Ctrl-D, or a pipe fed in
// two writes apart: the program reads on to the end, whenever the bytes
// come, and lists the tree once it has it all.
TEST(ProgramInput, ReadsOnToTheEnd) {
  support::ChildOptions options;
  options.environment = {support::withoutLeakCheck()};
  for (const bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "a terminal" : "a pipe");
    const support::Conversation c =
        support::converse(TREE_TRAVERSAL_PROGRAM, {"ab\n", "+c*\n"}, terminal, options, 300);
    EXPECT_EQ(c.outAfter, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(c.result.out, framed("ab+c*"));
    EXPECT_EQ(c.result.err, "");
  }
}

// Without a word, when its reader has gone.
TEST(ProgramPipe, EndsBySigpipe) {
  support::ChildOptions options;
  options.out = Stream{Stream::kReaderGone, ""};
  const support::ChildResult r = run("ab+c*\n", options);
  ASSERT_TRUE(WIFSIGNALED(r.status)) << "exited with status " << WEXITSTATUS(r.status);
  EXPECT_EQ(WTERMSIG(r.status), SIGPIPE);
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(,
                         Program,
                         testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<RunCase>& p) { return p.param.name; });

}  // namespace
