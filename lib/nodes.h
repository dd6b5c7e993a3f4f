#ifndef TREE_TRAVERSAL_LIB_NODES_H
#define TREE_TRAVERSAL_LIB_NODES_H

// Where a reader makes its nodes, and what becomes of those it lets go:
// the free store, each tree released by releaseTree, or an arena
// (tree-traversal/arena.h), which keeps them until it goes. A reader takes
// one of the two by value. Internal: never installed.
#include <cstddef>
#include <new>

#include "tree-traversal/arena.h"
#include "tree-traversal/tree.h"

namespace tree_traversal {

struct HeapNodes {
  static node* make(char info, node* l, node* r) { return new node{info, l, r}; }
  static void* bytes(std::size_t size) { return ::operator new(size); }
  static void drop(node* t) noexcept { releaseTree(t); }
};

class ArenaNodes {
 public:
  explicit ArenaNodes(NodeArena& arena) noexcept : arena_(&arena) {}
  node* make(char info, node* l, node* r) const {
    return new (arena_->allocate(sizeof(node))) node{info, l, r};
  }
  void* bytes(std::size_t size) const { return arena_->allocate(size); }
  // Nothing to do: the arena holds it until it goes.
  static void drop(node* /*t*/) noexcept {}

 private:
  NodeArena* arena_;
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_NODES_H
