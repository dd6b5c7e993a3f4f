#ifndef TREE_TRAVERSAL_HEAP_H
#define TREE_TRAVERSAL_HEAP_H

// What the programs' pool (heap.cpp) promises about its memory, for its
// test to check. Internal: never installed.
#include <cstddef>

namespace tree_traversal::heap {

// The pool takes its blocks from a window of address space that it does not
// reserve, at three ends: nodes from the bottom up, nodes with a short token
// from the middle up, stack cells from the top down. Each end is mapped a
// step at a time as blocks are handed out there, kMostStep at a time, or
// under an address-space limit a quarter of what that end holds already,
// from kLeastStep up to kLimitedStep. So what is mapped at each end is
// within one step of what it has handed out, and under a limit the pool
// takes no more than it uses but for that step.
constexpr std::size_t kLeastStep = std::size_t{4} << 10;
constexpr std::size_t kLimitedStep = std::size_t{64} << 10;
constexpr std::size_t kMostStep = std::size_t{2} << 20;

// Where the window lies, and where in it the middle end starts: null and 0
// until the pool opens.
struct Range {
  const char* base;
  std::size_t size;
  std::size_t middle;
};
Range poolRange() noexcept;

}  // namespace tree_traversal::heap

#endif  // TREE_TRAVERSAL_HEAP_H
