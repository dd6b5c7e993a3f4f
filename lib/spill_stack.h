#ifndef TREE_TRAVERSAL_LIB_SPILL_STACK_H
#define TREE_TRAVERSAL_LIB_SPILL_STACK_H

// A stack of small plain items for the readers' bookkeeping, most of it in
// place. Internal: never installed.
#include <cstddef>
#include <type_traits>

#include "util/Stack.h"

namespace tree_traversal {

// The first N items lie in the stack itself, and those above them spill
// into a linked stack. So a stack as shallow as a balanced tree's depth
// never allocates, and a deep one allocates a cell an item, as the
// programs' pool serves best, where blocks of many items from malloc would
// take fresh pages as it grows.
template <class T, std::size_t N>
class SpillStack {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  // Throws std::bad_alloc, with the stack as it was, where a cell is due
  // and cannot be had.
  void push(const T& item) {
    if (size_ < N) {
      here_[size_] = item;
    } else {
      spilled_.push(item);
    }
    ++size_;
  }

  // The stack must not be empty.
  T pop() {
    --size_;
    return size_ < N ? here_[size_] : spilled_.pop();
  }

  bool empty() const { return size_ == 0; }

 private:
  T here_[N];
  Stack<T> spilled_{50};
  std::size_t size_ = 0;
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_SPILL_STACK_H
