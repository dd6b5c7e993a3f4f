#include "tree-traversal/tree.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <string>

#include "alloc_counter.h"
#include "tree-traversal/tree-traversal.h"
#include "tree_support.h"

namespace {

using support::buildFrom;
using support::describe;
using support::framed;

struct ShapeCase {
  std::string input;
  std::string tree;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class BuildTree : public testing::TestWithParam<ShapeCase> {};

TEST_P(BuildTree, BuildsTheParseTreeOverTheSharedSentinel) {
  node* const root = buildFrom(GetParam().input);
  ASSERT_NE(s_z, nullptr);
  EXPECT_EQ(s_z->l, s_z);
  EXPECT_EQ(s_z->r, s_z);
  EXPECT_NE(root, s_z);
  EXPECT_EQ(describe(root), GetParam().tree);
  support::freeTree(root);
}

INSTANTIATE_TEST_SUITE_P(
    Postfix,
    BuildTree,
    testing::Values(ShapeCase{"ab+", "(+ a b)"},
                    ShapeCase{"ab+\n", "(+ a b)"},
                    ShapeCase{"ab+c*", "(* (+ a b) c)"},
                    ShapeCase{"abc+*", "(* a (+ b c))"},
                    ShapeCase{"ab+cd+*", "(* (+ a b) (+ c d))"},
                    ShapeCase{"a b +\n\n", "(+ a b)"},
                    ShapeCase{"a", "a"},
                    ShapeCase{"\n a \n", "a"},
                    // Only space and newline are skipped: the rest are operands.
                    ShapeCase{"a-+", "(+ a -)"},
                    ShapeCase{"\tb+", "(+ \t b)"},
                    ShapeCase{"a\r*", "(* a \r)"},
                    ShapeCase{std::string("\0\xff+", 3), std::string("(+ \0 \xff)", 7)}));

struct ErrorCase {
  std::string input;
  std::string message;
};

const char* const kUnderflow = "Pop from an empty stack.";
const char* const kLeftOver = "Operands left over at end of input.";

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class BuildTreeRejects : public testing::TestWithParam<ErrorCase> {};

TEST_P(BuildTreeRejects, MalformedInputWithItsOwnErrorReleasingEveryListCell) {
  const alloc::Mark before = alloc::mark();
  try {
    buildFrom(GetParam().input);
    ADD_FAILURE() << "built a tree";
  } catch (const std::underflow_error& e) {
    EXPECT_EQ(e.what(), GetParam().message);
  } catch (const std::runtime_error& e) {
    // Left-over operands are a runtime_error but not an underflow.
    EXPECT_EQ(GetParam().message, kLeftOver);
    EXPECT_EQ(e.what(), GetParam().message);
  }
  // The nodes built so far and the sentinel stay behind, and nothing else.
  const long abandoned = alloc::releaseSince(before, sizeof(node));
  s_z = nullptr;
  EXPECT_EQ(alloc::liveSince(before), 0) << "a list cell outlived the build";
  EXPECT_EQ(abandoned, static_cast<long>(support::expectedBuild(GetParam().input).nodes) + 1);
}

INSTANTIATE_TEST_SUITE_P(TooFewOperands,
                         BuildTreeRejects,
                         testing::Values(ErrorCase{"", kUnderflow},
                                         ErrorCase{" \n \n", kUnderflow},
                                         ErrorCase{"+", kUnderflow},
                                         ErrorCase{"a+", kUnderflow},
                                         ErrorCase{"ab+*", kUnderflow},
                                         ErrorCase{"ab+*c", kUnderflow}));

INSTANTIATE_TEST_SUITE_P(TooManyOperands,
                         BuildTreeRejects,
                         testing::Values(ErrorCase{"ab+c", kLeftOver},
                                         ErrorCase{"abc+", kLeftOver},
                                         ErrorCase{"ab-", kLeftOver},
                                         ErrorCase{"a\tb+", kLeftOver},
                                         ErrorCase{"ab+\r\n", kLeftOver}));

struct ListingCase {
  std::string input;
  std::string postorder;  // nodes in order, before framing
  std::string preorder;
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class Traversal : public testing::TestWithParam<ListingCase> {};

TEST_P(Traversal, PostorderListsEveryNodeChildrenFirst) {
  node* const root = buildFrom(GetParam().input);
  EXPECT_EQ(support::postorderOf(root), framed(GetParam().postorder));
  support::freeTree(root);
}

TEST_P(Traversal, PreorderListsEveryNodeParentFirst) {
  node* const root = buildFrom(GetParam().input);
  EXPECT_EQ(support::preorderOf(root), framed(GetParam().preorder));
  support::freeTree(root);
}

INSTANTIATE_TEST_SUITE_P(BuiltTrees,
                         Traversal,
                         testing::Values(ListingCase{"ab+", "ab+", "+ab"},
                                         ListingCase{"ab+c*", "ab+c*", "*+abc"},
                                         ListingCase{"abc+*", "abc+*", "*a+bc"},
                                         ListingCase{"ab+cd+*", "ab+cd+*", "*+ab+cd"},
                                         ListingCase{"ab*c+de+*", "ab*c+de+*", "*+*abc+de"},
                                         ListingCase{"a", "a", "a"}));

TEST(Visit, FramesTheNodeInSpacesWithoutALineEnd) {
  const node leaf{'x', nullptr, nullptr};
  EXPECT_EQ(support::captureStdout([&leaf] { visit(&leaf); }), " x ");
}

TEST(TraversalLineEnd, ExactlyTheTenBytesOfASum) {
  node* const root = buildFrom("ab+\n");
  EXPECT_EQ(support::postorderOf(root), " a  b  + \n");
  EXPECT_EQ(support::preorderOf(root), " +  a  b \n");
  support::freeTree(root);
}

// Trees that the builder never makes: nodes with one child.
class OneChildTrees : public testing::Test {
 protected:
  void SetUp() override {
    sentinel_.l = &sentinel_;
    sentinel_.r = &sentinel_;
    s_z = &sentinel_;
  }
  void TearDown() override { s_z = nullptr; }

  node* leaf(char c) { return parent(c, s_z, s_z); }
  node* parent(char c, node* l, node* r) {
    node* const t = &nodes_.at(used_++);
    *t = node{c, l, r};
    return t;
  }

 private:
  node sentinel_{};
  std::array<node, 8> nodes_{};
  std::size_t used_ = 0;
};

TEST_F(OneChildTrees, WalkALeftChildAlone) {
  // x over a left child alone, which is the + of a and b.
  node* const root = parent('x', parent('+', leaf('a'), leaf('b')), s_z);
  EXPECT_EQ(support::postorderOf(root), framed("ab+x"));
  EXPECT_EQ(support::preorderOf(root), framed("x+ab"));
}

TEST_F(OneChildTrees, WalkARightChildAlone) {
  node* const root = parent('x', leaf('a'), parent('y', s_z, parent('z', s_z, leaf('b'))));
  EXPECT_EQ(support::postorderOf(root), framed("abzyx"));
  EXPECT_EQ(support::preorderOf(root), framed("xayzb"));
}

}  // namespace
