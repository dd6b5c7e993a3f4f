// The arena's blocks.
#include "tree-traversal/arena.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace tree_traversal {

// A block's header, whose size keeps what follows it aligned.
struct alignas(NodeArena::kAlignment) NodeArena::Block {
  Block* next;
  std::size_t size;  // with this header
};

NodeArena::NodeArena(NodeArena&& other) noexcept
    : blocks_(std::exchange(other.blocks_, nullptr)),
      next_(std::exchange(other.next_, nullptr)),
      end_(std::exchange(other.end_, nullptr)),
      reserved_(std::exchange(other.reserved_, 0)) {}

NodeArena& NodeArena::operator=(NodeArena&& other) noexcept {
  if (this != &other) {
    releaseBlocks();
    blocks_ = std::exchange(other.blocks_, nullptr);
    next_ = std::exchange(other.next_, nullptr);
    end_ = std::exchange(other.end_, nullptr);
    reserved_ = std::exchange(other.reserved_, 0);
  }
  return *this;
}

NodeArena::~NodeArena() { releaseBlocks(); }

void NodeArena::releaseBlocks() noexcept {
  while (blocks_ != nullptr) {
    Block* const b = blocks_;
    blocks_ = b->next;
    ::operator delete(b);
  }
  next_ = nullptr;
  end_ = nullptr;
  reserved_ = 0;
}

void* NodeArena::allocateInNewBlock(std::size_t size) {
  constexpr std::size_t kHeader = sizeof(Block);
  const std::size_t rounded = (size + kAlignment - 1) & ~(kAlignment - 1);
  // No object is larger than PTRDIFF_MAX bytes, so no such block is asked for.
  if (rounded < size || rounded > static_cast<std::size_t>(PTRDIFF_MAX) - kHeader) {
    throw std::bad_alloc();
  }
  // Twice the last block, so that the blocks of a tree of n nodes number
  // about log n until they reach the largest size.
  const std::size_t last = blocks_ == nullptr ? kFirstBlock / 2 : blocks_->size;
  const std::size_t size_of_block = std::max(std::min(last * 2, kLargestBlock), kHeader + rounded);
  auto* const b = static_cast<Block*>(::operator new(size_of_block));
  b->next = blocks_;
  b->size = size_of_block;
  blocks_ = b;
  reserved_ += size_of_block;
  char* const start = reinterpret_cast<char*>(b) + kHeader;
  next_ = start + rounded;
  end_ = reinterpret_cast<char*>(b) + size_of_block;
  return start;
}

}  // namespace tree_traversal
