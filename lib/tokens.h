#ifndef TREE_TRAVERSAL_LIB_TOKENS_H
#define TREE_TRAVERSAL_LIB_TOKENS_H

// How a node holds a token of several bytes: a Word, the node first, then
// the token's size, then its bytes, in one allocation, with room for at
// least kWordRoom of them, each set, so that a short token may be copied
// whole without a branch on its length. The node's info is a
// space, which no reader makes a node of, so the node says which it is by
// itself. Internal to the libraries: never installed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>

#include "lib/bytes.h"
#include "lib/nodes.h"
#include "lib/operators.h"
#include "tree-traversal/tree.h"

namespace tree_traversal {

inline constexpr char kLongToken = ' ';

struct Word {
  node n;
  std::uint32_t size;
};

inline constexpr std::size_t kWordRoom = 8;

// The bytes that may be read at a token: its own, and for a Word at least
// kWordRoom.
inline std::size_t readableAt(const node* t, std::string_view token) {
  return t->info == kLongToken ? std::max(token.size(), kWordRoom) : token.size();
}

// The node's token, inline for the walks.
inline std::string_view tokenAt(const node* t) {
  if (t->info != kLongToken) {
    return {&t->info, 1};
  }
  // The node is a Word's first member, so the one's address is the other's.
  const auto* const w = reinterpret_cast<const Word*>(t);
  return {reinterpret_cast<const char*>(w + 1), w->size};
}

// Whether the node is a unary minus: a '-' over its right child alone.
inline bool isUnaryMinus(const node* t) {
  return t->info == kNegation.token && t->l == s_z && t->r != s_z;
}

// A node's token as the listings and the walks' traces write it: the
// unary minus as postfix and prefix write it (kNegationToken), so that a
// listing of a textbook tree is its postfix or prefix with blanks.
inline std::string_view listedToken(const node* t) {
  static constexpr char kListedNegation = kNegationToken;
  return isUnaryMinus(t) ? std::string_view(&kListedNegation, 1) : tokenAt(t);
}

// A node of the given token, with both children s_z; a token of one byte
// other than a space is a plain node, as buildTree makes it. `readable`:
// the bytes that may be read at the token's start, where more than its
// own. Made where `nodes` makes nodes (nodes.h), and let go as they let go.
template <class Nodes = HeapNodes>
inline node* makeNode(std::string_view token,
                      std::size_t readable = 0,
                      const Nodes& nodes = Nodes{}) {
  if (token.size() == 1 && token[0] != kLongToken) {
    return nodes.make(token[0], s_z, s_z);
  }
  if (token.size() > UINT32_MAX - sizeof(Word)) {
    throw std::length_error("a token too long to hold");
  }
  void* const p = nodes.bytes(sizeof(Word) + std::max(token.size(), kWordRoom));
  auto* const w =
      new (p) Word{node{kLongToken, s_z, s_z}, static_cast<std::uint32_t>(token.size())};
  char* const bytes = reinterpret_cast<char*>(w + 1);
  if (token.size() <= kWordRoom && readable >= kWordRoom) {
    std::memcpy(bytes, token.data(), kWordRoom);
  } else {
    std::memset(bytes, 0, kWordRoom);
    copyBytes(bytes, token.data(), token.size());
  }
  return &w->n;
}

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_TOKENS_H
