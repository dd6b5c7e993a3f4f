// The program's free store. Almost every allocation the program makes is a
// tree node (24 bytes) or a stack cell (16 bytes), or in tree-walk a node
// with a token of up to eight bytes beside it (40 bytes), one at a time, and nodes
// are never released; so these blocks come from a pool of their own, and
// everything else from the C library's malloc. Linked into the programs
// alone, tree-traversal and tree-walk, and never into the libraries, which
// leave the choice of allocator to whoever links them: so it may be as
// single-threaded as the programs are.
//
// The pool's blocks lie in one window of address space, which it picks
// once the program has made a few thousand small allocations (a short run
// never pays for one) but does not reserve: it is mapped a step at a time
// at each of three ends as they hand blocks out, 24-byte blocks from the
// bottom upwards, 40-byte blocks from the middle upwards and 16-byte blocks
// from the top downwards, each step under an address-space limit a quarter
// of what that end holds already. So the pool takes address space as it
// needs it, and leaves the rest to malloc.
// A released block goes on a free list of its size, which the next
// allocation of that size takes first. Whether a block is the pool's is a
// matter of its address alone, and so is its size, so every form of delete
// gives a block back to the allocator that made it, whatever size it is
// told. Where no step can be mapped at an end, as at the limit, or once it
// meets the next, its blocks come from malloc too. The programs have one
// thread each, and so has the pool: nothing in it is locked.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <ctime>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "programs/heap.h"
#include "tree-traversal/tree.h"
#include "util/Stack.h"

// The pool gives a 24-byte block 8-byte alignment, all that an object of 24
// bytes can need. A compiler that takes every block from operator new to be
// aligned to 16, as clang does by default, may store into a new node with
// instructions that fault on 8; so every target of the programs is built
// with -fnew-alignment=8 (clang) or -faligned-new=8 (GCC), as the build's
// tree_traversal_options gives it, and the pool itself stops here without.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ <= 8,
              "build with -fnew-alignment=8 (clang) or -faligned-new=8 (GCC): the programs' "
              "pool gives 24-byte blocks 8-byte alignment");

namespace {

// A block is aligned as operator new promises, for any object of the size
// asked for that has no extended alignment. An object's size is a multiple
// of its alignment, so an object of 17 to 24 bytes needs at most 8-byte
// alignment, which the 24-byte blocks have, and one of up to 16 bytes at
// most 16, which the 16-byte blocks have: so every block of 16 bytes or
// more whose size is a multiple of 16 is aligned to alignof(max_align_t),
// here or from malloc, and the aligned forms of operator new take malloc's
// aligned blocks. The 40-byte blocks have 8-byte alignment, so they serve
// the sizes from 25 to 40 bytes but 32, which may need 16.
class Pool {
 public:
  static constexpr std::size_t kCell = 16;
  static constexpr std::size_t kNode = 24;
  static_assert(sizeof(node) == kNode && Stack<node*>::cellSize == kCell,
                "the pool's two block sizes are a tree node's and a stack cell's");
  static constexpr std::size_t kWord = 40;
  static_assert(kNode % alignof(void*) == 0 && kWord % alignof(void*) == 0 &&
                    kCell % alignof(std::max_align_t) == 0,
                "blocks keep the alignment that their sizes are owed");

  // Whether a block of n bytes may come from the pool.
  static constexpr bool serves(std::size_t n) noexcept {
    return n <= kNode || (n <= kWord && n % alignof(std::max_align_t) != 0);
  }

  // A block of n bytes, which the pool serves, aligned as above, from a
  // free list or from what is mapped already; null where the end must grow
  // first. No call, so that operator new, which tries this first, needs no
  // frame.
  void* takeMapped(std::size_t n) noexcept {
    if (n <= kCell) {
      if (Free* const b = cells_) {
        cells_ = b->next;
        return b;
      }
      if (top_ - topStart_ < static_cast<std::ptrdiff_t>(kCell)) {
        return nullptr;
      }
      top_ -= kCell;
      return top_;
    }
    return n <= kNode ? takeUpwards(nodes_, bottom_, bottomEnd_, kNode)
                      : takeUpwards(words_, wordsNext_, wordsEnd_, kWord);
  }

