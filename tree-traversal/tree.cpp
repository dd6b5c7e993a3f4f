// The tree's record and its sentinel, which every tree shares: the
// postfix builder over standard input or any stream, and the release of a
// built tree.
#include "tree-traversal/tree.h"

#include <iostream>
#include <istream>

#include "lib/postfix.h"
#include "lib/watch.h"

node* s_z = nullptr;

namespace tree_traversal {

// Made the first time that any thread asks, and only then; a thread that
// asks meanwhile waits for it. A failed allocation leaves it to the next
// call.
void makeSentinel() {
  static const bool made = [] {
    node* const z = new node{'\0', nullptr, nullptr};
    z->l = z;
    z->r = z;
    s_z = z;
    return true;
  }();
  static_cast<void>(made);
}

}  // namespace tree_traversal

node* buildTree(std::istream& in) {
  return tree_traversal::buildPostfix(in, tree_traversal::Unwatched{});
}

node* buildTree() { return buildTree(std::cin); }

// Without a stack: each right child is rotated up in turn, until the node on
// top has none; then it goes, and its left subtree takes its place. Every
// node is rotated at most once, so the whole takes linear time. Nodes go
// root first, then right before left: the reverse of postorder, in which
// the readers make them, so a tree whose nodes lie in the order they were
// made is released from the top of its memory down, a neighbour at a time.
void releaseTree(node* t) noexcept {
  if (t == nullptr) {
    return;
  }
  while (t != s_z) {
    if (t->r == s_z) {
      node* const rest = t->l;
      // Unsized, as a node that holds a token beside it (tokens.h) was
      // allocated with it.
      ::operator delete(t);
      t = rest;
    } else {
      node* const r = t->r;
      t->r = r->l;
      r->l = t;
      t = r;
    }
  }
}
