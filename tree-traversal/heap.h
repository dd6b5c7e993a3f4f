#ifndef TREE_TRAVERSAL_HEAP_H
#define TREE_TRAVERSAL_HEAP_H

// What the programs' pool promises about its memory, for its test.
#include <cstddef>

#include "tree-traversal/pool_alignment.h"

// What the programs' pool (heap.cpp) promises about its memory, for its
// test to check. Internal: never installed.
namespace tree_traversal::heap {

// The pool's range is reserved without access and made readable and
// writable this many bytes at a time at either end, as blocks are handed
// out there: so the writable part of each end is within one step of what
// that end has handed out. A huge page's worth, in step with the huge pages
// that the middle of the range asks for.
constexpr std::size_t kCommitStep = std::size_t{2} << 20;

// Where the range lies: null and 0 until it is reserved.
struct Range {
  const char* base;
  std::size_t size;
};
Range poolRange() noexcept;

}  // namespace tree_traversal::heap

#endif  // TREE_TRAVERSAL_HEAP_H
