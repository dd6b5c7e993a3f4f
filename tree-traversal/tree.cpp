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

// Without a stack: each left child is rotated up in turn, until the node on
// top has none; then it goes, and its right subtree takes its place. Every
// node is rotated at most once, so the whole takes linear time.
void releaseTree(node* t) noexcept {
  if (t == nullptr) {
    return;
  }
  while (t != s_z) {
    if (t->l == s_z) {
      node* const rest = t->r;
      // Unsized, as a node that holds a token beside it (tokens.h) was
      // allocated with it.
      ::operator delete(t);
      t = rest;
    } else {
      node* const l = t->l;
      t->l = l->r;
      l->r = t;
      t = l;
    }
  }
}
