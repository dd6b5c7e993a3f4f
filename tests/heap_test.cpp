// The program's own operator new and delete, in every form: linked here
// as into the program, without the tests' counting allocator.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "programs/heap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kDefault = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// One way to allocate and the ways to give the block back that go with it.
// An alignment of 0 stands for the forms without one.
struct Form {
  const char* name;
  std::size_t alignment;
  void* (*allocate)(std::size_t);                 // throws when it cannot
  void* (*allocateOrNull)(std::size_t) noexcept;  // null when it cannot
  std::vector<void (*)(void*, std::size_t)> releases;
};

void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

template <std::size_t A>
Form alignedSingle(const char* name) {
  constexpr std::align_val_t al{A};
  return {name,
          A,
          [](std::size_t n) { return ::operator new(n, al); },
          [](std::size_t n) noexcept { return ::operator new(n, al, std::nothrow); },
          {[](void* p, std::size_t) { ::operator delete(p, al); },
           [](void* p, std::size_t n) { ::operator delete(p, n, al); },
           [](void* p, std::size_t) { ::operator delete(p, al, std::nothrow); }}};
}

template <std::size_t A>
Form alignedArray(const char* name) {
  constexpr std::align_val_t al{A};
  return {name,
          A,
          [](std::size_t n) { return ::operator new[](n, al); },
          [](std::size_t n) noexcept { return ::operator new[](n, al, std::nothrow); },
          {[](void* p, std::size_t) { ::operator delete[](p, al); },
           [](void* p, std::size_t n) { ::operator delete[](p, n, al); },
           [](void* p, std::size_t) { ::operator delete[](p, al, std::nothrow); }}};
}

const Form kForms[] = {
    {"Single",
     0,
     [](std::size_t n) { return ::operator new(n); },
     [](std::size_t n) noexcept { return ::operator new(n, std::nothrow); },
     {[](void* p, std::size_t) { ::operator delete(p); },
      [](void* p, std::size_t n) { ::operator delete(p, n); },
      [](void* p, std::size_t) { ::operator delete(p, std::nothrow); }}},
    {"Array",
     0,
     [](std::size_t n) { return ::operator new[](n); },
     [](std::size_t n) noexcept { return ::operator new[](n, std::nothrow); },
     {[](void* p, std::size_t) { ::operator delete[](p); },
      [](void* p, std::size_t n) { ::operator delete[](p, n); },
      [](void* p, std::size_t) { ::operator delete[](p, std::nothrow); }}},
    alignedSingle<1>("Align1"),
    alignedSingle<2>("Align2"),
    alignedSingle<4>("Align4"),
    alignedSingle<8>("Align8"),
    alignedSingle<16>("Align16"),
    alignedSingle<64>("Align64"),
    alignedSingle<4096>("Align4096"),
    alignedArray<1>("ArrayAlign1"),
    alignedArray<8>("ArrayAlign8"),
    alignedArray<64>("ArrayAlign64"),
};

// The alignment that a block of n bytes is owed: for the aligned forms the
// one asked for; otherwise that of any object of n bytes without extended
// alignment, whose size is a multiple of its alignment: the largest power
// of two that divides n, up to the default.
std::size_t owed(const Form& form, std::size_t n) {
  if (form.alignment != 0) {
    return form.alignment;
  }
  return n == 0 ? kDefault : std::min(kDefault, n & (~n + 1));
}

// Sizes on both sides of the pool's three block sizes, the one between
// them that it leaves to malloc (32, owed 16-byte alignment), and beyond.
const std::size_t kSizes[] = {
    0, 1, 8, 15, 16, 17, 24, 25, 31, 32, 33, 40, 41, 48, 100, 4096, std::size_t{1} << 20};

// More than the program's first few thousand small allocations, which come
// from malloc before its pool opens: so that the pool's blocks are tried too.
constexpr int kMany = 10000;

bool aligned(const void* p, std::size_t alignment) {
  return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

class Alloc : public testing::TestWithParam<Form> {};

// Distinct, aligned and writable blocks of every size.
TEST_P(Alloc, DistinctBlocks) {
  const Form& form = GetParam();
  for (const std::size_t n : kSizes) {
    SCOPED_TRACE(testing::Message() << n << " bytes");
    std::vector<void*> blocks;
    for (int i = 0; i < (n <= 48 ? kMany : 4); ++i) {
      void* const p = i % 2 == 0 ? form.allocate(n) : form.allocateOrNull(n);
      ASSERT_NE(p, nullptr);
      ASSERT_TRUE(aligned(p, owed(form, n))) << p;
      std::memset(p, 0xa5, n);
      blocks.push_back(p);
    }
    // Distinct and not overlapping: each still holds what was written to it.
    for (void* const p : blocks) {
      const auto* const bytes = static_cast<const unsigned char*>(p);
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(bytes[i], 0xa5);
      }
      std::memset(p, 0, n);
    }
    for (void* const p : blocks) {
      form.releases.front()(p, n);
    }
  }
}