  // The same, growing the end where it must; null when the pool has none
  // to give.
  void* take(std::size_t n) noexcept {
    if (void* const p = takeMapped(n)) {
      return p;
    }
    const bool grown = grow(n <= kCell ? End::kTop : n <= kNode ? End::kBottom : End::kMiddle);
    return grown ? takeMapped(n) : nullptr;
  }

  constexpr tree_traversal::heap::Range range() const noexcept {
    return {base_, size_, static_cast<std::size_t>(middle_ - base_)};
  }

  // Whether p lies in the window, and so was made by take.
  bool owns(const void* p) const noexcept {
    return reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(base_) < size_;
  }

  // Gives back a block that take made: those below the bottom end's bump
  // pointer are kNode bytes, the others below the middle end's kWord, the
  // rest kCell.
  void give(void* p) noexcept {
    const char* const at = static_cast<char*>(p);
    Free*& list = at < bottom_ ? nodes_ : at < wordsNext_ ? words_ : cells_;
    list = new (p) Free{list};
  }

 private:
  struct Free {
    Free* next;
  };

  // The window: at most this much, and aligned to a huge page, so that the
  // steps of that size are too.
  static constexpr std::size_t kWindow = std::size_t{64} << 30;
  static constexpr std::size_t kHuge = std::size_t{2} << 20;
  static constexpr std::size_t kLeastStep = tree_traversal::heap::kLeastStep;
  static constexpr std::size_t kMostStep = tree_traversal::heap::kMostStep;
  static constexpr std::size_t kLimitedStep = tree_traversal::heap::kLimitedStep;
  // Each end keeps ordinary pages for the first few megabytes that it maps,
  // so that a small run is not made to clear whole huge pages; beyond them
  // it asks for transparent huge pages, which save most of a large tree's
  // page faults and TLB misses.
  static constexpr std::size_t kSmallPages = std::size_t{4} << 20;
  // Small allocations served by malloc before the window is picked.
  static constexpr unsigned kEarly = 4096;

  // The size of an end's next step, which holds `mapped` bytes already.
  // Without an address-space limit, address space costs nothing until it
  // is touched, and a huge page at a time saves the page faults. Under one,
  // a quarter of what the end holds, from a page to kLimitedStep: what the
  // pool has mapped and not handed out is then never more than that step
  // at each end, which is all that malloc, at the same limit, can have
  // that the pool does not.
  std::size_t stepAfter(std::size_t mapped) const noexcept {
    if (!limited_) {
      return kMostStep;
    }
    const std::size_t quarter = (mapped / 4 + kLeastStep - 1) / kLeastStep * kLeastStep;
    return std::min(std::max(quarter, kLeastStep), kLimitedStep);
  }

  // A block of `size` bytes at an end that grows upwards: from its free
  // list, else from `next` up to `end`, what it has mapped; null where
  // that is used up.
  [[gnu::always_inline]] static void* takeUpwards(Free*& list,
                                                  char*& next,
                                                  const char* end,
                                                  std::size_t size) noexcept {
    if (Free* const b = list) {
      list = b->next;
      return b;
    }
    if (end - next < static_cast<std::ptrdiff_t>(size)) {
      return nullptr;
    }
    void* const p = next;
    next += size;
    return p;
  }

  // The window's three ends: the bottom and the middle grow upwards, the
  // top downwards. The bottom may grow up to the middle, the middle and the
  // top until they meet.
  enum class End { kBottom, kMiddle, kTop };

