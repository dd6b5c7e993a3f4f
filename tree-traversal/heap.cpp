// The program's free store. Almost every allocation the program makes is a
// tree node (24 bytes) or a stack cell (16 bytes), one at a time, and
// nodes are never released; so small blocks come from a pool of their own,
// and everything else from the C library's malloc. Linked into the programs
// alone, tree-traversal and tree-walk, and never into the libraries, which
// leave the choice of allocator to whoever links them: so it may be as
// single-threaded as the programs are.
//
// The pool is one range of address space, committed only as it is used and
// reserved once the program has made a few thousand small allocations: a
// short run never pays for a range of its own, and takes its few blocks
// from malloc's heap, whose pages are in use already. In the range, 24-byte
// blocks are cut from the bottom upwards and 16-byte blocks from the top
// downwards, and a released block goes on a free list of its size, which
// the next allocation of that size takes first. Whether a block is the
// pool's is a matter of its address alone, so every form of delete gives a
// block back to the allocator that made it, whatever size it is told.
// Where no range can be reserved, as under a tight address-space limit, or
// once the pool is full, small blocks come from malloc too. The programs
// have one thread each, and so has the pool: nothing in it is locked.
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "tree-traversal/heap.h"

namespace {

// A block is aligned as operator new promises, for any object of the size
// asked for that has no extended alignment. An object's size is a multiple
// of its alignment, so an object of 17 to 24 bytes needs at most 8-byte
// alignment, which the 24-byte blocks have, and one of up to 16 bytes at
// most 16, which the 16-byte blocks have: so every block of 16 bytes or
// more whose size is a multiple of 16 is aligned to alignof(max_align_t),
// here or from malloc, and the aligned forms of operator new take malloc's
// aligned blocks.
class Pool {
 public:
  static constexpr std::size_t kCell = 16;
  static constexpr std::size_t kNode = 24;
  static_assert(kNode % alignof(void*) == 0 && kCell % alignof(std::max_align_t) == 0,
                "blocks keep the alignment that their sizes are owed");

  // A block of at most kNode bytes, aligned as above, or null when the pool
  // has none to give.
  void* take(std::size_t n) noexcept {
    if (n <= kCell) {
      if (Free* const b = cells_) {
        cells_ = b->next;
        return b;
      }
      if (top_ - topStart_ < static_cast<std::ptrdiff_t>(kCell) && !growTop(kCell)) {
        return nullptr;
      }
      top_ -= kCell;
      return top_;
    }
    if (Free* const b = nodes_) {
      nodes_ = b->next;
      return b;
    }
    if (bottomEnd_ - bottom_ < static_cast<std::ptrdiff_t>(kNode) && !growBottom(kNode)) {
      return nullptr;
    }
    void* const p = bottom_;
    bottom_ += kNode;
    return p;
  }

  tree_traversal::heap::Range range() const noexcept { return {base_, size_}; }

  // Whether p lies in the pool, and so was made by take.
  bool owns(const void* p) const noexcept {
    return reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(base_) < size_;
  }

  // Gives back a block that take made: those below the bottom bump pointer
  // are kNode bytes, the rest kCell.
  void give(void* p) noexcept {
    Free*& list = static_cast<char*>(p) < bottom_ ? nodes_ : cells_;
    list = new (p) Free{list};
  }

 private:
  struct Free {
    Free* next;
  };

  // The most address space asked for, and the least worth having. The range
  // is reserved without access, which the kernel charges to no one, and
  // each end is made writable a step at a time as it hands blocks out
  // (heap.h), so that the process is charged for what it uses: under strict
  // overcommit (vm.overcommit_memory=2) too, where a writable private
  // mapping is charged whole, MAP_NORESERVE or not. A reservation still
  // counts against an address-space limit (ulimit -v), so under one it is
  // what the limit leaves.
  static constexpr std::size_t kMost = std::size_t{64} << 30;
  static constexpr std::size_t kLeast = std::size_t{1} << 20;
  // Under an address-space limit: the smallest piece that the range takes
  // on top of a power of two, and what it leaves for malloc's few larger
  // blocks and for the stack.
  static constexpr std::size_t kPiece = std::size_t{4} << 10;
  static constexpr std::size_t kSpare = std::size_t{64} << 10;
  static constexpr std::size_t kStep = tree_traversal::heap::kCommitStep;
  // Each end of the range keeps ordinary pages for the first few megabytes
  // that it hands out, so that a small run is not made to clear whole huge
  // pages; the middle asks for transparent huge pages, which save most of a
  // large tree's page faults and TLB misses.
  static constexpr std::size_t kSmallPages = std::size_t{4} << 20;
  // Small allocations served by malloc before the range is reserved.
  static constexpr unsigned kEarly = 4096;

