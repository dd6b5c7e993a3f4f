#include <sys/wait.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"
#include "tree_support.h"

namespace {

using support::framed;

struct RunCase {
  std::string name;
  std::string input;
  std::string out;
  std::string err;
  std::vector<std::string> args;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

const std::string kUnderflow = "Error: Pop from an empty stack.\n";
const std::string kLeftOver = "Error: Operands left over at end of input.\n";

// ab+c+d+...: every operator takes the tree so far as its left operand.
std::string leftChain(int operators) {
  std::string s = "a";
  for (int i = 0; i < operators; ++i) {
    s += static_cast<char>('b' + i % 24);
    s += i % 2 == 0 ? '+' : '*';
  }
  return s;
}

// abc...++: every operator takes the tree so far as its right operand.
std::string rightChain(int operators) {
  std::string s;
  for (int i = 0; i <= operators; ++i) {
    s += static_cast<char>('a' + i % 26);
  }
  for (int i = 0; i < operators; ++i) {
    s += i % 2 == 0 ? '*' : '+';
  }
  return s;
}

std::vector<RunCase> cases() {
  // The postorder listing of a well-formed postfix expression is its input
  // order, so a chain's expected listing is its own input framed.
  const std::string left = leftChain(100000);
  const std::string right = rightChain(100000);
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
      {"OnlySpacesAndNewlines", " \n \n", "", kUnderflow, {}},
      {"LonePlus", "+", "", kUnderflow, {}},
      {"OneOperandShort", "a+", "", kUnderflow, {}},
      {"LeftOverLeaf", "ab+c", "", kLeftOver, {}},
      {"LeftOverTree", "abc+", "", kLeftOver, {}},
      {"MinusIsAnOperand", "ab-", "", kLeftOver, {}},
      {"TabIsAnOperand", "a\tb+", "", kLeftOver, {}},
      {"CarriageReturnIsAnOperand", "ab+\r\n", "", kLeftOver, {}},
      {"LeftChainOf100000", left, framed(left), "", {}},
      {"RightChainOf100000", right, framed(right), "", {}},
  };
}

class Program : public testing::TestWithParam<RunCase> {};

TEST_P(Program, WritesItsListingOrOneErrorLineAndExitsZero) {
  const RunCase& c = GetParam();
  const support::ChildResult r =
      support::runChild(TREE_TRAVERSAL_PROGRAM, c.input, {c.args, {}, RLIM_INFINITY});
  ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status);
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Runs, Program, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<RunCase>& p) { return p.param.name; });

}  // namespace