  // Maps the next step beyond the given end; false where the window is not
  // there, the end has met the next, or the kernel will not have even a
  // page, and from then on, so that a pool at its end costs malloc's
  // allocations no system calls. Out of line: it is the slow path of every
  // operator new.
  [[gnu::noinline]] bool grow(End end) noexcept {
    const auto which = static_cast<std::size_t>(end);
    if (full_[which] || !opened()) {
      return false;
    }
    const bool up = end != End::kTop;
    char*& edge = end == End::kBottom ? bottomEnd_ : end == End::kMiddle ? wordsEnd_ : topStart_;
    const char* const start = end == End::kBottom   ? base_
                              : end == End::kMiddle ? middle_
                                                    : base_ + size_;
    const auto mapped = static_cast<std::size_t>(up ? edge - start : start - edge);
    const auto room = static_cast<std::size_t>(end == End::kBottom ? middle_ - bottomEnd_
                                                                   : topStart_ - wordsEnd_);
    std::size_t step = stepAfter(mapped);
    if (step == kMostStep) {
      // Up to the next huge page's boundary, so that the steps after are
      // aligned to one.
      step = kHuge - (mapped % kHuge);
    }
    for (step = std::min(step, room); step >= kLeastStep; step = halved(step)) {
      if (map(up ? edge : edge - step, step, mapped)) {
        edge = up ? edge + step : edge - step;
        return true;
      }
    }
    full_[which] = true;
    return false;
  }

  // Half a step, in whole pages.
  static std::size_t halved(std::size_t step) noexcept {
    return step / 2 / kLeastStep * kLeastStep;
  }

  // Maps [at, at + size) of the window, readable and writable, where
  // nothing else is mapped; false, with errno as it was, where the kernel
  // will not. Where its end has `mapped` bytes already, and they are
  // enough, it asks for huge pages: advice only, and nothing changes where
  // there are none.
  bool map(char* at, std::size_t size, std::size_t mapped) noexcept {
    const int savedErrno = errno;  // a refusal is no error of the caller's
    void* const p = mmap(at,
                         size,
                         PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE,
                         -1,
                         0);
    const bool done = p == at;
    if (p != MAP_FAILED && !done) {
      munmap(p, size);  // a kernel that took the address as a hint alone
    }
    if (done && mapped >= kSmallPages) {
      if (!smallPages_ && hugePagesFree(size)) {
        madvise(at, size, MADV_HUGEPAGE);
        timeFirstHugeFault(at);
      } else {
        populate(at, size);
      }
    }
    errno = savedErrno;
    return done;
  }

  // Takes the first huge page of an advised step, which the pool is about
  // to hand out anyway, and times its fault. Clearing 2 MiB takes a tenth
  // of a millisecond or so. Where a hypervisor must first back memory that
  // the machine handed back to it (free page reporting, which takes memory
  // that has been free for a second or two), or the kernel must compact
  // memory, a fault takes milliseconds, more than a step of small pages
  // costs. Memory that a run freed as huge pages is warm for the next run;
  // memory freed as small pages is not. So huge pages are kept through
  // slow faults, for the next run's sake, as long as fast ones come too,
  // as on a machine that hands back part of what is free; but where
  // kSlowToStop of the last kWindowSteps advised steps were slow, as on one
  // that has handed back all of it, the run takes small pages from then on
  // and never asks again. A slow fault alone, one in thirty or so on warm
  // memory, is the machine's noise.
  void timeFirstHugeFault(char* at) noexcept {
    const std::int64_t start = nowNs();
    *static_cast<volatile char*>(at) = 0;
    const bool slow = nowNs() - start > kSlowFaultNs;
    slowSteps_ =
        static_cast<std::uint8_t>(static_cast<unsigned>(slowSteps_) << 1U | (slow ? 1U : 0U));
    smallPages_ = std::bitset<kWindowSteps>(slowSteps_).count() >= kSlowToStop;
  }

