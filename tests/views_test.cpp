// Every view of a tree, the in-order and level-order walks with them: exact
// output on a table of trees, the empty tree, failures of the output, and
// depths that a recursion could not reach.
#include "tree-traversal/views.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "alloc_counter.h"
#include "shapes.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree_support.h"

namespace {

using support::buildFrom;
using support::framed;
using support::inorderOf;
using support::levelorderOf;

template <class View>
std::string shown(View view, const node* t) {
  std::ostringstream out;
  view(t, out);
  return out.str();
}

struct ViewCase {
  const char* name;
  std::string input;
  std::string postorder;  // nodes in order, before framing
  std::string preorder;
  std::string inorder;
  std::string levelorder;
  std::string infix;  // without its newline
  std::string picture;
  std::string outline;  // as drawn in ASCII
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class Views : public testing::TestWithParam<ViewCase> {
 protected:
  void SetUp() override { root_ = buildFrom(GetParam().input); }
  void TearDown() override { releaseTree(root_); }
  node* root_ = nullptr;
};

TEST_P(Views, ListTheNodesInEachOrder) {
  const ViewCase& c = GetParam();
  EXPECT_EQ(support::postorderOf(root_), framed(c.postorder));
  EXPECT_EQ(support::preorderOf(root_), framed(c.preorder));
  EXPECT_EQ(inorderOf(root_), framed(c.inorder));
  EXPECT_EQ(levelorderOf(root_), framed(c.levelorder));
}

TEST_P(Views, WriteTheInfixFormThePictureAndTheOutline) {
  const ViewCase& c = GetParam();
  EXPECT_EQ(shown(writeInfix, root_), c.infix + "\n");
  EXPECT_EQ(shown(drawTree, root_), c.picture);
  EXPECT_EQ(shown(writeOutline, root_), c.outline);
}

INSTANTIATE_TEST_SUITE_P(
    Trees,
    Views,
    testing::Values(ViewCase{"WorkedExample",
                             "ab+c*\n",
                             "ab+c*",
                             "*+abc",
                             "a+b*c",
                             "*+cab",
                             "(a+b)*c",
                             "    __*\n"
                             "   /   \\\n"
                             "  +     c\n"
                             " / \\\n"
                             "a   b\n",
                             "*\n"
                             "|-- +\n"
                             "|   |-- a\n"
                             "|   `-- b\n"
                             "`-- c\n"},
                    ViewCase{"Sum",
                             "ab+",
                             "ab+",
                             "+ab",
                             "a+b",
                             "+ab",
                             "a+b",
                             "  +\n"
                             " / \\\n"
                             "a   b\n",
                             "+\n"
                             "|-- a\n"
                             "`-- b\n"},
                    ViewCase{"RightNested",
                             "abc+*",
                             "abc+*",
                             "*a+bc",
                             "a*b+c",
                             "*a+bc",
                             "a*(b+c)",
                             "  *__\n"
                             " /   \\\n"
                             "a     +\n"
                             "     / \\\n"
                             "    b   c\n",
                             "*\n"
                             "|-- a\n"
                             "`-- +\n"
                             "    |-- b\n"
                             "    `-- c\n"},
                    ViewCase{"TwoSums",
                             "ab+cd+*",
                             "ab+cd+*",
                             "*+ab+cd",
                             "a+b*c+d",
                             "*++abcd",
                             "(a+b)*(c+d)",
                             "    __*__\n"
                             "   /     \\\n"
                             "  +       +\n"
                             " / \\     / \\\n"
                             "a   b   c   d\n",
                             "*\n"
                             "|-- +\n"
                             "|   |-- a\n"
                             "|   `-- b\n"
                             "`-- +\n"
                             "    |-- c\n"
                             "    `-- d\n"},
                    ViewCase{"SingleLeaf", "a", "a", "a", "a", "a", "a", "a\n", "a\n"},
                    ViewCase{"LeftChain",
                             "ab+c*d+",
                             "ab+c*d+",
                             "+*+abcd",
                             "a+b*c+d",
                             "+*d+cab",
                             "(a+b)*c+d",
                             "        __+\n"
                             "       /   \\\n"
                             "    __*     d\n"
                             "   /   \\\n"
                             "  +     c\n"
                             " / \\\n"
                             "a   b\n",
                             "+\n"
                             "|-- *\n"
                             "|   |-- +\n"
                             "|   |   |-- a\n"
                             "|   |   `-- b\n"
                             "|   `-- c\n"
                             "`-- d\n"},
                    ViewCase{"RightChain",
                             "abcd*+*",
                             "abcd*+*",
                             "*a+b*cd",
                             "a*b+c*d",
                             "*a+b*cd",
                             "a*(b+c*d)",
                             "  *__\n"
                             " /   \\\n"
                             "a     +__\n"
                             "     /   \\\n"
                             "    b     *\n"
                             "         / \\\n"
                             "        c   d\n",
                             "*\n"
                             "|-- a\n"
                             "`-- +\n"
                             "    |-- b\n"
                             "    `-- *\n"
                             "        |-- c\n"
                             "        `-- d\n"},
                    ViewCase{"MixedOperators",
                             "ab*cd*+ef+gh+**",
                             "ab*cd*+ef+gh+**",
                             "*+*ab*cd*+ef+gh",
                             "a*b+c*d*e+f*g+h",
                             "*+***++abcdefgh",
                             "(a*b+c*d)*((e+f)*(g+h))",
                             "        ______*______\n"
                             "       /             \\\n"
                             "    __+__           __*__\n"
                             "   /     \\         /     \\\n"
                             "  *       *       +       +\n"
                             " / \\     / \\     / \\     / \\\n"
                             "a   b   c   d   e   f   g   h\n",
                             "*\n"
                             "|-- +\n"
                             "|   |-- *\n"
                             "|   |   |-- a\n"
                             "|   |   `-- b\n"
                             "|   `-- *\n"
                             "|       |-- c\n"
                             "|       `-- d\n"
                             "`-- *\n"
                             "    |-- +\n"
                             "    |   |-- e\n"
                             "    |   `-- f\n"
                             "    `-- +\n"
                             "        |-- g\n"
                             "        `-- h\n"},
                    // The picture and the outline show unprintable bytes as '?'; the
                    // listings and the infix form keep them.
                    ViewCase{"TabAndMinusOperands",
                             "\t-+",
                             "\t-+",
                             "+\t-",
                             "\t+-",
                             "+\t-",
                             "\t+-",
                             "  +\n"
                             " / \\\n"
                             "?   -\n",
                             "+\n"
                             "|-- ?\n"
                             "`-- -\n"},
                    ViewCase{"BytesAboveAscii",
                             "\x80\xff*",
                             "\x80\xff*",
                             "*\x80\xff",
                             "\x80*\xff",
                             "*\x80\xff",
                             "\x80*\xff",
                             "  *\n"
                             " / \\\n"
                             "?   ?\n",
                             "*\n"
                             "|-- ?\n"
                             "`-- ?\n"}),
    [](const testing::TestParamInfo<ViewCase>& p) { return p.param.name; });

struct InfixCase {
  std::string input;
  std::string infix;
};

void PrintTo(const InfixCase& c, std::ostream* os) { *os << c.input; }

class Infix : public testing::TestWithParam<InfixCase> {};

TEST_P(Infix, HasTheFewestParenthesesThatGiveBackTheTree) {
  node* const root = buildFrom(GetParam().input);
  EXPECT_EQ(shown(writeInfix, root), GetParam().infix + "\n");
  releaseTree(root);
}

INSTANTIATE_TEST_SUITE_P(Precedence,
                         Infix,
                         testing::Values(InfixCase{"ab+c*", "(a+b)*c"},
                                         InfixCase{"abc+*", "a*(b+c)"},
                                         InfixCase{"ab*c+", "a*b+c"},
                                         InfixCase{"abc*+", "a+b*c"},
                                         InfixCase{"ab+c+", "a+b+c"},
                                         InfixCase{"abc++", "a+(b+c)"},
                                         InfixCase{"ab*c*", "a*b*c"},
                                         InfixCase{"abc**", "a*(b*c)"},
                                         InfixCase{"ab+cd+*", "(a+b)*(c+d)"},
                                         InfixCase{"ab+cd+*e*", "(a+b)*(c+d)*e"},
                                         InfixCase{"abcd+**", "a*(b*(c+d))"},
                                         InfixCase{"abc+d*+", "a+(b+c)*d"},
                                         InfixCase{"a", "a"}));

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Dot : public testing::TestWithParam<std::string> {};

TEST_P(Dot, IsTheGraphExpected) {
  const std::string expected = std::string(TREE_TRAVERSAL_EXPECTED) + "/dot." + GetParam();
  node* const root = buildFrom(fileText(expected + ".in"));
  EXPECT_EQ(shown(writeDot, root), fileText(expected));
  releaseTree(root);
}

INSTANTIATE_TEST_SUITE_P(Graphs, Dot, testing::Values("worked-example", "odd-labels"));

TEST(EmptyTree, IsTheLineEndAloneInEveryListingAndNothingInThePictures) {
  support::ensureSentinel();
  for (node* const empty : {static_cast<node*>(nullptr), s_z}) {
    SCOPED_TRACE(empty == nullptr ? "null" : "s_z");
    EXPECT_EQ(support::postorderOf(empty), "\n");
    EXPECT_EQ(support::preorderOf(empty), "\n");
    EXPECT_EQ(inorderOf(empty), "\n");
    EXPECT_EQ(levelorderOf(empty), "\n");
    EXPECT_EQ(shown(writeInfix, empty), "\n");
    EXPECT_EQ(shown(drawTree, empty), "");
    EXPECT_EQ(shown(writeOutline, empty), "");
    EXPECT_EQ(shown(writeDot, empty),
              "digraph expression {\n  ordering=out;\n  node [shape=circle];\n}\n");
    EXPECT_EQ(shown(static_cast<void (*)(const node*, std::ostream&)>(visit), empty), "");
  }
}

// The outline follows the character set of the thread's locale.
TEST(Outline, DrawsBoxLinesWhereTheLocaleIsUtf8) {
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  ASSERT_NE(utf8, nullptr) << "no C.UTF-8 locale";
  node* const root = buildFrom("ab+c*");
  const locale_t saved = uselocale(utf8);
  const std::string outline = shown(writeOutline, root);
  uselocale(saved);
  freelocale(utf8);
  EXPECT_EQ(outline,
            "*\n"
            "\u251c\u2500\u2500 +\n"
            "\u2502   \u251c\u2500\u2500 a\n"
            "\u2502   \u2514\u2500\u2500 b\n"
            "\u2514\u2500\u2500 c\n");
  releaseTree(root);
}

using ViewFunction = void (*)(node*, std::ostream&);

struct NamedView {
  const char* name;
  ViewFunction view;
};

void PrintTo(const NamedView& v, std::ostream* os) { *os << v.name; }

const NamedView kEveryView[] = {
    {"Inorder", traverseInorder},
    {"Levelorder", traverseLevelorder},
    {"Infix", [](node* t, std::ostream& out) { writeInfix(t, out); }},
    {"Picture", [](node* t, std::ostream& out) { drawTree(t, out); }},
    {"Outline", [](node* t, std::ostream& out) { writeOutline(t, out); }},
    {"Dot", [](node* t, std::ostream& out) { writeDot(t, out); }},
};

class ViewWriteFailure : public testing::TestWithParam<NamedView> {
 protected:
  void SetUp() override {
    root_ = buildFrom("ab+cd+*");
    std::ostringstream out;
    GetParam().view(root_, out);
    full_ = out.str();
  }
  void TearDown() override { releaseTree(root_); }

