#include "alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {

long g_live = 0;
long g_countdown = 0;  // 0: no failure armed

void* allocate(std::size_t n) {
  if (g_countdown > 0 && --g_countdown == 0) {
    throw std::bad_alloc();
  }
  void* const p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) {
    throw std::bad_alloc();
  }
  ++g_live;
  return p;
}

void release(void* p) noexcept {
  if (p != nullptr) {
    --g_live;
    std::free(p);
  }
}

}  // namespace

namespace alloc {

long live() { return g_live; }
void failAt(long n) { g_countdown = n; }
void disarm() { g_countdown = 0; }

}  // namespace alloc

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t /*n*/) noexcept { release(p); }
void operator delete[](void* p, std::size_t /*n*/) noexcept { release(p); }
