#ifndef TREE_TRAVERSAL_LIB_OPERATORS_H
#define TREE_TRAVERSAL_LIB_OPERATORS_H

// The operators, once: their bytes, how tightly each binds, which way it
// groups and how many operands it takes. Every reader, the infix form and
// the traces read this table, and nothing else says it. Internal: never
// installed.
namespace tree_traversal {

enum class Grouping { kLeft, kRight };

struct Operator {
  char token;
  int precedence;  // higher binds tighter
  Grouping grouping;
  int arity;
};

inline constexpr Operator kOperators[] = {
    {'+', 1, Grouping::kLeft, 2},
    {'*', 2, Grouping::kLeft, 2},
};

// An operand binds tighter than every operator.
inline constexpr int kOperandPrecedence = 3;

// The operator written as `c`, or null for an operand. The loop is over a
// table known when compiling, so it unrolls into a compare for each.
constexpr const Operator* operatorOf(char c) {
  for (const Operator& op : kOperators) {
    if (op.token == c) {
      return &op;
    }
  }
  return nullptr;
}

constexpr bool isOperator(char c) { return operatorOf(c) != nullptr; }

// How tightly a node of byte `c` binds: an operand tightest of all.
constexpr int precedenceOf(char c) {
  const Operator* const op = operatorOf(c);
  return op != nullptr ? op->precedence : kOperandPrecedence;
}

// Whether an operand of precedence `operand`, on the given side of the
// operator `c`, is written in parentheses so that it reads back as the
// same tree: where it binds less tightly, and where it binds as tightly on
// the side against which the operator groups.
constexpr bool needsParentheses(char c, int operand, bool left) {
  const Operator* const op = operatorOf(c);
  if (op == nullptr || operand > op->precedence) {
    return false;
  }
  if (operand < op->precedence) {
    return true;
  }
  return left ? op->grouping == Grouping::kRight : op->grouping == Grouping::kLeft;
}

// Whether, reading infix, the operator on top of the stack `top` is
// applied before the operator `c` that has just come.
constexpr bool appliesFirst(char top, char c) {
  const int before = precedenceOf(top);
  const int now = precedenceOf(c);
  const Operator* const op = operatorOf(c);
  return before > now || (before == now && op != nullptr && op->grouping == Grouping::kLeft);
}

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_OPERATORS_H
