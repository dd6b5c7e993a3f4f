// Trees read into an arena: the arena's blocks, the readers' trees and
// errors there, each the same as from the free store, every allocation
// failing, and the readers' spilling stack that deep trees run on.
#include "tree-traversal/arena.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "alloc_counter.h"
#include "lib/spill_stack.h"
#include "shapes.h"
#include "tree-traversal/errors.h"
#include "tree-traversal/readers.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/views.h"
#include "tree_support.h"

using namespace tree_traversal;  // the library under test

namespace {

std::string postfixOf(const node* t) {
  std::ostringstream out;
  writePostfix(t, out);
  return out.str();
}

TEST(Arena, AlignsAndDoubles) {
  NodeArena arena;
  EXPECT_EQ(arena.reserved(), 0U);
  std::vector<char*> taken;
  for (std::size_t size = 1; size <= 200; ++size) {
    char* const p = static_cast<char*>(arena.allocate(size));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % NodeArena::kAlignment, 0U) << size;
    for (std::size_t i = 0; i < size; ++i) {
      p[i] = static_cast<char>(size);  // each byte its own, and no overlap
    }
    taken.push_back(p);
  }
  for (std::size_t size = 1; size <= 200; ++size) {
    EXPECT_EQ(taken[size - 1][size - 1], static_cast<char>(size));
  }
  // 20,100 bytes: blocks of 4, 8 and 16 KiB.
  EXPECT_EQ(arena.reserved(), 28U << 10);
}

TEST(Arena, ABlockForWhatNoneHolds) {
  NodeArena arena;
  arena.allocate(24);
  const std::size_t big = 3 * NodeArena::kLargestBlock;
  char* const p = static_cast<char*>(arena.allocate(big));
  p[0] = 'a';
  p[big - 1] = 'z';
  EXPECT_GT(arena.reserved(), big);
  // Beyond what any block may be, refused, with the arena as it was.
  const std::size_t before = arena.reserved();
  EXPECT_THROW(arena.allocate(static_cast<std::size_t>(-1) - 3), std::bad_alloc);
  EXPECT_THROW(arena.allocate(static_cast<std::size_t>(-1) / 2), std::bad_alloc);
  EXPECT_EQ(arena.reserved(), before);
  arena.allocate(24);
}

TEST(Arena, MovesItsBlocks) {
  const alloc::Mark before = alloc::mark();
  {
    NodeArena a;
    a.allocate(100);
    NodeArena b(std::move(a));
    // Moved from, and so empty, and usable again.
    EXPECT_EQ(a.reserved(), 0U);  // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
    EXPECT_EQ(b.reserved(), NodeArena::kFirstBlock);
    a.allocate(8);  // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
    NodeArena c;
    c.allocate(8);
    c = std::move(b);  // c's own block goes
    EXPECT_EQ(c.reserved(), NodeArena::kFirstBlock);
  }
  EXPECT_EQ(alloc::liveSince(before), 0);
}

struct Input {
  const char* name;
  Notation from;
  Operators set;
  std::string text;
};

void PrintTo(const Input& c, std::ostream* os) { *os << c.name; }

std::string inputName(const testing::TestParamInfo<Input>& p) { return p.param.name; }

// Every reader, with each of its rebuildings and deep enough to spill its
// stacks out of themselves.
const std::vector<Input>& inputs() {
  static const std::vector<Input> all{
      {"Post", Notation::kPostfix, Operators::kTextbook, "ab+c*"},
      {"PostWords", Notation::kPostfix, Operators::kTextbook, "x1 y2 + 3.5 ~ *"},
      {"PostBytes", Notation::kPostfix, Operators::kTextbook, "ab c+*"},
      {"PostLong", Notation::kPostfix, Operators::kTextbook, "a_rather_long_name b +"},
      {"PostChain", Notation::kPostfix, Operators::kTextbook, shapes::rightChain(3000)},
      {"PostProgram", Notation::kPostfix, Operators::kProgram, shapes::random(501, 4)},
      {"In", Notation::kInfix, Operators::kTextbook, "-(a+b)*c^d^e - 12/x"},
      {"InDeep",
       Notation::kInfix,
       Operators::kTextbook,
       std::string(3000, '(') + "a" + std::string(3000, ')') + "+b"},
      {"InProgram", Notation::kInfix, Operators::kProgram, "(a+b)*c+d"},
      {"Pre", Notation::kPrefix, Operators::kTextbook, "* + a b ~ c"},
      {"PreWords", Notation::kPrefix, Operators::kTextbook, "+ 1 1024"},
      {"PreDeep",
       Notation::kPrefix,
       Operators::kTextbook,
       std::string(3000, '+') + "ab" + std::string(2999, 'c')},
      {"PreProgram", Notation::kPrefix, Operators::kProgram, "*+abc"},
  };
  return all;
}

class InArena : public testing::TestWithParam<Input> {
 protected:
  // Made once, by the first read, and never released.
  void SetUp() override { support::ensureSentinel(); }
};