  // Makes room for a block of n bytes at the bottom end, making the next
  // step above it writable; false when the range is not there, or the
  // kernel will not have the step, or the ends are too close. Out of line,
  // as growTop: they are the slow paths of every operator new.
  [[gnu::noinline]] bool growBottom(std::size_t n) noexcept {
    if (!reserved()) {
      return false;
    }
    if (!met_) {
      char* const end =
          bottomEnd_ + std::min(kStep, static_cast<std::size_t>(topStart_ - bottomEnd_));
      if (!makeWritable(bottomEnd_, end)) {
        return false;
      }
      bottomEnd_ = end;
      meetIfDone();
    }
    return static_cast<std::size_t>((met_ ? top_ : bottomEnd_) - bottom_) >= n;
  }

  // The same for a block at the top end, and the next step below it.
  [[gnu::noinline]] bool growTop(std::size_t n) noexcept {
    if (!reserved()) {
      return false;
    }
    if (!met_) {
      char* const start =
          topStart_ - std::min(kStep, static_cast<std::size_t>(topStart_ - bottomEnd_));
      if (!makeWritable(start, topStart_)) {
        return false;
      }
      topStart_ = start;
      meetIfDone();
    }
    return static_cast<std::size_t>(top_ - (met_ ? bottom_ : topStart_)) >= n;
  }

  // Once the two writable parts meet, all between the ends is writable, and
  // a block needs room alone: take then always asks the slow paths, which
  // look at the ends themselves.
  void meetIfDone() noexcept {
    if (bottomEnd_ == topStart_) {
      met_ = true;
      bottomEnd_ = base_;
      topStart_ = base_ + size_;
    }
  }

  static bool makeWritable(char* from, char* to) noexcept {
    const int savedErrno = errno;  // a refusal is no error of the caller's
    const bool made =
        mprotect(from, static_cast<std::size_t>(to - from), PROT_READ | PROT_WRITE) == 0;
    errno = savedErrno;
    return made;
  }

  // Whether the range is there: reserved, once, after the first kEarly
  // calls, the largest that the address space allows, up to kMost. Fails
  // for good when not even kLeast can be had.
  bool reserved() noexcept {
    if (size_ != 0) {
      return true;
    }
    if (early_ == kEarly || ++early_ < kEarly) {
      return false;
    }
    const int savedErrno = errno;  // a refused size is no error of the caller's
    // Halving finds the largest power of two that fits. Below kMost, as
    // under an address-space limit, the range then takes what is left on
    // top of that too, in ever smaller pieces, but for kSpare: its blocks
    // are smaller than malloc's, so that what it holds would need more of
    // malloc than of the range.
    std::size_t size = kMost;
    void* p = MAP_FAILED;
    for (; size >= kLeast && p == MAP_FAILED; size /= 2) {
      p = reserve(size);
    }
    if (p != MAP_FAILED) {
      size *= 2;  // the loop halved it once more on its way out
      if (size < kMost) {
        munmap(p, size);
        for (std::size_t more = size / 2; more >= kPiece; more /= 2) {
          if (void* const q = reserve(size + more); q != MAP_FAILED) {
            munmap(q, size + more);
            size += more;
          }
        }
        size = size > kLeast + kSpare ? size - kSpare : size;
        p = reserve(size);
      }
    }
    if (p != MAP_FAILED) {
      base_ = static_cast<char*>(p);
      size_ = size;
      bottom_ = bottomEnd_ = base_;
      top_ = topStart_ = base_ + size;
      if (size > 2 * kSmallPages) {
        // Advice only: where the kernel has no huge pages, nothing changes.
        madvise(base_ + kSmallPages, size - 2 * kSmallPages, MADV_HUGEPAGE);
      }
    }
    errno = savedErrno;
    return size_ != 0;
  }

