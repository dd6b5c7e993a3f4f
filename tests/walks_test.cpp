// The walks and the node writer in-process: the listings' exact bytes, the
// forms on the standard streams, trees walked out of turn, and trees with
// nodes of one child, which the builder never makes. Their listings of a
// table of trees are in views_test.cpp, what they share with every writer
// in writers_test.cpp.
#include "tree-traversal/tree-traversal.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <ios>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tree-traversal/tree.h"
#include "tree_support.h"

using namespace tree_traversal;  // the library under test

namespace {

using support::buildFrom;
using support::framed;

TEST(Visit, FramesANodeInSpaces) {
  const node leaf{'x', nullptr, nullptr};
  std::ostringstream out;
  visit(&leaf, out);
  EXPECT_EQ(out.str(), " x ");
  out.setstate(std::ios_base::badbit);
  EXPECT_THROW(visit(&leaf, out), StreamError);
  EXPECT_EQ(out.str(), " x ") << "a bad stream was written";
}

TEST(Listing, OfASumIsTenBytes) {
  const Tree root(buildFrom("ab+\n"));
  EXPECT_EQ(support::postorderOf(root.get()), " a  b  + \n");
  EXPECT_EQ(support::preorderOf(root.get()), " +  a  b \n");
}

TEST(Listing, OnStandardStreams) {
  node* root = nullptr;
  {
    const std::string bytes = "ab+c*\n";
    const support::StdinFrom in(bytes);
    root = buildTree();
  }
  const Tree tree(root);
  const node leaf{'x', nullptr, nullptr};
  EXPECT_EQ(support::captureStdout([&leaf] { visit(&leaf); }), " x ");
  EXPECT_EQ(support::captureStdout([root] { traversePostorder(root); }), framed("ab+c*"));
  EXPECT_EQ(support::captureStdout([root] { traversePreorder(root); }), framed("*+abc"));
  EXPECT_EQ(support::captureStdout([root] { traverseInorder(root); }), framed("a+b*c"));
  EXPECT_EQ(support::captureStdout([root] { traverseLevelorder(root); }), framed("*+cab"));
}

// Each build used to bring a sentinel of its own, and a walk of an earlier
// tree then never found its end.
TEST(Listing, OfATreeBuiltBefore) {
  node* const first = buildFrom("ab+c*");
  node* const sentinel = s_z;
  node* const second = buildFrom("abc+*");
  EXPECT_EQ(s_z, sentinel) << "a second build replaced the sentinel";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    EXPECT_EQ(support::preorderOf(second), framed("*a+bc"));
    EXPECT_EQ(support::postorderOf(first), framed("ab+c*"));
    EXPECT_EQ(support::postorderOf(second), framed("abc+*"));
    EXPECT_EQ(support::preorderOf(first), framed("*+abc"));
  }
  releaseTree(first);
  EXPECT_EQ(support::postorderOf(second), framed("abc+*"));
  releaseTree(second);
}

// Trees that the builder never makes: nodes with one child.
class OneChild : public testing::Test {
 protected:
  void SetUp() override {
    sentinel_.l = &sentinel_;
    sentinel_.r = &sentinel_;
    saved_ = s_z;
    s_z = &sentinel_;
  }
  void TearDown() override { s_z = saved_; }

  node* leaf(char c) { return parent(c, s_z, s_z); }
  node* parent(char c, node* l, node* r) {
    node* const t = &nodes_.at(used_++);
    *t = node{c, l, r};
    return t;
  }

 private:
  node* saved_ = nullptr;
  node sentinel_{};
  std::array<node, 8> nodes_{};
  std::size_t used_ = 0;
};

TEST_F(OneChild, OnTheLeft) {
  // x over a left child alone, which is the + of a and b.
  node* const root = parent('x', parent('+', leaf('a'), leaf('b')), s_z);
  EXPECT_EQ(support::postorderOf(root), framed("ab+x"));
  EXPECT_EQ(support::preorderOf(root), framed("x+ab"));
  EXPECT_EQ(support::inorderOf(root), framed("a+bx"));
  EXPECT_EQ(support::levelorderOf(root), framed("x+ab"));
}

// A node with a right child alone, at each level: the level-order walk
// queues no missing child.
TEST_F(OneChild, RightChildrenAlone) {
  node* const root = parent('x', s_z, parent('y', s_z, leaf('a')));
  EXPECT_EQ(support::postorderOf(root), framed("ayx"));
  EXPECT_EQ(support::preorderOf(root), framed("xya"));
  EXPECT_EQ(support::inorderOf(root), framed("xya"));
  EXPECT_EQ(support::levelorderOf(root), framed("xya"));
}

TEST_F(OneChild, OnTheRight) {
  node* const root = parent('x', leaf('a'), parent('y', s_z, parent('z', s_z, leaf('b'))));
  EXPECT_EQ(support::postorderOf(root), framed("abzyx"));
  EXPECT_EQ(support::preorderOf(root), framed("xayzb"));
  EXPECT_EQ(support::inorderOf(root), framed("axyzb"));
  EXPECT_EQ(support::levelorderOf(root), framed("xayzb"));
}

}  // namespace
