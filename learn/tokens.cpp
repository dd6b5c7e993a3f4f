// The tokens of a tree's nodes, and what kind of operand each is.
#include "tree-traversal/tokens.h"

#include <stdexcept>
#include <string_view>

#include "lib/reader_input.h"
#include "lib/tokens.h"
#include "util/Stack.h"

namespace tree_traversal {

std::string_view tokenOf(const node* t) noexcept { return tokenAt(t); }

std::string_view listedTokenOf(const node* t) noexcept { return listedToken(t); }

// A null child is stored as the sentinel s_z, so the walk in hasLongTokens can tell a missing
// child by comparing with s_z alone. The token is checked first, so a bad one throws before a node
// is made.
node* nodeOf(std::string_view token, node* left, node* right) {
  if (token.empty() || token == " ") {
    throw std::invalid_argument("a node's token is neither empty nor a space");
  }
  makeSentinel();
  node* const x = makeNode(token);
  x->l = left == nullptr ? s_z : left;
  x->r = right == nullptr ? s_z : right;
  return x;
}

// Searches with an explicit stack rather than recursion and stops at the first node whose info is
// kLongToken. A null or sentinel root gives false.
bool hasLongTokens(const node* t) {
  if (t == nullptr || t == s_z) {
    return false;
  }
  Stack<const node*> work(50);
  work.push(t);
  while (work.empty() == 0) {
    const node* const x = work.pop();
    if (x->info == kLongToken) {
      return true;
    }
    for (const node* const child : {x->l, x->r}) {
      if (child != s_z) {
        work.push(child);
      }
    }
  }
  return false;
}

namespace {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// The first byte picks the rule: "x_1" is a name, while "1x" fails the number scan at 'x' and is
// kOther.
TokenKind kindOf(std::string_view token) noexcept {
  if (token.empty()) {
    return TokenKind::kOther;
  }
  if (isLetter(token[0]) || token[0] == '_') {
    for (const char c : token) {
      if (!isLetter(c) && !isDigit(c) && c != '_') {
        return TokenKind::kOther;
      }
    }
    return TokenKind::kName;
  }
  int points = 0;
  int digits = 0;
  for (const char c : token) {
    if (c == '.') {
      ++points;
    } else if (isDigit(c)) {
      ++digits;
    } else {
      return TokenKind::kOther;
    }
  }
  // So "3.14", "5." and ".5" are numbers; "." has no digit and "1.2.3" has two points, so both are
  // kOther.
  return points <= 1 && digits > 0 ? TokenKind::kNumber : TokenKind::kOther;
}

}  // namespace tree_traversal