  // Faults in a step of small pages at once, where the kernel can
  // (MADV_POPULATE_WRITE, Linux 5.14 and later): one call in place of a
  // fault for each page, which takes four tenths off the step's cost. A
  // kernel that does not know the advice is not asked again; one that has
  // no memory leaves the pages to fault as they are touched, as they would
  // have.
  void populate(char* at, std::size_t size) noexcept {
    if (populateRefused_) {
      return;
    }
    if (madvise(at, size, MADV_POPULATE_WRITE) != 0 && errno == EINVAL) {
      populateRefused_ = true;
    }
  }

  static std::int64_t nowNs() noexcept {
    const int savedErrno = errno;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    errno = savedErrno;
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
  }

  // Whether the kernel has free huge pages for a step of `size` bytes, so
  // that advice to use them costs no stall: where it has none, a fault in a
  // region advised for them makes the kernel compact memory on the spot
  // (Debian's defrag setting, madvise), which on a machine whose memory
  // another process has just fragmented costs more than the huge pages
  // save. The free blocks of 2 MiB and more are counted from
  // /proc/buddyinfo and taken off as steps are advised; counted again once
  // they run low, and then only every kRecount steps while they stay low.
  // Where the count cannot be read, the advice is given, as it always was.
  bool hugePagesFree(std::size_t size) noexcept {
    const std::size_t wanted = (size + kHuge - 1) / kHuge;
    if (freeHuge_ < kSpareHuge + wanted) {
      if (sinceCount_ > 0 && sinceCount_ < kRecount) {
        ++sinceCount_;
        return false;
      }
      sinceCount_ = 1;
      if (!countFreeHuge()) {
        return true;
      }
      if (freeHuge_ < kSpareHuge + wanted) {
        return false;
      }
    }
    freeHuge_ -= wanted;
    sinceCount_ = 0;
    return true;
  }

  // Reads the free blocks of 2 MiB and more, as 2 MiB blocks, from the
  // kernel's counts of free blocks of each order in each zone: a line of
  // "Node 0, zone Normal" and a count for each order from 0 (4 KiB) up,
  // order 9 being 2 MiB. False where it cannot be read.
  bool countFreeHuge() noexcept {
    const int savedErrno = errno;
    const int fd = open("/proc/buddyinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      errno = savedErrno;
      return false;
    }
    // A few lines for each memory node. On the stack, as it is read only in
    // a long run: in the program's image it would take address space from
    // every run, the tiny ones under a tight limit too.
    char text[4096];
    std::size_t got = 0;
    for (;;) {
      const ssize_t n = read(fd, text + got, sizeof text - 1 - got);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    close(fd);
    errno = savedErrno;
    text[got] = '\0';
    std::size_t blocks = 0;
    bool any = false;
    for (const char* line = text; *line != '\0';) {
      const char* const end = std::strchr(line, '\n');
      const char* zone = std::strstr(line, "zone");
      if (zone != nullptr && (end == nullptr || zone < end)) {
        // The zone's name, then a count for each order.
        const char* c = zone + 4;
        while (*c == ' ') {
          ++c;
        }
        while (*c != ' ' && *c != '\0' && *c != '\n') {
          ++c;
        }
        for (int order = 0;; ++order) {
          while (*c == ' ') {
            ++c;
          }
          if (*c < '0' || *c > '9') {
            break;
          }
          std::size_t count = 0;
          while (*c >= '0' && *c <= '9') {
            count = count * 10 + static_cast<std::size_t>(*c - '0');
            ++c;
          }
          if (order >= 9 && order < 9 + 16) {
            blocks += count << (order - 9);
            any = true;
          }
        }
      }
      if (end == nullptr) {
        break;
      }
      line = end + 1;
    }
    freeHuge_ = blocks;
    return any;
  }

  // Whether the window is there: picked, once, after the first kEarly
  // calls. The kernel places mappings from the top of the address space
  // down, so the window is put at half the height of where a new mapping
  // would go, far below every mapping the process will make and far above
  // its heap; it is never mapped but a step at a time, each where nothing
  // else is, so nothing of anyone else's is ever taken.
  bool opened() noexcept {
    if (size_ != 0) {
      return true;
    }
    if (early_ == kEarly || ++early_ < kEarly) {
      return false;
    }
    const int savedErrno = errno;
    rlimit limit{};
    limited_ = getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY;
    const std::size_t page = kLeastStep;
    void* const probe =
        mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe != MAP_FAILED) {
      munmap(probe, page);
      const auto at = reinterpret_cast<std::uintptr_t>(probe) / 2 / kHuge * kHuge;
      const std::size_t size = std::min<std::uintptr_t>(kWindow, at / 2 / kHuge * kHuge);
      if (size >= kHuge) {
        // An address made from a number: where the window starts.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        base_ = reinterpret_cast<char*>(at);
        size_ = size;
        bottom_ = bottomEnd_ = base_;
        middle_ = wordsNext_ = wordsEnd_ = base_ + size / 2 / kHuge * kHuge;
        top_ = topStart_ = base_ + size;
      }
    }
    errno = savedErrno;
    return size_ != 0;
  }

