#ifndef TREE_TRAVERSAL_TOKENS_H
#define TREE_TRAVERSAL_TOKENS_H

// The tokens of an expression's nodes. A node of buildTree's holds one
// byte, its info. The readers of words (readers.h) read operands of several
// bytes too, numbers such as 12 and 3.5 and names such as rate and x1: such
// a node's info is a space, which no reader makes a node of, and its token
// lies beside it, made and released with it (releaseTree releases both).
#include <cstdint>
#include <string_view>

#include "tree-traversal/tree.h"

namespace tree_traversal {

// The token of a node of any reader's tree: its byte, or the bytes beside
// it. Valid while the node is.
std::string_view tokenOf(const node* t) noexcept;

// The token as the listings and the walks' traces write it: the unary
// minus as "~", as postfix and prefix write it; every other node's as
// tokenOf gives it.
std::string_view listedTokenOf(const node* t) noexcept;

// A node of the given token over the given children, null or s_z where
// one is missing, as the readers make it: a token of one byte is the
// node's info, a longer one lies beside it. For the unary minus, the token
// is "-" and its operand the right child alone. The caller owns it, with
// the children (releaseTree). Throws std::bad_alloc, std::length_error for
// a token beyond 4 GiB, and std::invalid_argument for an empty token or a
// space, which no reader makes a node of; on a throw the children are the
// caller's still.
node* nodeOf(std::string_view token, node* left, node* right);

// Whether any node of the tree has a token of several bytes: then the
// notations separate their tokens by blanks. Linear, on a work stack.
bool hasLongTokens(const node* t);

// What a token of an operand is: a number (digits, with at most one point
// among or before them: 12, 3.5, .5), a name (a letter or '_', then
// letters, digits and '_': x, x1, rate, n_2), or neither.
enum class TokenKind { kNumber, kName, kOther };
TokenKind kindOf(std::string_view token) noexcept;

// Whether the byte may be part of a word: a letter, a digit, '_' or '.'.
constexpr bool isWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.';
}

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_TOKENS_H
