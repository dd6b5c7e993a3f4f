// The values in-process: exact integers and fractions, each operator's
// rules and each error at its node, names given values, the bound of the
// terms, the decimal forms, and the places of nodes in their text.
#include "tree-traversal/values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

#include "tree-traversal/readers.h"
#include "tree-traversal/tokens.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/views.h"

using namespace tree_traversal;  // the library under test

namespace {

using Kind = ValueError::Kind;

// Reads with the textbook operators, so a test that later locates a node in the same text must
// pass the same notation and operator set. The returned Tree must outlive node pointers taken from
// it; in a call such as evaluate(read(...).get()) the temporary lasts until the full expression
// ends, which is long enough.
Tree read(const std::string& text, Notation from = Notation::kInfix) {
  std::istringstream in(text);
  return Tree(readExpression(in, from, Operators::kTextbook));
}

struct ValueCase {
  const char* infix;
  // A whole value stands alone, and a fraction is followed by its decimal form only where that
  // ends: 1/1024 has one, -1/3 has none.
  const char* shown;  // as --value writes it
};

class Values : public testing::TestWithParam<ValueCase> {};

// The same in every notation: the infix read, and its postfix and prefix
// forms read back.
TEST_P(Values, AreExact) {
  const ValueCase& c = GetParam();
  const Tree tree = read(c.infix);
  // With x = -3, x*x-x is 9 + 3 = 12.
  const Names names{{"x", {-3, 1}}};
  EXPECT_EQ(shownValue(evaluate(tree.get(), names)), c.shown);
  // Both writers must have the same function type, or the braced list of pairs has no single
  // element type to deduce.
  for (const auto& [write, from] :
       {std::pair{&writePostfix, Notation::kPostfix}, std::pair{&writePrefix, Notation::kPrefix}}) {
    std::ostringstream form;
    write(tree.get(), form);
    SCOPED_TRACE(form.str());
    EXPECT_EQ(shownValue(evaluate(read(form.str(), from).get(), names)), c.shown);
  }
}

// Results come in lowest terms: (2+5)*(3-6)/(7*8) is -21/56, hence -3/8. Powers group from the
// right, so 2^3^2 is 2^9 = 512, and bind tighter than a leading minus, so -2^2 is -4. The power of
// -1 has an exponent of 2^63 - 1, far too large for one multiplication per unit; being odd, it
// gives -1.
INSTANTIATE_TEST_SUITE_P(,
                         Values,
                         testing::Values(ValueCase{"(2+5)*(3-6)/(7*8)", "-3/8 = -0.375"},
                                         ValueCase{"5*(6+2)-12/4", "37"},
                                         ValueCase{"7/2", "7/2 = 3.5"},
                                         ValueCase{"1/3+1/6", "1/2 = 0.5"},
                                         ValueCase{"-1/3", "-1/3"},
                                         ValueCase{"2^3^2", "512"},
                                         ValueCase{"(2^3)^2", "64"},
                                         ValueCase{"-2^2", "-4"},
                                         ValueCase{"(-2)^2", "4"},
                                         ValueCase{"2^-1", "1/2 = 0.5"},
                                         ValueCase{"2^-2", "1/4 = 0.25"},
                                         ValueCase{"(1+2*3)*4", "28"},
                                         ValueCase{"(2/3)^-2", "9/4 = 2.25"},
                                         ValueCase{"--3", "3"},
                                         ValueCase{"3.5*2", "7"},
                                         ValueCase{".5+0.25", "3/4 = 0.75"},
                                         ValueCase{"7%3", "1"},
                                         ValueCase{"-7%3", "-1"},  // the dividend's sign
                                         ValueCase{"7%-3", "1"},
                                         ValueCase{"x*x-x", "12"},
                                         ValueCase{"1/1024", "1/1024 = 0.0009765625"},
                                         ValueCase{"(-1)^9223372036854775807", "-1"},
                                         ValueCase{"9223372036854775807-1", "9223372036854775806"},
                                         ValueCase{"1/9223372036854775807",
                                                   "1/9223372036854775807"}));

struct ErrorCase {
  const char* infix;
  Kind kind;
  const char* at;  // the token of the node at fault
};

class ValueErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ValueErrors, AtTheirNode) {
  const ErrorCase& c = GetParam();
  // Declared outside the try block because the caught error refers to a node of this tree, which
  // must still exist when the handler reads its token.
  const Tree tree = read(c.infix);
  try {
    // x is 1/2 here, which makes 2^x a fractional exponent and x%2 a remainder of a fraction.
    evaluate(tree.get(), {{"x", {1, 2}}});
    FAIL() << "a value";
  } catch (const ValueError& e) {
    EXPECT_EQ(e.kind(), c.kind) << e.what();
    EXPECT_EQ(tokenOf(e.at()), c.at) << e.what();
  }
}