  // All zero before the first allocation, whenever that comes: no
  // constructor has to run first.
  char* base_ = nullptr;
  std::size_t size_ = 0;
  char* bottom_ = nullptr;     // kNode blocks lie in [base_, bottom_)
  char* bottomEnd_ = nullptr;  // [base_, bottomEnd_) is mapped
  char* middle_ = nullptr;     // kWord blocks lie in [middle_, wordsNext_)
  char* wordsNext_ = nullptr;
  char* wordsEnd_ = nullptr;  // [middle_, wordsEnd_) is mapped
  char* topStart_ = nullptr;  // [topStart_, base_ + size_) is mapped
  char* top_ = nullptr;       // kCell blocks lie in [top_, base_ + size_)
  Free* nodes_ = nullptr;
  Free* cells_ = nullptr;
  Free* words_ = nullptr;
  unsigned early_ = 0;    // slow-path calls before the window, up to kEarly
  bool limited_ = false;  // by an address-space limit, when the window was picked
  // A huge page's fault that takes longer than this is slow, and so many
  // slow ones among the last advised steps turn the advice off for the run.
  static constexpr std::int64_t kSlowFaultNs = 2000000;
  static constexpr std::size_t kWindowSteps = 8;
  static constexpr std::size_t kSlowToStop = 6;
  std::uint8_t slowSteps_ = 0;  // a bit for each of the last 8, the latest lowest
  bool smallPages_ = false;     // for the rest of the run
  bool populateRefused_ = false;
  // Free 2 MiB blocks, as last counted, less those advised since; the few
  // that are kept spare for the rest of the machine; and the steps since
  // the count found too few.
  static constexpr std::size_t kSpareHuge = 8;
  static constexpr unsigned kRecount = 16;
  std::size_t freeHuge_ = 0;
  unsigned sinceCount_ = 0;
  bool full_[3] = {};  // an end could not grow: it takes no more
};

// Constant-initialised, so ready for allocations made before main: the
// compiler proves here that it can make one without running any code.
constexpr bool madeAtCompileTime() {
  const Pool made{};
  return made.range().size == 0;
}
static_assert(madeAtCompileTime(), "the pool is ready before any code runs");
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

// Everything but a block that the pool has mapped already: out of line, and
// called last, so that the path before it needs no frame.
[[gnu::noinline]] void* allocateSlowly(std::size_t n) {
  if (Pool::serves(n)) {
    if (void* const p = g_pool.take(n)) {
      return p;
    }
  }
  // malloc(0) may return null; operator new(0) may not.
  return allocateOrThrow([n] { return std::malloc(std::max<std::size_t>(n, 1)); });
}

void* allocate(std::size_t n) {
  if (Pool::serves(n)) {
    if (void* const p = g_pool.takeMapped(n)) {
      return p;
    }
  }
  return allocateSlowly(n);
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
