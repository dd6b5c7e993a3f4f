// Every writer's exact output on a table of trees: the four listings, the
// infix form, the picture and the outline; the infix form on a table of
// precedences, the graphs byte for byte, and the outline in UTF-8. What the
// writers share is in writers_test.cpp.
#include "tree-traversal/views.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>

#include "shapes.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree_support.h"

using namespace tree_traversal;  // the library under test

namespace {

using support::buildFrom;
using support::framed;
using support::inorderOf;
using support::levelorderOf;

// Runs one view into a string and returns its bytes. View takes only the node and the stream, so
// drawTree and writeOutline come here in their form without a level count. The pointer goes to the
// view as it is.
std::string shown(View view, const node* t) {
  std::ostringstream out;
  view(t, out);
  return out.str();
}

// One tree and the text that each writer must give for it. The cases fill this by position and
// nearly all the fields are strings, so two texts swapped in the table still compile and show up
// only as a failed comparison.
struct ViewCase {
  // Ends up as the last part of the test's name, so it has to be unique in the table and made of
  // letters, digits or underscores.
  const char* name;
  // Postfix, one byte to a node. A newline at the end adds no node: WorkedExample has one and its
  // listings do not show it.
  std::string input;
  // framed() adds the spaces around each node and the newline at the end, so "ab+" here stands for
  // the ten bytes " a  b  + \n".
  std::string postorder;  // nodes in order, before framing
  std::string preorder;
  std::string inorder;
  std::string levelorder;
  // Unlike the inorder listing it keeps the grouping: for ab+c* the listing has a+b*c, which reads
  // as another tree, and this has (a+b)*c.
  std::string infix;  // without its newline
  // A node's column is twice its place in inorder. In a+b*c the places 0 to 4 give a column 0, +
  // column 2, b column 4, * column 6 and c column 8. The slash stands one column from the child,
  // and underscores fill the gap up to the parent. Rows end at their last mark, without trailing
  // spaces.
  std::string picture;
  // Each level moves four columns to the right. Below a left child the four begin with a bar,
  // because its sibling is still to come; below a right child they are blank.
  std::string outline;  // as drawn in ASCII
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter, so a
// failure names the case instead of dumping the struct.
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

// GoogleTest makes a new fixture for each test, so Listings and OtherForms each build and own a
// tree, and neither sees what the other's writers did to it.
class Views : public testing::TestWithParam<ViewCase> {
 protected:
  void SetUp() override { root_.reset(buildFrom(GetParam().input)); }
  Tree root_;
};

// The four walks run one after another on the same tree, so a walk that changed it would also
// spoil the listings after it. The checks are EXPECT, so one wrong listing does not hide the
// others.
TEST_P(Views, Listings) {
  const ViewCase& c = GetParam();
  EXPECT_EQ(support::postorderOf(root_.get()), framed(c.postorder));
  EXPECT_EQ(support::preorderOf(root_.get()), framed(c.preorder));
  EXPECT_EQ(inorderOf(root_.get()), framed(c.inorder));
  // Level order puts deeper nodes last, whichever side they are on: in ProductsOfSums, a and b
  // come after d and e, giving *++*cdeab.
  EXPECT_EQ(levelorderOf(root_.get()), framed(c.levelorder));
}

TEST_P(Views, OtherForms) {
  const ViewCase& c = GetParam();
  // The table leaves out the infix form's newline and this adds it; the picture and the outline
  // carry all of theirs in the table.
  EXPECT_EQ(shown(writeInfix, root_.get()), c.infix + "\n");
  EXPECT_EQ(shown(drawTree, root_.get()), c.picture);
  // The ASCII lines depend on the locale in force. A program starts in the "C" locale, and the
  // tests below that switch to UTF-8 put back what they found.
  EXPECT_EQ(shown(writeOutline, root_.get()), c.outline);
}

// The empty first argument leaves the tests without a prefix, as in Views.Listings/WorkedExample.
// In the inputs a hex escape runs on over every hex digit after it, so \x7f may be followed by +
// but not directly by a letter from a to f.
INSTANTIATE_TEST_SUITE_P(
    ,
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
                    // The last printable byte as it is, the next as '?'.
                    ViewCase{"TildeAndDelete",
                             "~\x7f+",
                             "~\x7f+",
                             "+~\x7f",
                             "~+\x7f",
                             "+~\x7f",
                             "~+\x7f",
                             "  +\n"
                             " / \\\n"
                             "~   ?\n",
                             "+\n"
                             "|-- ~\n"
                             "`-- ?\n"},
                    ViewCase{"ProductsOfSums",
                             "ab*c+de+*",
                             "ab*c+de+*",
                             "*+*abc+de",
                             "a*b+c*d+e",
                             "*++*cdeab",
                             "(a*b+c)*(d+e)",
                             "        __*__\n"
                             "       /     \\\n"
                             "    __+       +\n"
                             "   /   \\     / \\\n"
                             "  *     c   d   e\n"
                             " / \\\n"
                             "a   b\n",
                             "*\n"
                             "|-- +\n"
                             "|   |-- *\n"
                             "|   |   |-- a\n"
                             "|   |   `-- b\n"
                             "|   `-- c\n"
                             "`-- +\n"
                             "    |-- d\n"
                             "    `-- e\n"},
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
                    ViewCase{"TabAndMinus",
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

// A smaller table than ViewCase, for the parentheses alone: operators of equal and of different
// precedence, nested on either side.
struct InfixCase {
  const char* name;
  std::string input;
  std::string infix;
};

// Prints the postfix input, since the case's name is already part of the test's name.
void PrintTo(const InfixCase& c, std::ostream* os) { *os << c.input; }

class Infix : public testing::TestWithParam<InfixCase> {};

// With the fewest parentheses that give back the tree.
TEST_P(Infix, Groups) {
  // Precedence decides first: ab+c* needs (a+b)*c, while ab*c+ needs no parentheses and gives
  // a*b+c.
  const Tree root(buildFrom(GetParam().input));
  // At equal precedence the side decides. Infix groups from the left, so ab+c+ is a+b+c, but abc++
  // must be a+(b+c), or it would read back as the first tree.
  EXPECT_EQ(shown(writeInfix, root.get()), GetParam().infix + "\n");
}

INSTANTIATE_TEST_SUITE_P(,
                         Infix,
                         testing::Values(InfixCase{"SumTimesC", "ab+c*", "(a+b)*c"},
                                         InfixCase{"ATimesSum", "abc+*", "a*(b+c)"},
                                         InfixCase{"ProductPlusC", "ab*c+", "a*b+c"},
                                         InfixCase{"APlusProduct", "abc*+", "a+b*c"},
                                         InfixCase{"SumsLeft", "ab+c+", "a+b+c"},
                                         InfixCase{"SumsRight", "abc++", "a+(b+c)"},
                                         InfixCase{"ProductsLeft", "ab*c*", "a*b*c"},
                                         InfixCase{"ProductsRight", "abc**", "a*(b*c)"},
                                         InfixCase{"SumTimesSum", "ab+cd+*", "(a+b)*(c+d)"},
                                         InfixCase{"ThreeFactors", "ab+cd+*e*", "(a+b)*(c+d)*e"},
                                         InfixCase{"NestedRight", "abcd+**", "a*(b*(c+d))"},
                                         InfixCase{"SumInProduct", "abc+d*+", "a+(b+c)*d"},
                                         InfixCase{"Leaf", "a", "a"}),
                         [](const testing::TestParamInfo<InfixCase>& p) { return p.param.name; });

// The whole file as one string. A file that cannot be opened gives an empty string and no error
// here; as an expected graph that matches nothing, since even the empty tree's graph has its
// frame.
std::string fileText(const std::string& path) {
  // Binary, so that line ends and unusual bytes reach the comparison as they are stored.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The parameter is the example's name as it appears in the file names.
class Dot : public testing::TestWithParam<std::string> {};

TEST_P(Dot, Graph) {
  // The macro gives the directory. For odd-labels the expected graph is dot.odd-labels in it, and
  // the tree's postfix is in dot.odd-labels.in beside it.
  const std::string expected = std::string(TREE_TRAVERSAL_EXPECTED) + "/dot." + GetParam();
  const Tree root(buildFrom(fileText(expected + ".in")));
  EXPECT_EQ(shown(writeDot, root.get()), fileText(expected));
}

INSTANTIATE_TEST_SUITE_P(,
                         Dot,
                         testing::Values("worked-example", "odd-labels", "every-byte"),
                         [](const testing::TestParamInfo<std::string>& p) {
                           // worked-example as WorkedExample
                           std::string name;
                           // Test names may not hold a dash, so each one is dropped and the letter
                           // after it made a capital, as is the first letter: odd-labels becomes
                           // OddLabels.
                           bool upper = true;
                           for (const char c : p.param) {
                             if (c != '-') {
                               // The arithmetic holds for lowercase ASCII letters only: 'o' is
                               // 111, and 111 - 97 + 65 is 79, 'O'. A parameter with a digit at
                               // the start or after a dash would need another rule.
                               name += upper ? static_cast<char>(c - 'a' + 'A') : c;
                             }
                             // Set after the character is used, so that it speaks of the next one.
                             upper = c == '-';
                           }
                           return name;
                         });

// The outline follows the character set of the thread's locale.
TEST(Outline, DrawsBoxLinesInUtf8) {
  // Only the character type category comes from C.UTF-8; with a null base the others are those of
  // the "C" locale. The result is null where the system lacks the locale.
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  // Stops before the thread's locale is touched, so there is nothing to put back.
  ASSERT_NE(utf8, nullptr) << "no C.UTF-8 locale";
  const Tree root(buildFrom("ab+c*"));
  // Changes this thread alone and returns the locale it had, which may be the special value that
  // stands for the global one.
  const locale_t saved = uselocale(utf8);
  const std::string outline = shown(writeOutline, root.get());
  // Before freelocale, because a locale must not be freed while a thread uses it, and before the
  // check, so that the ASCII tests find their own locale again whatever the result.
  uselocale(saved);
  freelocale(utf8);
  EXPECT_EQ(outline,
            "*\n"
            "\u251c\u2500\u2500 +\n"
            "\u2502   \u251c\u2500\u2500 a\n"
            "\u2502   \u2514\u2500\u2500 b\n"
            "\u2514\u2500\u2500 c\n");
}

// The sizes that tree-walk checks before it draws: each exactly what the
// view writes, at every depth, in ASCII and in UTF-8.
struct SizeCase {
  const char* name;
  // Postfix, or empty for no tree at all.
  std::string input;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class Sizes : public testing::TestWithParam<SizeCase> {};

// pictureSize and outlineSize give a size without a stream, so each is held against the length of
// what its view really writes for the same root and number of levels.
TEST_P(Sizes, AsWritten) {
  const std::string& input = GetParam().input;
  // The empty input does not go through the builder: the null root is passed to the views and the
  // size functions directly.
  const Tree root(input.empty() ? nullptr : buildFrom(input));
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  ASSERT_NE(utf8, nullptr) << "no C.UTF-8 locale";
  // LC_GLOBAL_LOCALE makes the thread follow the program's global locale, which is "C" unless
  // something has set it. The views and the size functions must run under the same one, since the
  // outline's lines depend on it.
  for (const locale_t charset : {LC_GLOBAL_LOCALE, utf8}) {
    const locale_t saved = uselocale(charset);
    // Cuts above, at and below the bottom of the trees: ab+c* has three levels, so 2 cuts it and 6
    // is more than it has, while a chain of nine operators has ten and is cut even at 6.
    for (const std::size_t levels : {0U, 1U, 2U, 3U, 6U}) {
      std::ostringstream picture;
      drawTree(root.get(), picture, levels);
      std::ostringstream outline;
      writeOutline(root.get(), outline, levels);
      EXPECT_EQ(pictureSize(root.get(), levels), picture.str().size()) << levels << " levels";
      // Bytes, not columns: a box-drawing character takes three bytes in UTF-8, so a branch of
      // three of them and a space is ten bytes, against four in ASCII.
      EXPECT_EQ(outlineSize(root.get(), levels), outline.str().size()) << levels << " levels";
    }
    // At the end of each round, so the thread has left the UTF-8 locale by the time it is freed
    // below.
    uselocale(saved);
  }
  freelocale(utf8);
}

// The shapes differ in where the depth lies. Zigzag turns at every operator, right, left, right
// and left from the root, and has six levels, so the largest cut just takes in all of it.
INSTANTIATE_TEST_SUITE_P(,
                         Sizes,
                         testing::Values(SizeCase{"EmptyTree", ""},
                                         SizeCase{"Leaf", "a"},
                                         SizeCase{"WorkedExample", "ab+c*"},
                                         SizeCase{"LeftChain", shapes::leftChain(9)},
                                         SizeCase{"RightChain", shapes::rightChain(9)},
                                         SizeCase{"Zigzag", "abcd+e*+f**"},
                                         SizeCase{"Balanced", shapes::balanced(63)},
                                         SizeCase{"Random", shapes::random(301, 7)}),
                         [](const testing::TestParamInfo<SizeCase>& p) { return p.param.name; });

}  // namespace
