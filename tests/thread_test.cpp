// Several threads at once, from a start at which no tree has been built:
// each builds, walks in every order, shows and releases trees of its own,
// and all of them walk one shared tree together. Built with ThreadSanitizer
// by the tsan preset, which reports any race between them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shapes.h"
#include "tree-traversal/arena.h"
#include "tree-traversal/readers.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/views.h"
#include "tree_support.h"

using namespace tree_traversal;  // the library under test

namespace {

using support::framed;

constexpr int kThreads = 8;

// Every listing and view of a tree, one after the other.
std::string everyViewOf(const node* root) {
  std::ostringstream out;
  traversePostorder(root, out);
  traversePreorder(root, out);
  traverseInorder(root, out);
  traverseLevelorder(root, out);
  writeInfix(root, out);
  drawTree(root, out);
  writeOutline(root, out);
  writeDot(root, out);
  return out.str();
}

// Runs f(i) on kThreads threads, released together so that their first
// calls meet.
template <class F>
void onThreadsAtOnce(F f) {
  std::atomic<int> waiting{kThreads};
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&waiting, &f, i] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) {
        std::this_thread::yield();
      }
      f(i);
    });
  }
  for (std::thread& t : threads) {
    t.join();
  }
}

// From a fresh start, at which no tree exists.
TEST(Threads, EachWithTreesOfItsOwn) {
  ASSERT_EQ(s_z, nullptr) << "a tree was built before the threads started";
  const std::vector<std::string> inputs{
      "ab+c*\n", "abc+*", shapes::leftChain(200), shapes::rightChain(200), shapes::random(999, 7)};
  std::vector<int> failures(kThreads, 0);
  onThreadsAtOnce([&inputs, &failures](int i) {
    for (int round = 0; round < 20; ++round) {
      const std::string& input = inputs[static_cast<std::size_t>(round + i) % inputs.size()];
      node* const root = support::buildFrom(input);
      std::ostringstream post;
      traversePostorder(root, post);
      if (post.str() != framed(support::nodeBytes(input))) {
        ++failures[static_cast<std::size_t>(i)];
      }
      everyViewOf(root);
      releaseTree(root);
    }
  });
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
  ASSERT_NE(s_z, nullptr);
  EXPECT_EQ(s_z->l, s_z);
  EXPECT_EQ(s_z->r, s_z);
  EXPECT_EQ(s_z->info, '\0');
}

TEST(Threads, WalkOneTreeTogether) {
  node* const root = support::buildFrom(shapes::random(2001, 3));
  const std::string expected = everyViewOf(root);
  std::vector<int> same(kThreads, 0);
  onThreadsAtOnce([root, &expected, &same](int i) {
    same[static_cast<std::size_t>(i)] = everyViewOf(root) == expected ? 1 : 0;
  });
  EXPECT_EQ(same, std::vector<int>(kThreads, 1));
  releaseTree(root);
}

// Each thread reads into arenas of its own, in every notation, with the
// readers' words, and releases each with its arena.
TEST(Threads, EachWithArenasOfItsOwn) {
  const std::vector<std::pair<Notation, std::string>> inputs{
      {Notation::kPostfix, "x1 y2 + 3.5 ~ *"},
      {Notation::kPostfix, shapes::rightChain(300)},
      {Notation::kInfix, "-(a+b)*c^d^e - 12/x"},
      {Notation::kPrefix, "* + a b ~ c"}};
  std::vector<std::string> expected;
  for (const auto& [from, text] : inputs) {
    std::istringstream in(text);
    const Tree t(readExpression(in, from, Operators::kTextbook));
    expected.push_back(everyViewOf(t.get()));
  }
  std::vector<int> failures(kThreads, 0);
  onThreadsAtOnce([&inputs, &expected, &failures](int i) {
    for (std::size_t round = 0; round < 20; ++round) {
      const std::size_t k = (round + static_cast<std::size_t>(i)) % inputs.size();
      NodeArena arena;
      std::istringstream in(inputs[k].second);
      const node* const t = readExpression(in, inputs[k].first, Operators::kTextbook, arena);
      if (everyViewOf(t) != expected[k]) {
        ++failures[static_cast<std::size_t>(i)];
      }
    }
  });
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

}  // namespace