// Bytes that malloc has handed out and not had back, as it counts them.
std::size_t mallocInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// A delete that frees nothing leaves its block out of use for good, so over
// many rounds of allocating and releasing one block, each round takes
// another. Where a block of the unaligned forms comes from, the program's
// pool or malloc, the next allocation of its size takes the block released
// last: a few blocks serve every round. malloc cuts an aligned block from
// a larger one and keeps the pieces, so there it is malloc's own count that
// must stay within a few blocks' worth, for blocks large enough that the
// pieces do not blur it.
// By every form of delete.
TEST_P(Alloc, GivenBack) {
  const Form& form = GetParam();
  std::vector<void*> early;
  early.reserve(kMany);
  for (int i = 0; i < kMany; ++i) {
    early.push_back(form.allocate(24));
  }
  constexpr int kRounds = 1000;
  for (const std::size_t n : kSizes) {
    for (std::size_t r = 0; r < form.releases.size(); ++r) {
      SCOPED_TRACE(testing::Message() << n << " bytes, release form " << r);
      std::set<void*> used;
      const std::size_t before = mallocInUse();
      for (int round = 0; round < kRounds; ++round) {
        void* const p = form.allocate(n);
        used.insert(p);
        form.releases[r](p, n);
      }
      if (form.alignment == 0) {
        EXPECT_LE(used.size(), 4U) << "released blocks were not taken again";
      } else if (n >= 4096) {
        EXPECT_LT(mallocInUse() - before, 4 * n) << "malloc did not get its blocks back";
      }
    }
  }
  for (void* const p : early) {
    form.releases.front()(p, 24);
  }
}

// Throws or gives null, by form.
TEST_P(Alloc, OfTooMuch) {
  const Form& form = GetParam();
  const std::size_t tooMuch = std::numeric_limits<std::size_t>::max() / 2;
  EXPECT_THROW(form.allocate(tooMuch), std::bad_alloc);
  EXPECT_EQ(form.allocateOrNull(tooMuch), nullptr);
}

// By every form of delete, without effect.
TEST_P(Alloc, NullFreed) {
  for (const auto release : GetParam().releases) {
    release(nullptr, 0);
  }
  SUCCEED() << "no release of null crashed";
}

INSTANTIATE_TEST_SUITE_P(,
                         Alloc,
                         testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<Form>& p) { return p.param.name; });

int g_handlerCalls = 0;

// Until it has been called three times, then no new-handler at all.
void giveUpAfterThree() {
  if (++g_handlerCalls == 3) {
    std::set_new_handler(nullptr);
  }
}

rlimit g_saved{};

// Lifts the address-space limit that made the allocation fail.
void liftTheLimit() {
  ++g_handlerCalls;
  setrlimit(RLIMIT_AS, &g_saved);
}

// The address space the process has mapped, from /proc/self/statm.
rlim_t mappedBytes() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

class Handler : public testing::TestWithParam<Form> {
 protected:
  void SetUp() override { g_handlerCalls = 0; }
  void TearDown() override { std::set_new_handler(nullptr); }
};

// After each failure, until there is none.
TEST_P(Handler, Retries) {
  std::set_new_handler(giveUpAfterThree);
  EXPECT_THROW(GetParam().allocate(std::numeric_limits<std::size_t>::max() / 2), std::bad_alloc);
  EXPECT_EQ(g_handlerCalls, 3);
}