  // A range of the given size without access, or MAP_FAILED.
  static void* reserve(std::size_t size) noexcept {
    return mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  }

  // All zero before the first allocation, whenever that comes: no
  // constructor has to run first.
  char* base_ = nullptr;
  std::size_t size_ = 0;
  char* bottom_ = nullptr;     // kNode blocks lie in [base_, bottom_)
  char* bottomEnd_ = nullptr;  // [base_, bottomEnd_) is writable, until met_
  char* topStart_ = nullptr;   // [topStart_, base_ + size_) is writable, until met_
  char* top_ = nullptr;        // kCell blocks lie in [top_, base_ + size_)
  bool met_ = false;           // the whole range is writable
  Free* nodes_ = nullptr;
  Free* cells_ = nullptr;
  unsigned early_ = 0;  // slow-path calls before the range, up to kEarly
};

// Constant-initialised, so ready for allocations made before main.
Pool g_pool;

}  // namespace

tree_traversal::heap::Range tree_traversal::heap::poolRange() noexcept { return g_pool.range(); }

namespace {

// The new-handler loop that operator new is bound to, over an allocation
// that returns null when the memory is not there.
template <class Allocate>
void* allocateOrThrow(Allocate allocate) {
  for (;;) {
    if (void* const p = allocate()) {
      return p;
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) {
      throw std::bad_alloc();
    }
    handler();
  }
}

void* allocate(std::size_t n) {
  if (n <= Pool::kNode) {
    if (void* const p = g_pool.take(n)) {
      return p;
    }
  }
  // malloc(0) may return null; operator new(0) may not.
  return allocateOrThrow([n] { return std::malloc(std::max<std::size_t>(n, 1)); });
}

void* allocate(std::size_t n, std::align_val_t al) {
  const std::size_t alignment = std::max(static_cast<std::size_t>(al), sizeof(void*));
  return allocateOrThrow([n, alignment]() -> void* {
    void* p = nullptr;
    return posix_memalign(&p, alignment, std::max<std::size_t>(n, 1)) == 0 ? p : nullptr;
  });
}

template <class... Args>
void* allocateOrNull(Args... args) noexcept {
  try {
    return allocate(args...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void release(void* p) noexcept {
  if (g_pool.owns(p)) {
    g_pool.give(p);
  } else {
    std::free(p);
  }
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t al) { return allocate(n, al); }
void* operator new[](std::size_t n, std::align_val_t al) { return allocate(n, al); }
void* operator new(std::size_t n, const std::nothrow_t& /*tag*/) noexcept {
  return allocateOrNull(n);
}
void* operator new[](std::size_t n, const std::nothrow_t& /*tag*/) noexcept {
  return allocateOrNull(n);
}
void* operator new(std::size_t n, std::align_val_t al, const std::nothrow_t& /*tag*/) noexcept {
  return allocateOrNull(n, al);
}
void* operator new[](std::size_t n, std::align_val_t al, const std::nothrow_t& /*tag*/) noexcept {
  return allocateOrNull(n, al);
}

// A block's address says which allocator made it, so every form of delete is
// the same release.
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t /*n*/) noexcept { release(p); }
void operator delete[](void* p, std::size_t /*n*/) noexcept { release(p); }
void operator delete(void* p, std::align_val_t /*al*/) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t /*al*/) noexcept { release(p); }
void operator delete(void* p, std::size_t /*n*/, std::align_val_t /*al*/) noexcept { release(p); }
void operator delete[](void* p, std::size_t /*n*/, std::align_val_t /*al*/) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t& /*tag*/) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t& /*tag*/) noexcept { release(p); }
void operator delete(void* p, std::align_val_t /*al*/, const std::nothrow_t& /*tag*/) noexcept {
  release(p);
}
void operator delete[](void* p, std::align_val_t /*al*/, const std::nothrow_t& /*tag*/) noexcept {
  release(p);
}
