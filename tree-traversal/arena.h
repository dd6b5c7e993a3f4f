#ifndef TREE_TRAVERSAL_ARENA_H
#define TREE_TRAVERSAL_ARENA_H

// Memory for the nodes of a tree that lives and goes as one: a reader
// given an arena (readers.h) makes each node in it with the bump of a
// pointer, and the arena releases them all at once when it goes, where a
// tree of the free store takes an allocation a node and a release walk.
#include <cstddef>

namespace tree_traversal {

// Holds blocks from operator new, each twice the size of the one before,
// from kFirstBlock up to kLargestBlock, so that a small tree costs one
// small block and a big one wastes at most one block's room. What it hands
// out stays valid, and where it is, until the arena goes: a node made in it
// is never given to releaseTree, and never outlives it. One arena serves
// one thread at a time; distinct arenas serve distinct threads at once.
class NodeArena {
 public:
  static constexpr std::size_t kFirstBlock = std::size_t{4} << 10;
  static constexpr std::size_t kLargestBlock = std::size_t{1} << 20;
  // Every block handed out is aligned so, as a node and a node with its
  // token beside it (tokens.h) need.
  static constexpr std::size_t kAlignment = alignof(void*);

  NodeArena() noexcept = default;
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;
  NodeArena(NodeArena&& other) noexcept;
  NodeArena& operator=(NodeArena&& other) noexcept;
  ~NodeArena();

  // `size` bytes, aligned to kAlignment. Throws std::bad_alloc, with the
  // arena as it was, where a block is due and cannot be had.
  void* allocate(std::size_t size) {
    const std::size_t rounded = (size + kAlignment - 1) & ~(kAlignment - 1);
    if (rounded >= size && rounded <= static_cast<std::size_t>(end_ - next_)) {
      void* const p = next_;
      next_ += rounded;
      return p;
    }
    return allocateInNewBlock(size);
  }

  // The bytes of the blocks it holds, their headers too.
  std::size_t reserved() const noexcept { return reserved_; }

 private:
  struct Block;
  void* allocateInNewBlock(std::size_t size);
  void releaseBlocks() noexcept;

  Block* blocks_ = nullptr;  // the newest first
  char* next_ = nullptr;     // in the newest block
  char* end_ = nullptr;
  std::size_t reserved_ = 0;
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_ARENA_H
