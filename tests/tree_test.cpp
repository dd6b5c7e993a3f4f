#include "tree-traversal/tree.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <ios>
#include <iostream>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <system_error>
#include <utility>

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

// The first byte of standard input that cannot be read: every read from it
// fails as the file stream's does, with the system's error code.
class FailingInput : public std::streambuf {
 public:
  explicit FailingInput(std::string bytes) : bytes_(std::move(bytes)) {
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  }

 protected:
  int_type underflow() override {
    throw std::ios_base::failure("read failed", std::error_code(EIO, std::system_category()));
  }

 private:
  std::string bytes_;
};

TEST(BuildTreeReadFailure, IsReportedAsSuchAtAnyPointReleasingEveryListCell) {
  const std::string input = "ab+c*";
  for (std::size_t readable = 0; readable <= input.size(); ++readable) {
    SCOPED_TRACE(testing::Message() << readable << " bytes read");
    FailingInput failing(input.substr(0, readable));
    const alloc::Mark before = alloc::mark();
    support::redirect(std::cin, failing, [] {
      try {
        buildTree();
        ADD_FAILURE() << "built a tree from a failed read";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot read standard input: Input/output error.");
      }
    });
    alloc::releaseSince(before, sizeof(node));
    s_z = nullptr;
    EXPECT_EQ(alloc::liveSince(before), 0) << "a list cell outlived the build";
  }
}

struct WalkCase {
  const char* name;
  void (*walk)(node*);
  std::string listing;  // of ab+cd+*
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class WriteFailure : public testing::TestWithParam<WalkCase> {
 protected:
  // Walks the tree of ab+cd+* into the given output and returns the error
  // that the walk ended with, noting whether it left a list cell behind.
  std::string walkInto(support::FailingOutput& out) {
    node* const root = buildFrom("ab+cd+*");
    std::string error;
    error.reserve(100);  // so that keeping the message allocates nothing
    const alloc::Mark before = alloc::mark();
    support::redirect(std::cout, out, [&] {
      try {
        GetParam().walk(root);
      } catch (const std::runtime_error& e) {
        error = e.what();
      }
      streamMarkedBad_ = std::cout.bad();
    });
    cellsLeft_ = alloc::liveSince(before);
    support::freeTree(root);
    return error;
  }

  bool streamMarkedBad_ = false;
  long cellsLeft_ = 0;
};

TEST_P(WriteFailure, AtAnyByteStopsTheWalkThereWithOneErrorAndNoFurtherWrite) {
  const std::string& listing = GetParam().listing;
  for (std::size_t budget = 0; budget < listing.size(); ++budget) {
    SCOPED_TRACE(testing::Message() << "fails after " << budget << " bytes");
    support::FailingOutput out(budget, support::FailingOutput::Fails::kWrite);
    EXPECT_EQ(walkInto(out), "Cannot write standard output: No space left on device.");
    EXPECT_EQ(out.taken(), listing.substr(0, budget));
    EXPECT_EQ(out.handedAfterFailure(), 0U);
    EXPECT_TRUE(streamMarkedBad_) << "the flush at exit would try the stream again";
    EXPECT_EQ(cellsLeft_, 0) << "a list cell outlived the walk";
  }
}

TEST_P(WriteFailure, OnTheFlushAtTheLineEndIsAnErrorToo) {
  support::FailingOutput out(0, support::FailingOutput::Fails::kFlush);
  EXPECT_EQ(walkInto(out), "Cannot write standard output: Input/output error.");
  EXPECT_EQ(out.taken(), GetParam().listing);
  EXPECT_TRUE(streamMarkedBad_);
  EXPECT_EQ(cellsLeft_, 0);
}

INSTANTIATE_TEST_SUITE_P(
    BothWalks,
    WriteFailure,
    testing::Values(WalkCase{"Postorder", &traversePostorder, framed("ab+cd+*")},
                    WalkCase{"Preorder", &traversePreorder, framed("*+ab+cd")}),
    [](const testing::TestParamInfo<WalkCase>& p) { return p.param.name; });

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