  // The error that showing the tree into `out` ends with, noting whether
  // anything that the view made outlived it.
  std::string errorOf(std::ostream& out) {
    std::string error;
    error.reserve(100);  // so that keeping the message allocates nothing
    const alloc::Mark before = alloc::mark();
    try {
      GetParam().view(root_, out);
    } catch (const StreamError& e) {
      error = e.what();
    }
    left_ = alloc::liveSince(before);
    return error;
  }

  node* root_ = nullptr;
  std::string full_;
  long left_ = 0;
};

TEST_P(ViewWriteFailure, AtAnyByteStopsThereWithTheWalksErrorAndNothingLeftBehind) {
  for (std::size_t budget = 0; budget < full_.size(); ++budget) {
    SCOPED_TRACE(testing::Message() << "fails after " << budget << " bytes");
    support::FailingOutput failing(budget, support::FailingOutput::Fails::kWrite);
    std::ostream out(&failing);
    EXPECT_EQ(errorOf(out), "Cannot write output: No space left on device.");
    EXPECT_EQ(failing.taken(), full_.substr(0, budget));
    EXPECT_TRUE(out.bad());
    EXPECT_EQ(left_, 0) << "something the view made outlived it";
    EXPECT_EQ(errorOf(out), "Cannot write output: Input/output error.");
    EXPECT_EQ(failing.handedAfterFailure(), 0U);
  }
}

TEST_P(ViewWriteFailure, OnTheFlushAtTheEndIsAnErrorToo) {
  support::FailingOutput failing(0, support::FailingOutput::Fails::kFlush);
  std::ostream out(&failing);
  EXPECT_EQ(errorOf(out), "Cannot write output: Input/output error.");
  EXPECT_EQ(failing.taken(), full_);
  EXPECT_TRUE(out.bad());
}

INSTANTIATE_TEST_SUITE_P(EveryView,
                         ViewWriteFailure,
                         testing::ValuesIn(kEveryView),
                         [](const testing::TestParamInfo<NamedView>& p) { return p.param.name; });

class DeepTrees : public testing::TestWithParam<NamedView> {};

// The pictures are as wide as the tree is deep, so they get chains of a
// thousand operators, which still no recursion of that depth fits; the
// other views a hundred thousand.
TEST_P(DeepTrees, AreShownWithoutRecursionLeaningEitherWay) {
  const std::string name = GetParam().name;
  const std::size_t operators = name == "Picture" || name == "Outline" ? 1000 : 100000;
  for (const std::string& input : {shapes::leftChain(operators), shapes::rightChain(operators)}) {
    node* const root = buildFrom(input);
    support::onSmallStack(std::size_t{64} << 10, [root] {
      // Off the stack: the buffer alone would fill it.
      const auto out = std::make_unique<support::Discarded>();
      GetParam().view(root, *out);
    });
    releaseTree(root);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryView,
                         DeepTrees,
                         testing::ValuesIn(kEveryView),
                         [](const testing::TestParamInfo<NamedView>& p) { return p.param.name; });

}  // namespace