// One that frees memory lets the retry succeed.
TEST_P(Handler, MakesRoom) {
  ASSERT_EQ(getrlimit(RLIMIT_AS, &g_saved), 0);
  rlimit tight = g_saved;
  tight.rlim_cur = mappedBytes() + (rlim_t{16} << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  std::set_new_handler(liftTheLimit);
  const std::size_t n = std::size_t{256} << 20;  // more than the limit leaves
  void* const p = GetParam().allocate(n);
  setrlimit(RLIMIT_AS, &g_saved);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(g_handlerCalls, 1);
  static_cast<char*>(p)[n - 1] = 1;
  GetParam().releases.front()(p, n);
}

// The nothrow forms call the new-handler as the throwing ones do, and give
// null only once there is none.
TEST_P(Handler, RetriesNull) {
  std::set_new_handler(giveUpAfterThree);
  EXPECT_EQ(GetParam().allocateOrNull(std::numeric_limits<std::size_t>::max() / 2), nullptr);
  EXPECT_EQ(g_handlerCalls, 3);
}

TEST_P(Handler, RoomForNull) {
  ASSERT_EQ(getrlimit(RLIMIT_AS, &g_saved), 0);
  rlimit tight = g_saved;
  tight.rlim_cur = mappedBytes() + (rlim_t{16} << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  std::set_new_handler(liftTheLimit);
  const std::size_t n = std::size_t{256} << 20;
  void* const p = GetParam().allocateOrNull(n);
  setrlimit(RLIMIT_AS, &g_saved);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(g_handlerCalls, 1);
  static_cast<char*>(p)[n - 1] = 1;
  GetParam().releases.front()(p, n);
}

INSTANTIATE_TEST_SUITE_P(,
                         Handler,
                         testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<Form>& p) { return p.param.name; });

// The writable bytes at each end of the pool's range, as the kernel's map
// of the process has them: the readable and writable mappings from the
// bottom of the range up, from its middle up, and from its top down.
struct Writable {
  std::uintptr_t bottom = 0;
  std::uintptr_t middle = 0;
  std::uintptr_t top = 0;
};

Writable writableOfPool() {
  const tree_traversal::heap::Range range = tree_traversal::heap::poolRange();
  const auto base = reinterpret_cast<std::uintptr_t>(range.base);
  const std::uintptr_t end = base + range.size;
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> writable;  // within the range
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const std::size_t dash = line.find('-');
    const std::size_t space = line.find(' ');
    const std::uintptr_t from = std::stoull(line.substr(0, dash), nullptr, 16);
    const std::uintptr_t to = std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16);
    if (from >= base && to <= end && line.compare(space + 1, 2, "rw") == 0) {
      writable.emplace_back(from, to);
    }
  }
  Writable w;
  const auto upwardsFrom = [&writable](std::uintptr_t at) {
    std::uintptr_t size = 0;
    for (;;) {  // the mappings are listed in order
      const auto next = std::find_if(
          writable.begin(), writable.end(), [at](const auto& m) { return m.first == at; });
      if (next == writable.end()) {
        return size;
      }
      size += next->second - next->first;
      at = next->second;
    }
  };
  w.bottom = upwardsFrom(base);
  w.middle = upwardsFrom(base + range.middle);
  for (std::uintptr_t at = end;;) {
    const auto next = std::find_if(
        writable.begin(), writable.end(), [at](const auto& m) { return m.second == at; });
    if (next == writable.end()) {
      break;
    }
    w.top += next->second - next->first;
    at = next->first;
  }
  return w;
}

// The pool hands out node blocks from the bottom of its range up, the
// blocks of nodes with a token from the middle up and cells from the top
// down, and makes each end writable a step at a time: after a small, a
// medium and a large run, each end's writable part holds what it has handed
// out and less than a step more.
TEST(Pool, CommitsAsItHandsOut) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t step = (tree_traversal::heap::kMostStep + page - 1) / page * page;
  std::vector<void*> nodes;
  std::vector<void*> cells;
  std::vector<void*> words;
  nodes.reserve(3000000);
  cells.reserve(3000000);
  words.reserve(3000000);
  for (const std::size_t count : {std::size_t{10000}, std::size_t{200000}, std::size_t{3000000}}) {
    SCOPED_TRACE(testing::Message() << count << " blocks of each size");
    while (nodes.size() < count) {
      nodes.push_back(::operator new(24));
      cells.push_back(::operator new(16));
      words.push_back(::operator new(37));
    }
    const tree_traversal::heap::Range range = tree_traversal::heap::poolRange();
    ASSERT_NE(range.base, nullptr) << "the pool never opened";
    const auto base = reinterpret_cast<std::uintptr_t>(range.base);
    // The blocks handed out last lie at the two bump pointers.
    const auto highestNode =
        reinterpret_cast<std::uintptr_t>(*std::max_element(nodes.end() - 1000, nodes.end()));
    const auto lowestCell =
        reinterpret_cast<std::uintptr_t>(*std::min_element(cells.end() - 1000, cells.end()));
    ASSERT_GE(highestNode, base);
    ASSERT_LT(lowestCell, base + range.size);
    const auto highestWord =
        reinterpret_cast<std::uintptr_t>(*std::max_element(words.end() - 1000, words.end()));
    ASSERT_GE(highestWord, base + range.middle);
    const std::uintptr_t bottomHanded = highestNode + 24 - base;
    const std::uintptr_t middleHanded = highestWord + 40 - (base + range.middle);
    const std::uintptr_t topHanded = base + range.size - lowestCell;
    const Writable w = writableOfPool();
    EXPECT_GE(w.bottom, bottomHanded);
    EXPECT_LT(w.bottom, bottomHanded + step);
    EXPECT_GE(w.middle, middleHanded);
    EXPECT_LT(w.middle, middleHanded + step);
    EXPECT_GE(w.top, topHanded);
    EXPECT_LT(w.top, topHanded + step);
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    ::operator delete(nodes[i]);
    ::operator delete(cells[i]);
    ::operator delete(words[i]);
  }
}

}  // namespace