// The bound on terms is 2^63 - 1 in either direction: -9223372036854775807-1 is refused although
// -2^63 would fit a signed 64-bit integer. 3037000500 squared is 9223372037000250000, just past
// the bound. A literal that is too big is reported at the operand itself, not at an operator.
INSTANTIATE_TEST_SUITE_P(
    ,
    ValueErrors,
    testing::Values(ErrorCase{"4/(2-2)", Kind::kDivisionByZero, "/"},
                    ErrorCase{"4%0", Kind::kDivisionByZero, "%"},
                    ErrorCase{"0^0", Kind::kZeroToZero, "^"},
                    ErrorCase{"0^-1", Kind::kZeroToNegative, "^"},
                    ErrorCase{"2^x", Kind::kWholeExponent, "^"},
                    ErrorCase{"x%2", Kind::kWholeOperands, "%"},
                    ErrorCase{"2^63", Kind::kTooBig, "^"},
                    ErrorCase{"9223372036854775807+1", Kind::kTooBig, "+"},
                    ErrorCase{"-9223372036854775807-1", Kind::kTooBig, "-"},
                    ErrorCase{"9223372036854775808", Kind::kTooBig, "9223372036854775808"},
                    ErrorCase{"3037000500*3037000500", Kind::kTooBig, "*"},
                    ErrorCase{"y+1", Kind::kNoValue, "y"},
                    ErrorCase{"3.5.2+1", Kind::kNotANumber, "3.5.2"},
                    ErrorCase{"2x*3", Kind::kNotANumber, "2x"},
                    ErrorCase{"$+1", Kind::kNotANumber, "$"}));

// A chain of a million nodes has its value without recursion.
TEST(Evaluation, OfADeepChain) {
  std::string text;
  for (int i = 0; i < 500000; ++i) {
    text += "1 ";
  }
  // Starts at 1 because n operands need n - 1 binary operators. With the operators all at the end,
  // the tree leans right, 1+(1+(1+...)), about 500000 levels deep.
  for (int i = 1; i < 500000; ++i) {
    text += "+ ";
  }
  EXPECT_EQ(evaluate(read(text, Notation::kPostfix).get()), (Fraction{500000, 1}));
}

// A name given twice takes the later value, wherever it stands.
TEST(Names, TheLaterStands) {
  const Tree tree = read("x-y");
  // x is 2, so 2 - 5 = -3; in the next line the last x is 1, giving 1 - 5 = -4.
  EXPECT_EQ(evaluate(tree.get(), {{"x", {1, 1}}, {"y", {5, 1}}, {"x", {2, 1}}}), (Fraction{-3, 1}));
  EXPECT_EQ(evaluate(tree.get(), {{"y", {5, 1}}, {"x", {2, 1}}, {"x", {1, 1}}}), (Fraction{-4, 1}));
}

