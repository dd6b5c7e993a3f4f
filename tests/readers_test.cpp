// The readers in-process: the trees that each notation's reader makes,
// every error with its kind and place, the trees that remain, what a failed
// read and every failed allocation leave behind, and depths that no
// recursion could reach.
#include "tree-traversal/readers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <iterator>
#include <new>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "alloc_counter.h"
#include "lib/reader_input.h"
#include "shapes.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/views.h"
#include "tree_support.h"

using namespace tree_traversal;  // the library under test

namespace {

using Kind = ExpressionError::Kind;
using support::describe;

node* read(const std::string& bytes, Notation from) { return support::buildFrom(bytes, from); }

struct TreeCase {
  const char* name;
  Notation from;
  std::string input;
  std::string tree;  // as support::describe writes it
};

void PrintTo(const TreeCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class Reads : public testing::TestWithParam<TreeCase> {};

TEST_P(Reads, TheTree) {
  const Tree root(read(GetParam().input, GetParam().from));
  EXPECT_EQ(describe(root.get()), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(
    ,
    Reads,
    testing::Values(
        TreeCase{"InfixLeaf", Notation::kInfix, "a", "a"},
        TreeCase{"InfixSum", Notation::kInfix, "a+b", "(+ a b)"},
        TreeCase{"InfixWorked", Notation::kInfix, "(a+b)*c", "(* (+ a b) c)"},
        TreeCase{"InfixTimesFirst", Notation::kInfix, "a+b*c", "(+ a (* b c))"},
        TreeCase{"InfixTimesLast", Notation::kInfix, "a*b+c", "(+ (* a b) c)"},
        TreeCase{"InfixSumsLeft", Notation::kInfix, "a+b+c", "(+ (+ a b) c)"},
        TreeCase{"InfixProductsLeft", Notation::kInfix, "a*b*c", "(* (* a b) c)"},
        TreeCase{"InfixGrouped", Notation::kInfix, "a+(b+c)", "(+ a (+ b c))"},
        TreeCase{"InfixExtraParens", Notation::kInfix, "((a))*(((b)+c))", "(* a (+ b c))"},
        TreeCase{"InfixBlanks", Notation::kInfix, " ( a +\nb ) * c \n", "(* (+ a b) c)"},
        TreeCase{"InfixMixed", Notation::kInfix, "a*b+c*d*e+f", "(+ (+ (* a b) (* (* c d) e)) f)"},
        // Every byte that is not a blank, an operator or a parenthesis is an
        // operand.
        TreeCase{"InfixOddOperands", Notation::kInfix, "\t*-+\r", "(+ (* \t -) \r)"},
        TreeCase{"PrefixLeaf", Notation::kPrefix, "a", "a"},
        TreeCase{"PrefixWorked", Notation::kPrefix, "*+abc", "(* (+ a b) c)"},
        TreeCase{"PrefixRight", Notation::kPrefix, "+a*bc", "(+ a (* b c))"},
        TreeCase{"PrefixListing", Notation::kPrefix, " *  +  a  b  c \n", "(* (+ a b) c)"},
        TreeCase{"PrefixOddOperands", Notation::kPrefix, "+(\t", "(+ ( \t)"},
        TreeCase{"PostfixByNotation", Notation::kPostfix, "ab+c*", "(* (+ a b) c)"}),
    [](const testing::TestParamInfo<TreeCase>& p) { return std::string(p.param.name); });

struct ErrorCase {
  const char* name;
  Notation from;
  std::string input;
  Kind kind;
  std::uint64_t line;
  std::uint64_t column;
  char byte;
  std::uint64_t count;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class Refuses : public testing::TestWithParam<ErrorCase> {
 protected:
  void SetUp() override { support::ensureSentinel(); }
};

// With its kind, place and byte, as the standard type that the kind is
// thrown as, and nothing left behind.
TEST_P(Refuses, AtPlace) {
  const ErrorCase& c = GetParam();
  const alloc::Mark before = alloc::mark();
  try {
    releaseTree(read(c.input, c.from));
    ADD_FAILURE() << "read a tree";
  } catch (const ExpressionError& e) {
    EXPECT_EQ(e.kind(), c.kind);
    EXPECT_EQ(e.line(), c.line);
    EXPECT_EQ(e.column(), c.column);
    EXPECT_EQ(e.byte(), c.byte);
    EXPECT_EQ(e.count(), c.count);
    const bool missing = c.kind == Kind::kTooFewOperands || c.kind == Kind::kNothingToBuild ||
                         c.kind == Kind::kOperandMissing;
    const bool unmatched =
        c.kind == Kind::kUnclosedParenthesis || c.kind == Kind::kUnopenedParenthesis;
    EXPECT_EQ(dynamic_cast<const MissingOperands*>(&e) != nullptr, missing);
    EXPECT_EQ(dynamic_cast<const UnmatchedParenthesis*>(&e) != nullptr, unmatched);
    EXPECT_EQ(dynamic_cast<const OperandsLeftOver*>(&e) != nullptr, !missing && !unmatched);
    EXPECT_NE(dynamic_cast<const std::runtime_error*>(&e), nullptr);
  }
  EXPECT_EQ(alloc::liveSince(before), 0) << "a node or a cell outlived the read";
}

INSTANTIATE_TEST_SUITE_P(
    ,
    Refuses,
    testing::Values(
        // Postfix: the operator at fault, or the place after the last node.
        ErrorCase{"PostfixOneShort", Notation::kPostfix, "a+", Kind::kTooFewOperands, 1, 2, '+', 1},
        ErrorCase{
            "PostfixOnLine2", Notation::kPostfix, "ab\n+*", Kind::kTooFewOperands, 2, 2, '*', 1},
        ErrorCase{"PostfixLeftOver",
                  Notation::kPostfix,
                  "ab+c\n\n",
                  Kind::kOperandsLeftOver,
                  1,
                  5,
                  '\0',
                  2},
        ErrorCase{"PostfixLeftAcross",
                  Notation::kPostfix,
                  "a\n  b",
                  Kind::kOperandsLeftOver,
                  2,
                  4,
                  '\0',
                  2},
        ErrorCase{
            "PostfixNothing", Notation::kPostfix, " \n", Kind::kNothingToBuild, 1, 1, '\0', 0},
        // Infix.
        ErrorCase{"InfixEndsShort", Notation::kInfix, "a+", Kind::kOperandMissing, 1, 3, '\0', 0},
        ErrorCase{
            "InfixTwoOperators", Notation::kInfix, "a+*b", Kind::kOperandMissing, 1, 3, '*', 0},
        ErrorCase{"InfixStartsShort", Notation::kInfix, "*a", Kind::kOperandMissing, 1, 1, '*', 0},
        ErrorCase{"InfixEmptyParens", Notation::kInfix, "()", Kind::kOperandMissing, 1, 2, ')', 0},
        ErrorCase{
            "InfixShortInside", Notation::kInfix, "(a+)", Kind::kOperandMissing, 1, 4, ')', 0},
        ErrorCase{
            "InfixEndsOnLine2", Notation::kInfix, "a\n+\n", Kind::kOperandMissing, 2, 2, '\0', 0},
        ErrorCase{
            "InfixTwoOperands", Notation::kInfix, "a b", Kind::kOperatorMissing, 1, 3, 'b', 0},
        ErrorCase{
            "InfixOperandParen", Notation::kInfix, "a(b)", Kind::kOperatorMissing, 1, 2, '(', 0},
        ErrorCase{"InfixMinus", Notation::kInfix, "a-b", Kind::kOperatorMissing, 1, 2, '-', 0},
        ErrorCase{
            "InfixParenOperand", Notation::kInfix, "(a)b", Kind::kOperatorMissing, 1, 4, 'b', 0},
        ErrorCase{
            "InfixUnclosed", Notation::kInfix, "(a+b", Kind::kUnclosedParenthesis, 1, 1, '(', 0},
        ErrorCase{"InfixInnermost",
                  Notation::kInfix,
                  "(a*\n(b+c",
                  Kind::kUnclosedParenthesis,
                  2,
                  1,
                  '(',
                  0},
        ErrorCase{
            "InfixOuterOpen", Notation::kInfix, "((a)*b", Kind::kUnclosedParenthesis, 1, 1, '(', 0},
        ErrorCase{
            "InfixUnopened", Notation::kInfix, "a+b)", Kind::kUnopenedParenthesis, 1, 4, ')', 0},
        ErrorCase{"InfixNothing", Notation::kInfix, "", Kind::kNothingToBuild, 1, 1, '\0', 0},
        ErrorCase{
            "InfixOnlyBlanks", Notation::kInfix, " \n \n", Kind::kNothingToBuild, 1, 1, '\0', 0},
        // Prefix: the innermost operator still short, or what comes after.
        ErrorCase{"PrefixLone", Notation::kPrefix, "+", Kind::kTooFewOperands, 1, 1, '+', 0},
        ErrorCase{"PrefixOneShort", Notation::kPrefix, "+a", Kind::kTooFewOperands, 1, 1, '+', 1},
        ErrorCase{
            "PrefixInnermost", Notation::kPrefix, "*a\n+b", Kind::kTooFewOperands, 2, 1, '+', 1},
        ErrorCase{"PrefixOuter", Notation::kPrefix, "*+ab", Kind::kTooFewOperands, 1, 1, '*', 1},
        ErrorCase{"PrefixTrailing", Notation::kPrefix, "+abc", Kind::kTrailingInput, 1, 4, 'c', 0},
        ErrorCase{
            "PrefixTwoLeaves", Notation::kPrefix, "a\n b", Kind::kTrailingInput, 2, 2, 'b', 0},
        ErrorCase{
            "PrefixNothing", Notation::kPrefix, "\n\n", Kind::kNothingToBuild, 1, 1, '\0', 0}),
    [](const testing::TestParamInfo<ErrorCase>& p) { return std::string(p.param.name); });

std::vector<std::string> remainingOf(const std::string& input) {
  try {
    releaseTree(read(input, Notation::kPostfix));
  } catch (const OperandsLeftOver& e) {
    return e.remaining();
  }
  return {"no error"};
}

// The trees left to right, in infix.
TEST(Remaining, InInfix) {
  EXPECT_EQ(remainingOf("ab+cd*"), (std::vector<std::string>{"a+b", "c*d"}));
  EXPECT_EQ(remainingOf("ab+c-"), (std::vector<std::string>{"a+b", "c", "-"}));
}

TEST(Remaining, FirstFiveOfMany) {
  const std::string operands = "abcdefgh";
  try {
    releaseTree(read(operands, Notation::kPostfix));
    ADD_FAILURE() << "read a tree";
  } catch (const OperandsLeftOver& e) {
    EXPECT_EQ(e.count(), 8U);
    EXPECT_EQ(e.remaining(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  }
}

TEST(Remaining, CutInTheMiddle) {
  // A sum of 101 operands, then one more: "a+b+c+...", 201 bytes in infix.
  const std::string chain = shapes::leftChain(100);
  Tree tree(read(chain, Notation::kPostfix));
  std::ostringstream infix;
  writeInfix(tree.get(), infix);
  const std::string whole = infix.str().substr(0, infix.str().size() - 1);
  const std::vector<std::string> remaining = remainingOf(chain + "z");
  ASSERT_EQ(remaining.size(), 2U);
  EXPECT_EQ(remaining[0], whole.substr(0, 20) + "..." + whole.substr(whole.size() - 20));
  EXPECT_EQ(remaining[1], "z");
}

TEST(Remaining, CopyWithTheError) {
  try {
    releaseTree(read("abc", Notation::kPostfix));
  } catch (const OperandsLeftOver& e) {
    OperandsLeftOver copy = e;
    copy = e;  // and assigned
    EXPECT_EQ(copy.remaining(), e.remaining());
    EXPECT_STREQ(copy.what(), "Operands left over at end of input.");
  }
}

// A failed read, or a stream that has failed already, is the stream's
// error in every notation, never the end of the expression.
class ReadFails : public testing::TestWithParam<Notation> {};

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

TEST_P(ReadFails, AtAnyByte) {
  support::ensureSentinel();
  const std::string input = GetParam() == Notation::kInfix ? "(a+b)*c" : "*+abc";
  for (std::size_t readable = 0; readable <= input.size(); ++readable) {
    SCOPED_TRACE(testing::Message() << readable << " bytes read");
    FailingInput failing(input.substr(0, readable));
    std::istream in(&failing);
    const alloc::Mark before = alloc::mark();
    try {
      releaseTree(buildTree(in, GetParam()));
      ADD_FAILURE() << "read a tree";
    } catch (const StreamError& e) {
      EXPECT_STREQ(e.what(), "Cannot read input: Input/output error.");
    }
    EXPECT_TRUE(in.bad());
    EXPECT_EQ(alloc::liveSince(before), 0);
  }
}

TEST_P(ReadFails, FailedAlready) {
  const std::string input = "a";
  support::BytesIn in(input);
  in.setstate(std::ios_base::failbit);
  EXPECT_THROW(releaseTree(buildTree(in, GetParam())), StreamError);
  EXPECT_EQ(in.rdbuf()->in_avail(), 1) << "a byte was read from a failed stream";
}

// A read that succeeds leaves errno as the caller had it.
TEST_P(ReadFails, NotAndKeepsErrno) {
  const std::string input = GetParam() == Notation::kInfix ? "a*(b+c)" : "*a+bc";
  support::BytesIn in(input);
  errno = EDOM;
  const Tree tree(buildTree(in, GetParam()));
  EXPECT_EQ(errno, EDOM);
  EXPECT_TRUE(in.eof());
}

// An error leaves the stream just after the token at fault, as a reader
// of one byte at a time would, whatever it has read ahead in the buffer.
struct LeftCase {
  const char* name;
  Notation from;
  Operators operators;
  std::string input;
  std::string rest;  // what the stream still holds
};

void PrintTo(const LeftCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class LeavesAfter : public testing::TestWithParam<LeftCase> {};

TEST_P(LeavesAfter, Fault) {
  const LeftCase& c = GetParam();
  support::BytesIn in(c.input);
  EXPECT_THROW(releaseTree(readExpression(in, c.from, c.operators)), ExpressionError);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in.rdbuf()), {}), c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    ,
    LeavesAfter,
    testing::Values(
        LeftCase{"InfixUnopened", Notation::kInfix, Operators::kProgram, "a+b)c*d", "c*d"},
        LeftCase{"InfixOperand", Notation::kInfix, Operators::kTextbook, "x1 y2+3", "+3"},
        LeftCase{"InfixAfterLines", Notation::kInfix, Operators::kTextbook, "a\n+\n)b", "b"},
        LeftCase{"PrefixTrailing", Notation::kPrefix, Operators::kProgram, "+ab cd", "d"}),
    [](const testing::TestParamInfo<LeftCase>& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(,
                         ReadFails,
                         testing::Values(Notation::kInfix, Notation::kPrefix),
                         [](const testing::TestParamInfo<Notation>& p) {
                           return p.param == Notation::kInfix ? "Infix" : "Prefix";
                         });

struct Written {
  const char* name;
  Notation from;
  View write;
};

void PrintTo(const Written& w, std::ostream* os) { *os << w.name; }

class Deep : public testing::TestWithParam<Written> {};

// A chain of a hundred thousand operators either way, written in the
// notation and read back on a 64 KiB thread stack, is the same tree.
TEST_P(Deep, ChainsReadBack) {
  for (const std::string& chain : {shapes::leftChain(100000), shapes::rightChain(100000)}) {
    const Tree tree(support::buildFrom(chain));
    std::ostringstream written;
    GetParam().write(tree.get(), written);
    const std::string text = written.str();
    std::string postfix;
    support::onSmallStack(std::size_t{64} << 10, [&] {
      const Tree back(read(text, GetParam().from));
      std::ostringstream out;
      writePostfix(back.get(), out);
      postfix = out.str();
    });
    EXPECT_EQ(postfix, chain + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(,
                         Deep,
                         testing::Values(Written{"Infix", Notation::kInfix, writeInfix},
                                         Written{"Prefix", Notation::kPrefix, writePrefix}),
                         [](const testing::TestParamInfo<Written>& p) {
                           return std::string(p.param.name);
                         });

class NoMemory : public testing::TestWithParam<Written> {
 protected:
  void SetUp() override { support::ensureSentinel(); }
};

// Every allocation of a read failing in turn: std::bad_alloc reaches the
// caller, or the read goes on with what it has, and nothing is left behind
// either way.
TEST_P(NoMemory, AtEachAllocation) {
  const std::string input =
      GetParam().from == Notation::kInfix ? "((a+b)*c+d*(e+f))*g" : "*+*+abc*d+efg";
  const long start = alloc::calls();
  releaseTree(read(input, GetParam().from));
  const long allocations = alloc::calls() - start;
  ASSERT_GT(allocations, 0);
  for (long n = 1; n <= allocations; ++n) {
    SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << allocations);
    const alloc::Mark before = alloc::mark();
    alloc::failAt(n);
    EXPECT_THROW(releaseTree(read(input, GetParam().from)), std::bad_alloc);
    alloc::disarm();
    EXPECT_EQ(alloc::liveSince(before), 0) << "a node or a cell outlived the failure";
  }
}

INSTANTIATE_TEST_SUITE_P(,
                         NoMemory,
                         testing::Values(Written{"Infix", Notation::kInfix, writeInfix},
                                         Written{"Prefix", Notation::kPrefix, writePrefix}),
                         [](const testing::TestParamInfo<Written>& p) {
                           return std::string(p.param.name);
                         });

// A set of operators read: the textbook's reading of those alone, and
// another operator an error at its token that names the set, with nothing
// left behind; every allocation failing leaves nothing either.
TEST(OperatorSets, ReadOrRefuse) {
  support::ensureSentinel();
  const struct {
    const char* set;
    const char* text;
    const char* postfix;  // the tree, or "" where it is refused
    std::uint64_t column;
    Notation from;
    char op;
  } cases[] = {
      {"+-*/", "(a+b)/c-d", "ab+c/d-", 0, Notation::kInfix, '\0'},
      {"-", "-a-b", "a~b-", 0, Notation::kInfix, '\0'},
      {"+*", "a*b-c", "", 4, Notation::kInfix, '-'},  // a set, not the program's reading
      {"+", "-a", "", 1, Notation::kInfix, '-'},
      {"^*", "ab^c*", "ab^c*", 0, Notation::kPostfix, '\0'},
      {"/+-", "x1 y2 % 3 +", "", 7, Notation::kPostfix, '%'},
      {"+", "a~", "", 2, Notation::kPostfix, '~'},
      {"%", "% 12 5", "12 5 %", 0, Notation::kPrefix, '\0'},
      {"%", "+ 12 5", "", 1, Notation::kPrefix, '+'},
      {"^%*/-+", "^ a % b c", "abc%^", 0, Notation::kPrefix, '\0'},  // all: the textbook's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const alloc::Mark before = alloc::mark();
    try {
      std::istringstream in(c.text);
      const Tree t(readExpression(in, c.from, c.set));
      std::ostringstream out;
      writePostfix(t.get(), out);
      EXPECT_EQ(out.str(), std::string(c.postfix) + "\n");
    } catch (const OperatorNotInSet& e) {
      EXPECT_STREQ(c.postfix, "");
      EXPECT_EQ(e.kind(), Kind::kOperatorNotInSet);
      EXPECT_EQ(e.column(), c.column);
      EXPECT_EQ(e.byte(), c.op);
      EXPECT_EQ(e.set(), *operatorSetNamed(c.set));
    }
    EXPECT_EQ(alloc::liveSince(before), 0);
  }
  std::istringstream in("ab+");
  EXPECT_THROW(readExpression(in, Notation::kPostfix, "+x"), std::invalid_argument);
  EXPECT_THROW(readExpression(in, Notation::kPostfix, "++"), std::invalid_argument);
  EXPECT_THROW(readExpression(in, Notation::kPostfix, ""), std::invalid_argument);
  const std::string text = "(a+b)*(c-d)/e";
  long allocations = 0;
  {
    std::istringstream once(text);
    const long start = alloc::calls();
    releaseTree(readExpression(once, Notation::kInfix, "+-*/"));
    allocations = alloc::calls() - start;
  }
  for (long n = 1; n <= allocations; ++n) {
    const alloc::Mark before = alloc::mark();
    std::istringstream again(text);
    alloc::failAt(n);
    EXPECT_THROW(releaseTree(readExpression(again, Notation::kInfix, "+-*/")), std::bad_alloc);
    alloc::disarm();
    EXPECT_EQ(alloc::liveSince(before), 0) << "allocation " << n;
  }
}

// The readers keep the places of what waits, for the error that it never
// comes to. Places as a reader gives them: offsets rising, lines of 700
// places each, so that a line runs past what the stack holds in itself,
// and a last one past 32 bits of line and column.
std::vector<Place> placesOnLines(std::uint64_t count) {
  std::vector<Place> places;
  std::uint64_t line = 1;
  std::uint64_t start = 0;
  for (std::uint64_t i = 1; i <= count; ++i) {
    const std::uint64_t offset = 3 * i;
    if (i % 700 == 0) {
      ++line;
      start = offset - 1;
    }
    places.push_back(Place{offset, line, offset - start});
  }
  const std::uint64_t far = std::uint64_t{1} << 36;
  places.push_back(Place{far + 5, far, 6});
  return places;
}

void expectSame(const Place& got, const Place& want) {
  EXPECT_EQ(got.offset, want.offset);
  EXPECT_EQ(got.line, want.line);
  EXPECT_EQ(got.column, want.column);
}

// Each place given back as it was given, with what was kept beside it, in
// pushes and pops that cross the edges of lines and of what the stack
// holds in itself, back and forth.
TEST(PlaceStack, GivesEachPlaceBack) {
  struct Beside {
    std::size_t index;
  };
  const std::vector<Place> places = placesOnLines(3000);
  PlaceStackWith<Beside> stack;
  std::size_t size = 0;  // the places[0, size) pushed
  std::uint32_t random = 1;
  const auto popped = [&stack, &places, &size] {
    Beside beside{};
    expectSame(stack.pop(&beside), places[--size]);
    EXPECT_EQ(beside.index, size);
  };
  for (int step = 0; step < 40000; ++step) {
    random = random * 1103515245U + 12345U;
    // Mostly up in the first half, mostly down in the second.
    const bool up = ((random >> 16) % 8) < (step < 20000 ? 5U : 3U);
    if (up && size < places.size()) {
      stack.push(places[size], Beside{size});
      ++size;
    } else if (size > 0) {
      SCOPED_TRACE(testing::Message() << "step " << step);
      popped();
    }
    ASSERT_EQ(stack.empty(), size == 0 ? 1 : 0);
  }
  while (size > 0) {
    popped();
  }
  EXPECT_EQ(stack.empty(), 1);
}

// A push whose memory fails leaves the stack as it was, and nothing
// outlives the stack.
TEST(PlaceStack, FailedPushIsNoOp) {
  const std::vector<Place> places = placesOnLines(1500);
  const auto pushAll = [&places](PlaceStack& stack) {
    std::size_t pushed = 0;
    try {
      for (const Place& p : places) {
        stack.push(p);
        ++pushed;
      }
    } catch (const std::bad_alloc&) {
    }
    return pushed;
  };
  long allocations = 0;  // of the pushes, once the stack is made
  {
    PlaceStack stack;
    const long start = alloc::calls();
    ASSERT_EQ(pushAll(stack), places.size());
    allocations = alloc::calls() - start;
  }
  ASSERT_GT(allocations, 0);  // where the places spill out of the stack itself
  for (long n = 1; n <= allocations; ++n) {
    SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << allocations);
    const alloc::Mark before = alloc::mark();
    {
      PlaceStack stack;
      alloc::failAt(n);
      std::size_t pushed = pushAll(stack);
      alloc::disarm();
      ASSERT_LT(pushed, places.size());
      // Goes on where it failed.
      stack.push(places[pushed++]);
      while (pushed > 0) {
        expectSame(stack.pop(), places[--pushed]);
      }
      EXPECT_EQ(stack.empty(), 1);
    }
    EXPECT_EQ(alloc::liveSince(before), 0);
  }
}

// The trees that remain are put into words as the error is made: a failed
// allocation there is std::bad_alloc, with every node released all the
// same.
TEST(Remaining, OutOfMemory) {
  support::ensureSentinel();
  const std::string input = "ab+cd*e";
  const long start = alloc::calls();
  EXPECT_THROW(releaseTree(read(input, Notation::kPostfix)), OperandsLeftOver);
  const long allocations = alloc::calls() - start;
  for (long n = 1; n <= allocations; ++n) {
    SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << allocations);
    const alloc::Mark before = alloc::mark();
    alloc::failAt(n);
    EXPECT_THROW(releaseTree(read(input, Notation::kPostfix)), std::bad_alloc);
    alloc::disarm();
    EXPECT_EQ(alloc::liveSince(before), 0);
  }
}

}  // namespace
