#ifndef TREE_TRAVERSAL_LIB_SPILL_STACK_H
#define TREE_TRAVERSAL_LIB_SPILL_STACK_H

// A stack of small plain items for the readers' bookkeeping, most of it in
// place. Internal: never installed.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace tree_traversal {

// The first N items lie in the stack itself, and those above them spill
// into chunks of about 4 KiB, each linked to the one below. So a stack as
// shallow as a balanced tree's depth never allocates, and a deep one
// allocates once every few hundred items, in memory it fills from the
// start, whatever allocator serves it. The chunk last emptied is kept for
// the next push, so that a stack that goes up and down across a chunk's
// edge does not allocate each time.
template <class T, std::size_t N>
class SpillStack {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  SpillStack() = default;
  SpillStack(const SpillStack&) = delete;
  SpillStack& operator=(const SpillStack&) = delete;
  ~SpillStack() {
    delete spare_;
    while (top_ != nullptr) {
      delete std::exchange(top_, top_->below);
    }
  }

  // Throws std::bad_alloc, with the stack as it was, where a chunk is due
  // and cannot be had.
  void push(const T& item) {
    if (size_ < N) {
      here_[size_] = item;
    } else {
      if (top_ == nullptr || used_ == kChunk) {
        spill();
      }
      top_->items[used_++] = item;
    }
    ++size_;
  }

  // The stack must not be empty.
  T pop() {
    --size_;
    if (size_ < N) {
      return here_[size_];
    }
    const T item = top_->items[--used_];
    if (used_ == 0) {
      unspill();
    }
    return item;
  }

  bool empty() const { return size_ == 0; }

 private:
  // A stack of pointers holds pointers: their size is meant.
  static constexpr std::size_t kItem = sizeof(T);  // NOLINT(bugprone-sizeof-expression)
  static constexpr std::size_t kChunk = kItem >= 4096 / 2 ? 1 : (4096 - sizeof(void*)) / kItem;
  struct Chunk {
    Chunk* below;
    T items[kChunk];
  };

  void spill() {
    Chunk* const c = spare_ != nullptr ? spare_ : new Chunk;
    spare_ = nullptr;
    c->below = top_;
    top_ = c;
    used_ = 0;
  }

  void unspill() noexcept {
    delete spare_;
    spare_ = top_;
    top_ = top_->below;
    used_ = top_ == nullptr ? 0 : kChunk;
  }

  T here_[N];
  Chunk* top_ = nullptr;    // the chunk that holds the top items, once spilled
  Chunk* spare_ = nullptr;  // the chunk last emptied
  std::size_t used_ = 0;    // of top_'s items
  std::size_t size_ = 0;
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_SPILL_STACK_H