TEST(Numbers, AsLetTakesThem) {
  EXPECT_EQ(numberOf("-3", true), (Fraction{-3, 1}));
  EXPECT_EQ(numberOf("2.50"), (Fraction{5, 2}));
  EXPECT_EQ(numberOf("-3"), std::nullopt);  // a sign only where allowed
  EXPECT_EQ(numberOf("x"), std::nullopt);
  EXPECT_EQ(numberOf("1.2.3"), std::nullopt);
  EXPECT_EQ(numberOf("99999999999999999999"), std::nullopt);
  // Zeros that end the decimals, however many.
  EXPECT_EQ(numberOf("1.0000000000000000000"), (Fraction{1, 1}));
  // Trailing zeros must not count towards the denominator: a power of ten for every decimal
  // written would pass the bound, though the value is only 5/2.
  EXPECT_EQ(numberOf("2.5000000000000000000000"), (Fraction{5, 2}));
  // Fractions, where a sign is allowed: a number over a whole number.
  EXPECT_EQ(numberOf("1/2", true), (Fraction{1, 2}));
  EXPECT_EQ(numberOf("-3/8", true), (Fraction{-3, 8}));
  EXPECT_EQ(numberOf("6/4", true), (Fraction{3, 2}));
  // The part above the slash may have decimals, the part below may not: 0.5/2 is 1/4, while 1/2.5
  // is refused below.
  EXPECT_EQ(numberOf("0.5/2", true), (Fraction{1, 4}));
  for (const char* refused : {"1/2", "1/0", "1/-2", "1/2.5", "/2", "1/", "1/2/3"}) {
    SCOPED_TRACE(refused);
    // The flag is false only for "1/2", which is refused just for want of it; the others are
    // malformed even with it. The string_view makes this a comparison of text rather than of
    // pointers.
    EXPECT_EQ(numberOf(refused, std::string_view(refused) != "1/2"), std::nullopt);
  }
}

// Each node's token in the text it was read from, in every notation.
TEST(Places, OfNodes) {
  struct Case {
    const char* text;
    Notation from;
    std::uint64_t column;  // of the '/'
  };
  // Columns count from 1. In the prefix case 22 must split into two operands, 2 and 2, for the
  // divisor to be zero, whereas 12 in the last case is a single operand.
  for (const Case c : {Case{"4 / (2 - 2)", Notation::kInfix, 3},
                       Case{"4 2 2 - /", Notation::kPostfix, 9},
                       Case{"/ 4 - 22", Notation::kPrefix, 1},
                       Case{"12 2 2 - /", Notation::kPostfix, 10}}) {
    SCOPED_TRACE(c.text);
    const Tree tree = read(c.text, c.from);
    try {
      evaluate(tree.get());
      FAIL() << "a value";
    } catch (const ValueError& e) {
      // The place is found from the text, so text, notation and operators must be those the tree
      // was read with.
      const std::optional<Place> at =
          placeOf(tree.get(), e.at(), c.text, c.from, Operators::kTextbook);
      ASSERT_TRUE(at.has_value());
      EXPECT_EQ(at->column, c.column);
    }
  }
}

TEST(Traces, OfTheValue) {
  const Tree tree = read("5 6 2 + * 12 4 / -", Notation::kPostfix);
  std::ostringstream out;
  EXPECT_EQ(traceEvaluation(tree.get(), {}, out, 80), (Fraction{37, 1}));
  // The stack, last on each line, bottom to top.
  std::istringstream lines(out.str());
  std::string line;
  std::getline(lines, line);  // the header
  std::string stacks;
  while (std::getline(lines, line)) {
    // Searching back from the last non-blank character for a double space finds the final gap, so
    // what is kept is the top of the stack. The nine tokens give 5, 6, 2, then 6+2 = 8, 5*8 = 40,
    // 12, 4, 12/4 = 3 and 40-3 = 37.
    stacks += line.substr(line.rfind("  ", line.find_last_not_of(' ')) + 2) + "|";
  }
  EXPECT_EQ(stacks, "5|6|2|8|40|12|4|3|37|");
}

}  // namespace
