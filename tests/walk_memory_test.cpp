// tree-walk's pool against its build on the system's malloc, under
// address-space limits: for every view, on a chain, a balanced tree and a
// random tree, at each limit the pool's build answers as the other does
// wherever that one succeeds, and writes at least as much where it runs
// out.
#include <sys/resource.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"
#include "shapes.h"

namespace {

struct ViewCase {
  const char* name;
  std::vector<std::string> args;
  std::size_t bytes;       // of the balanced and the random tree
  std::size_t chainBytes;  // of the chain, whose pictures are as wide as it is deep
  bool infix = false;      // given in infix
  bool words = false;      // with operands of one to eight letters, spaced
};

// The postfix input with its i-th operand spelled as a word of 1 + i % 8
// letters, and every token followed by a space.
std::string spelledAsWords(const std::string& postfix) {
  std::string words;
  std::size_t operands = 0;
  for (const char c : postfix) {
    if (c == '+' || c == '*') {
      words += c;
    } else if (c != ' ' && c != '\n') {
      words.append(1 + operands % 8, static_cast<char>('a' + operands % 26));
      ++operands;
    } else {
      continue;
    }
    words += ' ';
  }
  return words;
}

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class WalkLimit : public testing::TestWithParam<ViewCase> {};

support::ChildResult run(const std::string& program,
                         const std::string& input,
                         rlim_t limit,
                         const std::vector<std::string>& args) {
  support::ChildOptions options;
  options.args = args;
  options.addressSpace = limit;
  options.environment = {"LC_ALL=C", "COLUMNS=80", support::withoutLeakCheck()};
  return support::runChild(program, input, options);
}

// Out of memory: the program says so, or the C++ runtime does; or, below
// what either needs to start, the dynamic loader does, each build in words
// of its own, before any code of theirs runs.
// The least limit, to 4 KiB, at which the program shows the smallest tree
// in the view.
rlim_t leastToStart(const std::string& program, const std::vector<std::string>& args) {
  rlim_t fails = rlim_t{1} << 20;
  rlim_t lists = rlim_t{64} << 20;
  while (lists - fails > (rlim_t{4} << 10)) {
    const rlim_t mid = (fails + lists) / 2 / 4096 * 4096;
    (run(program, "ab+", mid, args).status == 0 ? lists : fails) = mid;
  }
  return lists;
}

bool ranOut(const support::ChildResult& r) {
  return r.err.find("out of memory") != std::string::npos ||
         r.err.find("terminate called") != std::string::npos ||
         r.err.find("error while loading shared libraries") != std::string::npos ||
         r.err.find("cannot allocate TLS data") != std::string::npos;
}

// From 6 MiB, in steps of 512 KiB, to where the system's build has shown
// every tree whole at two limits running.
TEST_P(WalkLimit, AsMalloc) {
  if (TREE_TRAVERSAL_SANITIZED || !TREE_TRAVERSAL_POOL) {
    GTEST_SKIP() << "needs the pool's build without sanitizers";
  }
  const ViewCase& c = GetParam();
  // The pool's build starts in a little more, its own code and the pool's
  // first pages, and under a limit the pool maps up to a step ahead at each
  // of its three ends (programs/heap.h): each build is given the same room
  // beyond what it needs to show the smallest tree, and the pool its steps.
  constexpr rlim_t kPoolStep = rlim_t{64} << 10;
  const rlim_t poolStart = leastToStart(TREE_WALK, c.args);
  const rlim_t systemStart = leastToStart(TREE_WALK_SYSTEM_ALLOC, c.args);
  const rlim_t larger = (poolStart > systemStart ? poolStart - systemStart : 0) + 3 * kPoolStep;
  for (const char* const shape : {"left", "balanced", "random"}) {
    std::string input = shapes::named(shape, shape[0] == 'l' ? c.chainBytes : c.bytes, 3);
    if (c.infix) {
      input = run(TREE_WALK, input, RLIM_INFINITY, {"--infix"}).out;
    }
    if (c.words) {
      input = spelledAsWords(input);
    }
    int whole = 0;
    for (rlim_t limit = rlim_t{6} << 20; whole < 2 && limit <= (rlim_t{96} << 20);
         limit += rlim_t{512} << 10) {
      SCOPED_TRACE(testing::Message() << shape << " at " << (limit >> 10) << " KiB");
      const support::ChildResult system = run(TREE_WALK_SYSTEM_ALLOC, input, limit, c.args);
      const support::ChildResult pool = run(TREE_WALK, input, limit + larger, c.args);
      if (!ranOut(system)) {
        EXPECT_EQ(pool.status, system.status);
        EXPECT_EQ(pool.out, system.out);
        EXPECT_EQ(pool.err, system.err);
        whole += system.status == 0 ? 1 : 0;
        continue;
      }
      // The system's build ran out: the pool's wrote at least as much.
      EXPECT_GE(pool.out.size(), system.out.size());
      if (!ranOut(pool)) {
        EXPECT_EQ(WEXITSTATUS(pool.status), 0) << pool.err;
      }
    }
    EXPECT_EQ(whole, 2) << shape << ": the system's build never showed the tree";
  }
}

INSTANTIATE_TEST_SUITE_P(
    ,
    WalkLimit,
    testing::Values(ViewCase{"Post", {"--post"}, 200000, 200000},
                    ViewCase{"Pre", {"--pre"}, 200000, 200000},
                    ViewCase{"In", {"--in"}, 200000, 200000},
                    ViewCase{"Level", {"--level"}, 200000, 200000},
                    ViewCase{"Levels", {"--levels"}, 200000, 200000},
                    ViewCase{"Infix", {"--infix"}, 200000, 200000},
                    ViewCase{"Postfix", {"--postfix"}, 200000, 200000},
                    ViewCase{"Prefix", {"--prefix"}, 200000, 200000},
                    ViewCase{"FromInfix", {"--from=infix", "--post"}, 200000, 200000, true},
                    ViewCase{"Words", {"--post"}, 200000, 200000, false, true},
                    ViewCase{"Draw", {"--draw"}, 50000, 2000},
                    ViewCase{"DrawCut", {"--draw", "--depth=6"}, 200000, 200000},
                    ViewCase{"Outline", {"--outline"}, 50000, 2000},
                    ViewCase{"Dot", {"--dot"}, 200000, 200000},
                    ViewCase{"Stats", {"--stats"}, 200000, 200000},
                    ViewCase{"Trace", {"--trace=build,post"}, 20000, 20000}),
    [](const testing::TestParamInfo<ViewCase>& p) { return std::string(p.param.name); });

}  // namespace
