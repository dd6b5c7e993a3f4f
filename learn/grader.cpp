// The grader: an answer held against a view of the expression.
#include "tree-traversal/grader.h"

#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "lib/infix_form.h"
#include "lib/operators.h"
#include "lib/tokens.h"
#include "lib/walks.h"
#include "tree-traversal/quoting.h"
#include "tree-traversal/readers.h"
#include "tree-traversal/tokens.h"

namespace tree_traversal {

namespace {

using Tokens = std::vector<std::string_view>;

// The unary minus where the arity is asked for: no token holds a NUL
// beside other bytes, so it is told from every operand.
constexpr std::string_view kUnaryMinus("-\0unary", 7);

// The tokens of a walk, each node's; where `arity` is asked for, a unary
// minus as '~', so that it is told from the binary one.
Tokens tokensOf(const node* t, Answering view, bool arity) {
  Tokens tokens;
  const auto visit = [&tokens, arity](const node* x) {
    tokens.push_back(arity && isNegation(x) ? kUnaryMinus : tokenAt(x));
  };
  // An infix answer is compared in preorder.
  const Walk walk = view == Answering::kInorder      ? Walk::kInorder
                    : view == Answering::kLevelorder ? Walk::kLevelorder
                    : view == Answering::kPostorder  ? Walk::kPostorder
                                                     : Walk::kPreorder;
  walkOf(walk, t, visit, Unwatched{});
  return tokens;
}

std::string quotedOf(std::string_view token) {
  if (token == kUnaryMinus) {
    return "the unary '-'";
  }
  return token.size() == 1 ? quotedByte(token[0]) : quotedToken(token);
}

// Where two sequences of tokens first part, as a grade.
Grade compared(const Tokens& due, const Tokens& given, const char* order) {
  std::size_t i = 0;
  while (i < due.size() && i < given.size() && due[i] == given[i]) {
    ++i;
  }
  if (i == due.size() && i == given.size()) {
    return {true, "right"};
  }
  std::string says = "wrong: node " + std::to_string(i + 1) + order + ": expected ";
  says += i < due.size() ? quotedOf(due[i]) : std::string("the end");
  says += ", the answer ";
  says += i < given.size() ? "has " + quotedOf(given[i]) : std::string("ends");
  return {false, says};
}

// The tokens of a listing answered: each blank-separated word, where the
// key has tokens of several bytes; else each byte but a blank, so that
// "a b +" and "ab+" are one answer.
Tokens answered(std::string_view answer, bool words) {
  Tokens tokens;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  for (std::size_t i = 0; i < answer.size();) {
    if (blank(answer[i])) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    if (words) {
      while (end < answer.size() && !blank(answer[end])) {
        ++end;
      }
    }
    tokens.push_back(answer.substr(i, end - i));
    i = end;
  }
  return tokens;
}

}  // namespace

Grade grade(const node* t, Answering view, std::string_view answer, Operators operators) {
  if (view == Answering::kInfix) {
    std::istringstream in{std::string(answer)};
    const Tree given(readExpression(in, Notation::kInfix, operators));
    return compared(tokensOf(t, view, true), tokensOf(given.get(), view, true), " in preorder");
  }
  return compared(tokensOf(t, view, false), answered(answer, hasLongTokens(t)), "");
}

}  // namespace tree_traversal
