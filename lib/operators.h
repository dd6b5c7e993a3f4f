#ifndef TREE_TRAVERSAL_LIB_OPERATORS_H
#define TREE_TRAVERSAL_LIB_OPERATORS_H

// The operators, once: their bytes, how tightly each binds, which way it
// groups and how many operands it takes. Every reader, the infix form, the
// values and the traces read this table, and nothing else says it.
// Internal: never installed.
#include <cstddef>
#include <iterator>
#include <stdexcept>

#include "tree-traversal/kinds.h"

namespace tree_traversal {

enum class Grouping { kLeft, kRight };

struct Operator {
  char token;
  int precedence;  // higher binds tighter
  Grouping grouping;
  int arity;
};

// The binary operators. The program's are the first two.
inline constexpr Operator kOperators[] = {
    {'+', 1, Grouping::kLeft, 2},
    {'*', 2, Grouping::kLeft, 2},
    {'-', 1, Grouping::kLeft, 2},
    {'/', 2, Grouping::kLeft, 2},
    {'%', 2, Grouping::kLeft, 2},
    {'^', 4, Grouping::kRight, 2},
};
inline constexpr int kProgramOperators = 2;

// The unary minus: in the tree a '-' with its operand as its right child
// alone; written '-' in infix, where it binds more loosely than '^' and
// more tightly than '*', and kNegationToken in postfix and prefix, where
// '-' is the binary one.
inline constexpr Operator kNegation{'-', 3, Grouping::kRight, 1};
inline constexpr char kNegationToken = '~';

// The operators as type sets them, in UTF-8, and as they are typed: text
// copied from a PDF or a word processor has them. The textbook's reading
// takes each as its operator, in expressions and in answers alike.
struct Typeset {
  const char* bytes;  // two or three, the first a lead byte of the scanner's
  char typed;
};
inline constexpr Typeset kTypeset[] = {
    {"\xE2\x88\x92", '-'},  // U+2212 minus sign
    {"\xE2\x80\x93", '-'},  // U+2013 en dash
    {"\xC3\x97", '*'},      // U+00D7 multiplication sign
    {"\xC2\xB7", '*'},      // U+00B7 middle dot
    {"\xE2\x88\x97", '*'},  // U+2217 asterisk operator
    {"\xC3\xB7", '/'},      // U+00F7 division sign
};

// Whether `b` begins one of them.
constexpr bool beginsTypeset(unsigned char b) {
  for (const Typeset& o : kTypeset) {
    if (static_cast<unsigned char>(o.bytes[0]) == b) {
      return true;
    }
  }
  return false;
}

// An operand binds tighter than every operator.
inline constexpr int kOperandPrecedence = 5;

// For each byte, the index of its operator in kOperators, or kNoOperator:
// a lookup for each byte read, where a compare for each operator would be a
// branch for each, mispredicted as operands and operators alternate.
inline constexpr unsigned char kNoOperator = 0xff;
struct OperatorIndex {
  unsigned char of[256];
};
inline constexpr OperatorIndex kOperatorIndex = [] {
  OperatorIndex index{};
  for (unsigned char& i : index.of) {
    i = kNoOperator;
  }
  for (std::size_t i = 0; i < std::size(kOperators); ++i) {
    index.of[static_cast<unsigned char>(kOperators[i].token)] = static_cast<unsigned char>(i);
  }
  return index;
}();

// Whether `c` is a binary operator among the given ones: by its index
// alone, so that it is a constant expression under GCC's sanitizers too,
// which take no comparison of an object's address for one.
constexpr bool isBinary(char c, Operators set) {
  const unsigned count = set == Operators::kProgram ? kProgramOperators : std::size(kOperators);
  return kOperatorIndex.of[static_cast<unsigned char>(c)] < count;
}

// The binary operator written as `c` among the given ones, or null.
constexpr const Operator* binaryOf(char c, Operators set = Operators::kTextbook) {
  const unsigned i = kOperatorIndex.of[static_cast<unsigned char>(c)];
  return isBinary(c, set) ? &kOperators[i] : nullptr;
}

// The binary operator of a byte known to be one, as an operator node's
// info is; std::logic_error where it is not, which no tree that a reader
// made has.
constexpr const Operator& binaryAt(char c) {
  const Operator* const op = binaryOf(c);
  if (op == nullptr) {
    throw std::logic_error("an operator node of no operator");
  }
  return *op;
}

constexpr bool isOperator(char c, Operators set = Operators::kProgram) {
  return binaryOf(c, set) != nullptr;
}

// How tightly a binary node of byte `c` binds: a byte that is no operator
// binds as an operand.
constexpr int precedenceOf(char c) {
  const Operator* const op = binaryOf(c);
  return op != nullptr ? op->precedence : kOperandPrecedence;
}

// Whether an operand of precedence `operand`, on the given side of the
// operator `op`, is written in parentheses so that it reads back as the
// same tree: where it binds less tightly, and where it binds as tightly on
// the side against which the operator groups. A unary minus on the right
// of a binary operator never is: nothing before it can take it apart.
constexpr bool needsParentheses(const Operator& op, int operand, bool left, bool negation) {
  if (!left && negation && op.arity == 2) {
    return false;
  }
  if (operand > op.precedence) {
    return false;
  }
  if (operand < op.precedence) {
    return true;
  }
  return left ? op.grouping == Grouping::kRight : op.grouping == Grouping::kLeft;
}

// Whether, reading infix, the operator `top` on top of the stack is
// applied before the binary operator `now` that has just come.
constexpr bool appliesFirst(const Operator& top, const Operator& now) {
  return top.precedence > now.precedence ||
         (top.precedence == now.precedence && now.grouping == Grouping::kLeft);
}

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_OPERATORS_H
