// The counting allocator: a global operator new and delete that count what
// is live and fail the allocation asked for.
#include "alloc_counter.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Every live block carries a header that links it into a list in the order
// of allocation, so the blocks made after a mark are the list's tail. The
// links are stored disguised: a leak checker must not take the list for
// references that keep leaked blocks reachable.
struct alignas(16) Header {
  std::size_t size;
  alloc::Mark seq;
  std::uintptr_t prev;
  std::uintptr_t next;
};

constexpr std::uintptr_t kDisguise = ~std::uintptr_t{0x5a5a};

std::uintptr_t hide(Header* h) { return reinterpret_cast<std::uintptr_t>(h) ^ kDisguise; }
Header* reveal(std::uintptr_t link) {
  // An integer made back into a pointer, which is the point of the disguise.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  return reinterpret_cast<Header*>(link ^ kDisguise);
}

Header g_blocks{0, 0, 0, 0};  // the list's own head, linked to itself on first use
alloc::Mark g_seq = 0;
long g_live = 0;
long g_calls = 0;
long g_countdown = 0;  // 0: no failure armed

Header* head() {
  if (g_blocks.next == 0) {
    g_blocks.prev = g_blocks.next = hide(&g_blocks);
  }
  return &g_blocks;
}

void* allocate(std::size_t n) {
  ++g_calls;
  if (g_countdown > 0 && --g_countdown == 0) {
    throw std::bad_alloc();
  }
  auto* const h = static_cast<Header*>(std::malloc(sizeof(Header) + n));
  if (h == nullptr) {
    throw std::bad_alloc();
  }
  Header* const last = reveal(head()->prev);
  *h = Header{n, ++g_seq, hide(last), hide(head())};
  last->next = hide(h);
  head()->prev = hide(h);
  ++g_live;
  return h + 1;
}

void release(void* p) noexcept {
  if (p == nullptr) {
    return;
  }
  Header* const h = static_cast<Header*>(p) - 1;
  reveal(h->prev)->next = h->next;
  reveal(h->next)->prev = h->prev;
  --g_live;
  std::free(h);
}

// Calls f on each live block made after the mark, newest first.
template <class F>
void eachSince(alloc::Mark m, F f) {
  for (Header* h = reveal(head()->prev); h != head() && h->seq > m; h = reveal(h->prev)) {
    f(h);
  }
}

}  // namespace

namespace alloc {

long live() { return g_live; }
long calls() { return g_calls; }
void failAt(long n) { g_countdown = n; }
void disarm() { g_countdown = 0; }
Mark mark() { return g_seq; }

long liveSince(Mark m) {
  long n = 0;
  eachSince(m, [&n](Header* /*h*/) { ++n; });
  return n;
}

Recorder::Recorder(std::size_t room) {
  bytes_.reserve(room);
  calls_.reserve(room);
}

std::size_t Recorder::writtenBefore(long from, long call) const {
  std::size_t n = 0;
  while (n < calls_.size() && calls_[n] - from < call) {
    ++n;
  }
  return n;
}

Recorder::int_type Recorder::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return traits_type::not_eof(c);
  }
  if (bytes_.size() == bytes_.capacity()) {
    return traits_type::eof();
  }
  bytes_ += traits_type::to_char_type(c);
  calls_.push_back(g_calls);
  return c;
}

}  // namespace alloc

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t /*n*/) noexcept { release(p); }
void operator delete[](void* p, std::size_t /*n*/) noexcept { release(p); }

// The nothrow forms too: a delete of theirs must find the header.
void* operator new(std::size_t n, const std::nothrow_t& /*tag*/) noexcept {
  try {
    return allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept {
  return operator new(n, tag);
}
void operator delete(void* p, const std::nothrow_t& /*tag*/) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t& /*tag*/) noexcept { release(p); }
