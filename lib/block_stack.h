#ifndef TREE_TRAVERSAL_LIB_BLOCK_STACK_H
#define TREE_TRAVERSAL_LIB_BLOCK_STACK_H

// A stack of small plain items in blocks, for the readers' bookkeeping.
// Internal: never installed.
#include <cstddef>
#include <type_traits>

namespace tree_traversal {

// Items in blocks of 4 KiB, linked from the top block down: a push or a pop
// allocates or releases only at a block's edge, where a linked stack does
// at every item. One emptied block is kept for the next push, so that a
// stack whose size swings about an edge allocates once.
template <class T>
class BlockStack {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  BlockStack() = default;
  BlockStack(const BlockStack&) = delete;
  BlockStack& operator=(const BlockStack&) = delete;

  ~BlockStack() {
    while (top_ != nullptr) {
      Block* const below = top_->below;
      delete top_;
      top_ = below;
    }
    delete spare_;
  }

  // Throws std::bad_alloc, with the stack as it was, where a block is due
  // and cannot be had.
  void push(const T& item) {
    if (next_ == end_) {
      grow();
    }
    *next_++ = item;
  }

  // The stack must not be empty.
  T pop() {
    if (next_ == top_->items) {
      shrink();
    }
    return *--next_;
  }

  bool empty() const { return top_ == nullptr || (next_ == top_->items && top_->below == nullptr); }

 private:
  // Items a block: 4 KiB with the link. The items may be pointers, and
  // the block holds them, not what they point to.
  // NOLINTNEXTLINE(bugprone-sizeof-expression)
  static constexpr std::size_t kPerBlock = (4096 - sizeof(void*)) / sizeof(T);
  struct Block {
    Block* below;
    T items[kPerBlock];
  };

  [[gnu::noinline]] void grow() {
    Block* const b = spare_ != nullptr ? spare_ : new Block;
    spare_ = nullptr;
    b->below = top_;
    top_ = b;
    next_ = b->items;
    end_ = b->items + kPerBlock;
  }

  // The top block is empty: the one below, which is full, is the top.
  void shrink() {
    Block* const emptied = top_;
    top_ = emptied->below;
    delete spare_;
    spare_ = emptied;
    next_ = end_ = top_->items + kPerBlock;
  }

  Block* top_ = nullptr;
  T* next_ = nullptr;  // where the next push goes, in the top block
  T* end_ = nullptr;
  Block* spare_ = nullptr;
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_BLOCK_STACK_H