TEST_P(InArena, SameTree) {
  const Input& c = GetParam();
  std::istringstream heapIn(c.text);
  const Tree heap(readExpression(heapIn, c.from, c.set));
  const alloc::Mark before = alloc::mark();
  {
    NodeArena arena;
    std::istringstream in(c.text);
    const node* const t = readExpression(in, c.from, c.set, arena);
    EXPECT_EQ(postfixOf(t), postfixOf(heap.get()));
    EXPECT_EQ(support::describe(t), support::describe(heap.get()));  // tokens and shape
  }
  EXPECT_EQ(alloc::liveSince(before), 0) << "outlived its arena";
}

// Every allocation of a read failing in turn: std::bad_alloc reaches the
// caller, or the read goes on with what it has; either way nothing
// outlives the arena.
TEST_P(InArena, NoMemory) {
  const Input& c = GetParam();
  long allocations = 0;
  {
    NodeArena arena;
    std::istringstream in(c.text);
    const long start = alloc::calls();
    readExpression(in, c.from, c.set, arena);
    allocations = alloc::calls() - start;
  }
  ASSERT_GT(allocations, 0);
  for (long n = 1; n <= allocations; ++n) {
    SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << allocations);
    const alloc::Mark before = alloc::mark();
    {
      NodeArena arena;
      std::istringstream in(c.text);
      alloc::failAt(n);
      try {
        const node* const t = readExpression(in, c.from, c.set, arena);
        alloc::disarm();
        ADD_FAILURE() << "read " << postfixOf(t);
      } catch (const std::bad_alloc&) {
      }
      alloc::disarm();
    }
    EXPECT_EQ(alloc::liveSince(before), 0) << "outlived its arena";
  }
}

INSTANTIATE_TEST_SUITE_P(, InArena, testing::ValuesIn(inputs()), inputName);

// The errors, as the free store's reads throw them.
TEST(Arena, ThrowsAsTheHeapDoes) {
  const std::vector<Input> failing{
      {"PostfixShort", Notation::kPostfix, Operators::kTextbook, "ab+*"},
      {"PostfixLeftOver", Notation::kPostfix, Operators::kTextbook, "12 3 4 +"},
      {"PostfixProgramShort", Notation::kPostfix, Operators::kProgram, "a+"},
      {"InfixUnclosed", Notation::kInfix, Operators::kTextbook, "(a+(b*c)"},
      {"InfixMissing", Notation::kInfix, Operators::kProgram, "a+*b"},
      {"PrefixTrailing", Notation::kPrefix, Operators::kTextbook, "+ 12 3 4"},
      {"PrefixShort", Notation::kPrefix, Operators::kTextbook, "* * 12"},
      {"Nothing", Notation::kPrefix, Operators::kTextbook, " \n"},
  };
  support::ensureSentinel();
  for (const Input& c : failing) {
    SCOPED_TRACE(c.name);
    std::string expected;
    try {
      std::istringstream in(c.text);
      releaseTree(readExpression(in, c.from, c.set));
      ADD_FAILURE() << "read from the free store";
    } catch (const ExpressionError& e) {
      expected = std::to_string(static_cast<int>(e.kind())) + " at " + std::to_string(e.column()) +
                 ": " + e.what();
    }
    const alloc::Mark before = alloc::mark();
    try {
      NodeArena arena;
      std::istringstream in(c.text);
      readExpression(in, c.from, c.set, arena);
      ADD_FAILURE() << "read in the arena";
    } catch (const ExpressionError& e) {
      EXPECT_EQ(std::to_string(static_cast<int>(e.kind())) + " at " + std::to_string(e.column()) +
                    ": " + e.what(),
                expected);
    }
    EXPECT_EQ(alloc::liveSince(before), 0);
  }
}

// The spilling stack against a vector, up and down across its chunks'
// edges, and a push that cannot have its chunk leaving it as it was.
TEST(SpillStack, AsAVectorWould) {
  const alloc::Mark before = alloc::mark();
  {
    SpillStack<std::uint32_t, 4> stack;
    std::vector<std::uint32_t> model;
    std::mt19937 random(5);
    for (int step = 0; step < 200000; ++step) {
      // Drifting up, so that it crosses many chunks both ways.
      if (model.empty() || random() % 16 < 9) {
        const auto v = static_cast<std::uint32_t>(random());
        stack.push(v);
        model.push_back(v);
      } else {
        ASSERT_EQ(stack.pop(), model.back());
        model.pop_back();
      }
      ASSERT_EQ(stack.empty(), model.empty());
    }
    ASSERT_GT(model.size(), 3000U);
    for (int i = 0; i < 3; ++i) {
      model.reserve(model.size() + 10000);  // so that only the stack allocates
      alloc::failAt(1);
      // Pushed until a chunk is due: there the push fails.
      bool failed = false;
      while (!failed) {
        try {
          stack.push(7);
          model.push_back(7);
        } catch (const std::bad_alloc&) {
          failed = true;
        }
      }
      alloc::disarm();
    }
    while (!model.empty()) {
      ASSERT_EQ(stack.pop(), model.back());
      model.pop_back();
    }
    EXPECT_TRUE(stack.empty());
    stack.push(1);  // and a stack left half in chunks releases them
    for (int i = 0; i < 5000; ++i) {
      stack.push(2);
    }
  }
  EXPECT_EQ(alloc::liveSince(before), 0);
}

}  // namespace
