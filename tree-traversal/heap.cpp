// The program's free store: every new and delete goes to mimalloc, one
// object at a time. Linked into the program alone; the libraries leave the
// choice of allocator to whoever links them.
//
// mimalloc's own operator new aborts when memory runs out. These throw
// std::bad_alloc, as operator new must, so that running out is reported
// like any other error.
#include <mimalloc.h>

#include <cstddef>
#include <new>

namespace {

// Before main: the tree's nodes are many and live to the end, so the heap
// asks for transparent huge pages. Where the kernel offers them, they save
// most of the page faults and TLB misses of a large tree. The allocator
// keeps quiet: the program's one diagnostic is its own error line.
[[gnu::constructor]] void tuneHeap() {
  mi_option_enable(mi_option_large_os_pages);
  mi_option_disable(mi_option_show_errors);
  mi_option_disable(mi_option_verbose);
}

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
  return allocateOrThrow([n] { return mi_malloc(n); });
}

void* allocate(std::size_t n, std::align_val_t al) {
  return allocateOrThrow([n, al] { return mi_malloc_aligned(n, static_cast<std::size_t>(al)); });
}

template <class... Args>
void* allocateOrNull(Args... args) noexcept {
  try {
    return allocate(args...);
  } catch (const std::bad_alloc&) {
    return nullptr;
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

// mimalloc finds a block's size and alignment from its address, so every
// form of delete is the same free.
void operator delete(void* p) noexcept { mi_free(p); }
void operator delete[](void* p) noexcept { mi_free(p); }
void operator delete(void* p, std::size_t /*n*/) noexcept { mi_free(p); }
void operator delete[](void* p, std::size_t /*n*/) noexcept { mi_free(p); }
void operator delete(void* p, std::align_val_t /*al*/) noexcept { mi_free(p); }
void operator delete[](void* p, std::align_val_t /*al*/) noexcept { mi_free(p); }
void operator delete(void* p, std::size_t /*n*/, std::align_val_t /*al*/) noexcept { mi_free(p); }
void operator delete[](void* p, std::size_t /*n*/, std::align_val_t /*al*/) noexcept { mi_free(p); }
void operator delete(void* p, const std::nothrow_t& /*tag*/) noexcept { mi_free(p); }
void operator delete[](void* p, const std::nothrow_t& /*tag*/) noexcept { mi_free(p); }
void operator delete(void* p, std::align_val_t /*al*/, const std::nothrow_t& /*tag*/) noexcept {
  mi_free(p);
}
void operator delete[](void* p, std::align_val_t /*al*/, const std::nothrow_t& /*tag*/) noexcept {
  mi_free(p);
}
