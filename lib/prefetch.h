#ifndef TREE_TRAVERSAL_PREFETCH_H
#define TREE_TRAVERSAL_PREFETCH_H

// Hints that the walks give the processor about the nodes they will read
// next. Internal to the libraries: never installed.
#include <cstdint>

namespace tree_traversal {

// Asks for the line that holds p to be brought into the cache: a hint that
// never reads p, so any address will do, even one past the end of memory.
inline void prefetch(const void* p) { __builtin_prefetch(p); }

// Asks for a node, both of its lines where it lies across two: 24 bytes in
// 64-byte lines, one node in four does.
// (A template over the node's type, so that this header needs no tree.)
template <class Node>
inline void prefetchNode(const Node* t) {
  prefetch(t);
  prefetch(&t->r);
}

// The builder makes a tree's nodes in postorder, one after another, so the
// nodes that a walk reaches after a leaf lie mostly in the few kilobytes
// that follow it: each walk asks for this far ahead as it writes a leaf.
constexpr std::uintptr_t kAheadOfLeaf = 8192;

// The address kAheadOfLeaf bytes beyond t, as a number: for a hint alone.
template <class Node>
inline const void* aheadOf(const Node* t) {
  // An address for a hint, never read.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  return reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(t) + kAheadOfLeaf);
}

// The same distance before t: the readers of infix and prefix take their
// waiting operators back in the reverse of the order they made them, so the
// ones that they take next lie mostly in the few kilobytes below.
template <class Node>
inline const void* behind(const Node* t) {
  // An address for a hint, never read.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  return reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(t) - kAheadOfLeaf);
}

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_PREFETCH_H
