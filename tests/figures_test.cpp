// A tree's figures on a table of trees that have them by construction, its
// levels a line each, and the grader's right and wrong answers.
#include "tree-traversal/figures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "shapes.h"
#include "tree-traversal/grader.h"
#include "tree-traversal/tree.h"
#include "tree_support.h"

using namespace tree_traversal;  // the library under test

namespace {

// One row: a postfix expression and the figures its tree must have. Rows are filled by position,
// so swapping two neighbouring numbers or flags still compiles and only shows up as a failed
// expectation.
struct FigureCase {
  const char* name;
  std::string input;
  // Height counts levels, so a lone leaf has height 1; width is the node count of the fullest
  // level. Operators are binary, so each row has operands = operators + 1 and nodes = the sum of
  // both: ab+c* gives 2 + 3 = 5.
  std::uint64_t nodes, operators, operands, height, width;
  bool perfect, complete, balanced;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FigureCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.name; }

class Figured : public testing::TestWithParam<FigureCase> {};

TEST_P(Figured, AsBuilt) {
  const FigureCase& c = GetParam();
  const Tree tree(support::buildFrom(c.input));
  const Figures f = figuresOf(tree.get());
  EXPECT_EQ(f.nodes, c.nodes);
  EXPECT_EQ(f.operators, c.operators);
  EXPECT_EQ(f.operands, c.operands);
  EXPECT_EQ(f.height, c.height);
  EXPECT_EQ(f.width, c.width);
  EXPECT_EQ(f.perfect, c.perfect);
  EXPECT_EQ(f.complete, c.complete);
  EXPECT_EQ(f.balanced, c.balanced);
}

// The empty first argument leaves the suite without a prefix, and the last one names each test
// after its row, so row names must be unique and made of letters, digits or underscores. The shape
// helpers count differently: leftChain(4) has 4 operators and so 9 nodes, while balanced(1023) has
// 1023 nodes, which fill 10 levels, the last with 512.
INSTANTIATE_TEST_SUITE_P(
    ,
    Figured,
    testing::Values(
        FigureCase{"Leaf", "a", 1, 0, 1, 1, 1, true, true, true},
        FigureCase{"WorkedExample", "ab+c*", 5, 2, 3, 3, 2, false, true, true},
        FigureCase{"Perfect", "ab+cd+*", 7, 3, 4, 3, 4, true, true, true},
        // Full but the last level, whose two nodes are as far left as they go.
        FigureCase{"Complete", "ab+cd+*ef+*", 11, 5, 6, 4, 4, false, true, true},
        // The last level's nodes on the right: balanced, not complete.
        FigureCase{"BalancedOnly", "ab*cd+e+*", 9, 4, 5, 4, 4, false, false, true},
        // Not balanced: at the root, the subtrees differ by two levels.
        FigureCase{"Lopsided", "ab+c+d+", 7, 3, 4, 4, 2, false, false, false},
        FigureCase{"LeftChain", shapes::leftChain(4), 9, 4, 5, 5, 2, false, false, false},
        FigureCase{"RightChain", shapes::rightChain(4), 9, 4, 5, 5, 2, false, false, false},
        FigureCase{
            "BigPerfect", shapes::balanced(1023), 1023, 511, 512, 10, 512, true, true, true}),
    [](const testing::TestParamInfo<FigureCase>& p) { return std::string(p.param.name); });

// No tree is built here, so the sentinel is requested explicitly before the call. The three shape
// flags hold vacuously: with no nodes, no level can have a gap.
TEST(FiguresOf, TheEmptyTree) {
  support::ensureSentinel();
  const Figures f = figuresOf(nullptr);
  EXPECT_EQ(f.nodes, 0U);
  EXPECT_EQ(f.height, 0U);
  EXPECT_TRUE(f.perfect && f.complete && f.balanced);
}

TEST(Stats, AreKeyValueLines) {
  const Tree tree(support::buildFrom("ab+c*"));
  std::ostringstream out;
  writeStats(tree.get(), out);
  // The whole text is compared, which fixes the order of the lines and the final newline too.
  EXPECT_EQ(
      out.str(),
      "nodes: 5\noperators: 2\noperands: 3\nheight: 3 levels, 2 edges\nwidth: 2\nperfect: no\n"
      "complete: yes\nbalanced: yes\n");
}

// The height in both of the textbooks' counts, a word in the singular
// where the count is one.
TEST(Stats, HeightInLevelsAndEdges) {
  // One, two and three levels put the singular on each side in turn; zero edges takes the plural.
  for (const auto& [input, height] : {std::pair{"a", "1 level, 0 edges"},
                                      std::pair{"ab+", "2 levels, 1 edge"},
                                      std::pair{"abc++", "3 levels, 2 edges"}}) {
    const Tree tree(support::buildFrom(input));
    std::ostringstream out;
    writeStats(tree.get(), out);
    // The newlines pin the match to a whole line. Without the last one, "1 edge" would also be
    // found in "1 edges".
    EXPECT_NE(out.str().find(std::string("\nheight: ") + height + "\n"), std::string::npos)
        << out.str();
  }
}

TEST(Levels, AreALineEach) {
  const Tree tree(support::buildFrom("ab+cd+*e*"));
  std::ostringstream out;
  writeLevels(tree.get(), out);
  // Each node has a blank on either side, so neighbours stand two blanks apart. The leaf e has no
  // children, and the line below its own marks no gap for them.
  EXPECT_EQ(out.str(), " * \n *  e \n +  + \n a  b  c  d \n");
}

struct GradeCase {
  const char* name;
  Answering view;
  std::string answer;
  // The grader's full message, compared exactly; "right" also serves as the expected verdict.
  std::string says;
};

void PrintTo(const GradeCase& c, std::ostream* os) { *os << c.name; }

class Graded : public testing::TestWithParam<GradeCase> {};

// Held against the views of ab+c*.
TEST_P(Graded, Answer) {
  const Tree tree(support::buildFrom("ab+c*"));
  const Grade g = grade(tree.get(), GetParam().view, GetParam().answer);
  EXPECT_EQ(g.says, GetParam().says);
  // The flag is derived from the expected message, so verdict and wording cannot drift apart.
  EXPECT_EQ(g.right, GetParam().says == "right");
}

// In the wrong rows the score is the matched nodes over the longer sequence: PostWrong matches 3
// of 5, InLong 5 of 6. Nodes are aligned, not just compared place by place: in LevelWrong, *+abc
// against *+cab skips c and finds it again at the end, so 4 of 5 match. Infix answers are compared
// as trees, with places counted in preorder, which is why redundant parentheses are still right.
INSTANTIATE_TEST_SUITE_P(
    ,
    Graded,
    testing::Values(
        GradeCase{"PostRight", Answering::kPostorder, "ab+c*", "right"},
        GradeCase{"PostSpaced", Answering::kPostorder, " a  b  +  c  * ", "right"},
        GradeCase{"PostLoose", Answering::kPostorder, "a b + c *", "right"},
        GradeCase{
            "PostWrong",
            Answering::kPostorder,
            "abc+*",
            "wrong, score 0.6: node 3: expected '+', the answer has 'c'; node 4: expected 'c', the "
            "answer has '+'"},
        GradeCase{"PreRight", Answering::kPreorder, "*+abc", "right"},
        GradeCase{"PreShort",
                  Answering::kPreorder,
                  "*+ab",
                  "wrong, score 0.8: node 5: expected 'c', the answer ends"},
        GradeCase{"InRight", Answering::kInorder, "a+b*c", "right"},
        GradeCase{"InLong",
                  Answering::kInorder,
                  "a+b*cd",
                  "wrong, score 0.8333: node 6: expected the end, the answer has 'd'"},
        GradeCase{"LevelRight", Answering::kLevelorder, "*+cab", "right"},
        GradeCase{
            "LevelWrong",
            Answering::kLevelorder,
            "*+abc",
            "wrong, score 0.8: node 3: expected 'c', the answer skips it; node 6: expected the "
            "end, the answer has 'c'"},
        GradeCase{"InfixRight", Answering::kInfix, "(a+b)*c", "right"},
        GradeCase{"InfixExtra", Answering::kInfix, "((a+b)*c)", "right"},
        GradeCase{"InfixSpaced", Answering::kInfix, "( a + b ) * c", "right"},
        GradeCase{
            "InfixWrong",
            Answering::kInfix,
            "a+b*c",
            "wrong, score 0.8: node 1 in preorder: expected '*', the answer skips it; after node "
            "3 in preorder: expected nothing, the answer has '*'; the key groups "
            "a+b first, the answer b*c"},
        GradeCase{"InfixOtherOperand",
                  Answering::kInfix,
                  "(a+d)*c",
                  "wrong, score 0.8: node 4 in preorder: expected 'b', the answer has 'd'; the key "
                  "groups a+b first, the answer a+d"}),
    [](const testing::TestParamInfo<GradeCase>& p) { return std::string(p.param.name); });

// An infix answer that is no expression throws.
TEST(GradeOf, UnreadableInfix) {
  const Tree tree(support::buildFrom("ab+c*"));
  // Three distinct failures: a parenthesis never closed, two operands with no operator between
  // them, and an operator without its right operand. The last also has two adjacent operands, yet
  // must be reported as MissingOperands.
  EXPECT_THROW(grade(tree.get(), Answering::kInfix, "(a+b"), UnmatchedParenthesis);
  EXPECT_THROW(grade(tree.get(), Answering::kInfix, "a b"), OperandsLeftOver);
  EXPECT_THROW(grade(tree.get(), Answering::kInfix, "ab+"), MissingOperands);
}

}  // namespace
