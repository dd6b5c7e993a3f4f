// The pool's system calls, seen from a process of its own, so that its
// allocations are the first that the pool sees. The pool opens after the
// program's first few thousand small allocations and maps each end of its
// window a step at a time; the kernel may refuse any of those mappings, as
// it does at an address-space limit, and the allocation that met the
// refusal must still succeed, from malloc, and leave errno as its caller
// had it. Here mmap is this file's own, which refuses when told to: a
// program's own definition is the one that the pool, linked into it,
// calls. Once the pool has mapped more than a few megabytes at one end, the
// steps beyond them carry the advice for transparent huge pages, or, where
// the first huge pages' faults are slow, are faulted in as small pages at
// once: madvise is this file's own too, and records each call, and the
// clock that times the faults is the test's.
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <ctime>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "programs/heap.h"

namespace {

bool g_refuse = false;   // every mmap fails with ENOMEM
long g_refused = 0;      // and how many did
long g_refuseCall = -1;  // the one call, counted from 0, that fails, where set
// The first mapping of an odd number of pages, more than one, fails, where
// set: a step whose half is not whole pages.
bool g_refuseOddStep = false;

// Every mmap that the process asked for, as far as there is room: the
// recorder allocates nothing.
struct Mapping {
  const void* at;
  std::size_t size;
  bool refused;
};
Mapping g_mappings[4096];
long g_calls = 0;

}  // namespace

// The C library's mmap, but for the refusals. The library names its
// parameters with names reserved to it.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" void* mmap(void* at, std::size_t size, int prot, int flags, int fd, off_t offset) {
  const long call = g_calls++;
  const std::size_t pages = size / tree_traversal::heap::kLeastStep;
  const bool odd = g_refuseOddStep && at != nullptr && pages > 1 && pages % 2 == 1;
  g_refuseOddStep = g_refuseOddStep && !odd;
  const bool refuse = g_refuse || call == g_refuseCall || odd;
  if (call >= 0 && call < static_cast<long>(std::size(g_mappings))) {
    g_mappings[call] = {at, size, refuse};
  }
  if (refuse) {
    ++g_refused;
    errno = ENOMEM;
    return MAP_FAILED;
  }
  const long p = syscall(SYS_mmap, at, size, prot, flags, fd, offset);
  // The kernel's answer is an address or -1, as an integer.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  return p == -1 ? MAP_FAILED : reinterpret_cast<void*>(p);
}

namespace {

// Where the pool reads the kernel's free blocks from: a file of the test's
// own where one is set.
const char* g_buddyinfo = nullptr;

// The clock by which the pool times a huge page's fault: each reading a
// microsecond after the last, but that the second of each pair, which ends
// a fault, comes 5 ms after the first where the fault is to be slow. The
// K-th fault is slow where the K-th byte of g_faults is 's', and past its
// end as its last byte says; all are fast where it is empty.
const char* g_faults = "";
long g_readings = 0;
std::int64_t g_now = 0;

bool slowFault(std::size_t k) {
  const std::size_t n = std::strlen(g_faults);
  return n != 0 && g_faults[std::min(k, n - 1)] == 's';
}

}  // namespace

// The C library's clock, made the test's own. The library names its
// parameters with names reserved to it.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int clock_gettime(clockid_t /*clock*/, timespec* t) noexcept {
  const long reading = g_readings++;
  const bool ends = reading % 2 == 1;
  g_now += ends && slowFault(static_cast<std::size_t>(reading / 2)) ? 5000000 : 1000;
  t->tv_sec = static_cast<time_t>(g_now / 1000000000);
  t->tv_nsec = static_cast<long>(g_now % 1000000000);
  return 0;
}

namespace {

// Every madvise that the process asked for, as far as there is room, and
// whether the kernel is to refuse to populate, as one older than 5.14 does.
struct Advice {
  const void* at;
  std::size_t size;
  int advice;
};
Advice g_advice[4096];
long g_advised = 0;
bool g_noPopulate = false;

}  // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int madvise(void* at, std::size_t size, int advice) noexcept {
  const long call = g_advised++;
  if (call >= 0 && call < static_cast<long>(std::size(g_advice))) {
    g_advice[call] = {at, size, advice};
  }
  if (advice == MADV_POPULATE_WRITE && g_noPopulate) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(syscall(SYS_madvise, at, size, advice));
}

namespace {

// How many times the pool read the kernel's free blocks.
long g_buddyinfoReads = 0;

}  // namespace

// The C library's open, but for /proc/buddyinfo, which it takes from the
// test's file.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name,cert-dcl50-cpp)
extern "C" int open(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const auto mode = static_cast<mode_t>(va_arg(rest, int));
  va_end(rest);
  if (std::strcmp(path, "/proc/buddyinfo") == 0) {
    ++g_buddyinfoReads;
    path = g_buddyinfo != nullptr ? g_buddyinfo : path;
  }
  return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

namespace {

// Has the pool read `counts` as the kernel's free blocks of each order.
void freeBlocksAre(const std::string& counts) {
  static char path[] = "/tmp/heap-errno-buddyinfo-XXXXXX";
  const int fd = mkstemp(path);
  const std::string text =
      "Node 0, zone      DMA      1      1      1      1      1      1      0"
      "      0      1      1      3\nNode 0, zone   Normal " +
      counts + "\n";
  const bool written =
      fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0) {
    close(fd);
  }
  g_buddyinfo = written ? path : nullptr;
}

bool inPool(const void* p) {
  const tree_traversal::heap::Range r = tree_traversal::heap::poolRange();
  return static_cast<const char*>(p) >= r.base && static_cast<const char*>(p) < r.base + r.size;
}

// The flags of the mapping that holds p, from /proc/self/smaps, or "".
std::string vmFlagsOf(const void* p) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool holds = false;
  while (std::getline(smaps, line)) {
    const std::size_t dash = line.find('-');
    const std::size_t space = line.find(' ');
    if (dash != std::string::npos && space != std::string::npos && dash < space &&
        line.find_first_not_of("0123456789abcdef") == dash) {
      const std::uintptr_t start = std::stoull(line.substr(0, dash), nullptr, 16);
      const std::uintptr_t end = std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16);
      holds = start <= at && at < end;
    } else if (holds && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return "";
}

// The advice that the pool gave its window's steps, in turn: h for huge
// pages, p for small pages faulted in at once.
std::string advised() {
  std::string steps;
  for (long i = 0; i < g_advised && i < static_cast<long>(std::size(g_advice)); ++i) {
    const Advice& a = g_advice[i];
    if (inPool(a.at)) {
      steps += a.advice == MADV_HUGEPAGE ? 'h' : a.advice == MADV_POPULATE_WRITE ? 'p' : '?';
    }
  }
  return steps;
}

// Allocates blocks of `size`, checking that errno stays as the caller set it.
bool allocate(std::vector<void*>& blocks, std::size_t size, int count, const char* when) {
  errno = EDOM;
  for (int i = 0; i < count; ++i) {
    blocks.push_back(::operator new(size));
    if (errno != EDOM) {
      std::fprintf(stderr,
                   "%s, allocation %d left errno %d where the caller had %d\n",
                   when,
                   i,
                   errno,
                   EDOM);
      return false;
    }
  }
  return true;
}

int fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  return 1;
}

// The kernel's free blocks of each order as the normal zone has them: many
// of 2 MiB and more, as on a machine with memory to spare.
constexpr const char* kManyFree =
    "23992  13446  10229  14407   8347   3775   1342    280     52     35    320";

// `mib` MiB of nodes, with the kernel's free blocks as `counts` has them and
// each huge page's fault as `faults` has it (g_faults).
bool allocateNodes(
    std::vector<void*>& blocks, int mib, const char* counts, const char* faults, const char* when) {
  freeBlocksAre(counts);
  g_faults = faults;
  const int nodes = (mib << 20) / 24;
  blocks.reserve(static_cast<std::size_t>(nodes));
  return allocate(blocks, 24, nodes, when);
}

// The window cannot be picked: every small block comes from malloc, and the
// pool tried once, not again at every allocation after.
int refusedOpening() {
  std::vector<void*> blocks;
  blocks.reserve(10000);
  g_refuse = true;
  if (!allocate(blocks, 24, 10000, "with every mmap refused")) {
    return 1;
  }
  g_refuse = false;
  if (g_refused != 1 || tree_traversal::heap::poolRange().size != 0) {
    std::fprintf(stderr, "%ld tries to open the window\n", g_refused);
    return fail("the pool opened without mapping, or tried other than once");
  }
  std::printf("errno held over the refused mapping as the pool opened\n");
  return 0;
}

// The pool has opened and mapped its first step; the next is refused, and
// the blocks from then on come from malloc.
int refusedStep() {
  std::vector<void*> blocks;
  blocks.reserve(300000);
  if (!allocate(blocks, 24, 5000, "as the pool opened") || !inPool(blocks.back())) {
    return fail("the pool did not open");
  }
  g_refuse = true;
  if (!allocate(blocks, 24, 200000, "with every step refused")) {
    return 1;
  }
  g_refuse = false;
  if (g_refused == 0 || inPool(blocks.back())) {
    return fail("the pool grew without mapping, or never tried");
  }
  std::printf("errno held over %ld refused steps\n", g_refused);
  return 0;
}

// 16 MiB of nodes: those in the first few megabytes of the window lie in
// ordinary pages, those beyond in mappings advised for huge pages, where the
// kernel has free huge pages to give.
int hugePageAdvice() {
  std::vector<void*> blocks;
  if (!allocateNodes(blocks, 16, kManyFree, "", "as the pool grew")) {
    return 1;
  }
  const void* const early = blocks[5000];
  const void* const late = blocks.back();
  if (!inPool(early) || !inPool(late)) {
    return fail("the nodes are not the pool's");
  }
  const std::string earlyFlags = vmFlagsOf(early);
  const std::string lateFlags = vmFlagsOf(late);
  if (earlyFlags.find(" hg") != std::string::npos || lateFlags.find(" hg") == std::string::npos) {
    std::fprintf(stderr,
                 "huge-page advice where it should not be, or none where it should:\n"
                 "  the first nodes' %s\n  the last nodes' %s\n",
                 earlyFlags.c_str(),
                 lateFlags.c_str());
    return 1;
  }
  std::printf("the last nodes' mapping is advised for huge pages: %s\n", lateFlags.c_str());
  return 0;
}

// A short run maps nothing: a few hundred small blocks come from malloc,
// and the window is never picked.
int shortRun() {
  std::vector<void*> blocks;
  blocks.reserve(600);
  g_calls = 0;
  if (!allocate(blocks, 24, 300, "in a short run") ||
      !allocate(blocks, 16, 300, "in a short run")) {
    return 1;
  }
  if (g_calls != 0 || tree_traversal::heap::poolRange().size != 0) {
    return fail("a short run mapped memory, or opened the window");
  }
  std::printf("600 small blocks, no mapping\n");
  return 0;
}

// A block that malloc gave out before the window opened goes back to
// malloc, never to the pool's free lists, and so is never handed out again
// as a pool block; a large block goes back to malloc too.
int mallocBlocks() {
  std::vector<void*> early;
  early.reserve(100);
  if (!allocate(early, 24, 100, "before the window")) {
    return 1;
  }
  std::vector<void*> blocks;
  blocks.reserve(20000);
  if (!allocate(blocks, 24, 5000, "as the pool opened") || !inPool(blocks.back())) {
    return fail("the pool did not open");
  }
  for (void* p : early) {
    if (inPool(p)) {
      return fail("a block from before the window lies in it");
    }
    ::operator delete(p);
  }
  if (!allocate(blocks, 24, 1000, "after the frees")) {
    return 1;
  }
  for (std::size_t i = 5000; i < blocks.size(); ++i) {
    for (void* p : early) {
      if (blocks[i] == p) {
        return fail("a block that malloc gave out came back from the pool");
      }
    }
    if (!inPool(blocks[i])) {
      return fail("a node came from malloc while the pool had room");
    }
  }
  const std::size_t large = std::size_t{8} << 20;
  const std::size_t before = mallinfo2().hblkhd;
  void* const big = ::operator new(large);
  if (inPool(big) || mallinfo2().hblkhd < before + large) {
    return fail("a large block did not come from malloc's own mappings");
  }
  ::operator delete(big);
  if (mallinfo2().hblkhd != before) {
    return fail("a large block did not go back to malloc");
  }
  std::printf("blocks from malloc went back to malloc\n");
  return 0;
}

// Under an address-space limit: each step within a quarter of what its end
// holds, from a page to 64 KiB; every mapping page-aligned in address and
// length, the retry of a refused step of three pages too, which is one
// page, after which the end goes on growing; the refusals bounded however
// many allocations follow, and none asked for once the pool has given up.
int limitedSteps() {
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = std::size_t{4} << 30;
  if (setrlimit(RLIMIT_AS, &limit) != 0) {
    return fail("no address-space limit could be set");
  }
  std::vector<void*> blocks;
  blocks.reserve(400000);
  g_calls = 0;
  g_refuseOddStep = true;  // one step of the growing ends, of an odd number of pages
  if (!allocate(blocks, 24, 150000, "under a limit") ||
      !allocate(blocks, 16, 150000, "under a limit")) {
    return 1;
  }
  const tree_traversal::heap::Range r = tree_traversal::heap::poolRange();
  if (r.size == 0) {
    return fail("the pool did not open");
  }
  const std::size_t page = tree_traversal::heap::kLeastStep;
  std::size_t bottom = 0;  // mapped at each end before each step
  std::size_t top = 0;
  long steps = 0;
  const Mapping* refused = nullptr;
  long afterRetry = -1;  // steps at the refused one's end after its retry
  for (long i = 0; i < g_calls && i < static_cast<long>(std::size(g_mappings)); ++i) {
    const Mapping& m = g_mappings[i];
    if (reinterpret_cast<std::uintptr_t>(m.at) % page != 0 || m.size % page != 0) {
      std::fprintf(stderr, "mapping %ld of %zu bytes at %p is not page-aligned\n", i, m.size, m.at);
      return 1;
    }
    const char* const at = static_cast<const char*>(m.at);
    if (at < r.base || at >= r.base + r.size) {
      continue;  // the window's probe
    }
    ++steps;
    const bool atBottom = at < r.base + r.size / 2;
    std::size_t& held = atBottom ? bottom : top;
    const std::size_t quarter = std::max(page, (held / 4 + page - 1) / page * page);
    if (m.size > std::min(quarter, tree_traversal::heap::kLimitedStep) || m.size < page) {
      std::fprintf(stderr, "a step of %zu bytes where its end held %zu\n", m.size, held);
      return 1;
    }
    const bool sameEnd = refused != nullptr &&
                         atBottom == (static_cast<const char*>(refused->at) < r.base + r.size / 2);
    if (sameEnd && afterRetry >= 0) {
      ++afterRetry;
    } else if (sameEnd) {
      // The retry: half the refused step, in whole pages, where it was.
      const char* const end =
          static_cast<const char*>(refused->at) + (atBottom ? 0 : refused->size);
      if (m.size != refused->size / 2 / page * page || (atBottom ? at : at + m.size) != end) {
        std::fprintf(stderr, "a refused step of %zu bytes retried as %zu\n", refused->size, m.size);
        return 1;
      }
      afterRetry = 0;
    }
    if (m.refused) {
      refused = &m;
    } else {
      held += m.size;
    }
  }
  if (steps == 0 || g_refused != 1 || afterRetry < 1) {
    std::fprintf(
        stderr, "%ld steps, %ld refused, %ld after the retry\n", steps, g_refused, afterRetry);
    return fail("the pool took no steps, or the one refusal was not met, or the end stopped");
  }
  // Then every mapping refused: the pool gives up after a bounded number of
  // tries, and asks no more.
  g_refuse = true;
  g_refused = 0;
  if (!allocate(blocks, 24, 100000, "with every step refused")) {
    return 1;
  }
  const long refusals = g_refused;
  if (!allocate(blocks, 24, 100000, "once the pool gave up")) {
    return 1;
  }
  if (refusals == 0 || refusals > 32 || g_refused != refusals) {
    std::fprintf(stderr, "%ld refusals, then %ld more\n", refusals, g_refused - refusals);
    return 1;
  }
  std::printf("%ld steps within their quarters; %ld refusals, then none\n", steps, refusals);
  return 0;
}

// A machine whose memory is fragmented: no free block of 2 MiB. The pool
// asks for no huge pages, whose faults would stall while the kernel
// compacts memory, faults in each of the six steps beyond the first 4 MiB
// as small pages, and still serves every block.
int fragmented() {
  std::vector<void*> blocks;
  if (!allocateNodes(blocks,
                     16,
                     "23992  13446  10229  14407   8347   3775   1342    280     52      0      0",
                     "",
                     "with memory fragmented")) {
    return 1;
  }
  const void* const late = blocks.back();
  if (!inPool(late)) {
    return fail("the nodes are not the pool's");
  }
  const std::string lateFlags = vmFlagsOf(late);
  if (lateFlags.empty() || lateFlags.find(" hg") != std::string::npos ||
      advised() != std::string(6, 'p')) {
    std::fprintf(stderr,
                 "huge pages asked for with none free: %s\n  advice %s\n",
                 lateFlags.c_str(),
                 advised().c_str());
    return 1;
  }
  std::printf("no huge-page advice with no huge page free: %s\n", lateFlags.c_str());
  return 0;
}

// 64 MiB of nodes, each huge page's fault as `faults` has it: 30 steps of
// 2 MiB beyond the first 4 MiB, which carry no advice.
constexpr int kSteps = 30;
bool allocateSteps(std::vector<void*>& blocks, const char* faults) {
  return allocateNodes(blocks, 64, kManyFree, faults, "as the faults come");
}

// How the huge pages' faults decide the rest of the run: huge pages stay
// through slow faults while fast ones come too, for the next run, which
// finds them warm; where six of the last eight are slow, as where a
// hypervisor must back every page that the machine handed back to it, the
// run turns to small pages, each step faulted in at once, and never asks
// again. One slow fault alone is noise.
struct FaultsCase {
  const char* name;
  const char* faults;  // the K-th fault slow where the K-th byte is 's', the last repeated
  int huge;            // the steps advised for huge pages; the rest populated
};
constexpr FaultsCase kFaults[] = {
    {"warm", "", kSteps},
    {"cold", "s", 6},
    {"one-slow-is-noise", "s.", kSteps},
    {"five-slow-of-eight", "sssss.", kSteps},
    {"six-slow-of-eight", ".ss.ssss", 8},
    {"one-slow-in-four", "...s...s...s...s...s...s...s...s.", kSteps},
    {"half-slow", ".s.s.s.s.s.s.s.s.s.s.s.s.s.s.s.s.", kSteps},
    {"outgrown", "........s", 14},
};

int faultsDecide(const std::string& name) {
  const FaultsCase* c = nullptr;
  for (const FaultsCase& f : kFaults) {
    c = name == f.name ? &f : c;
  }
  if (c == nullptr) {
    return fail("no such row of faults");
  }
  std::vector<void*> blocks;
  if (!allocateSteps(blocks, c->faults)) {
    return 1;
  }
  const std::string expected = std::string(static_cast<std::size_t>(c->huge), 'h') +
                               std::string(static_cast<std::size_t>(kSteps - c->huge), 'p');
  const std::string got = advised();
  if (got != expected) {
    std::fprintf(stderr,
                 "faults %s: advice %s\n           expected %s\n",
                 c->faults,
                 got.c_str(),
                 expected.c_str());
    return 1;
  }
  std::printf("faults %s: %s\n", c->faults, got.c_str());
  return 0;
}

// A kernel older than 5.14 refuses to populate: the pool asks once, and the
// pages fault as they are touched.
int noPopulate() {
  g_noPopulate = true;
  std::vector<void*> blocks;
  if (!allocateSteps(blocks, "s")) {
    return 1;
  }
  if (advised() != "hhhhhhp" || !inPool(blocks.back())) {
    std::fprintf(stderr, "with populating refused: advice %s\n", advised().c_str());
    return 1;
  }
  std::printf("asked to populate once: %s\n", advised().c_str());
  return 0;
}

// Free blocks of 4 MiB and more count as so many of 2 MiB: the DMA zone's
// one of 2 MiB and three of 4 MiB, and the normal zone's three of 4 MiB,
// are thirteen, five more than the pool keeps spare.
int largeFreeBlocks() {
  std::vector<void*> blocks;
  if (!allocateNodes(blocks,
                     16,
                     "23992  13446  10229  14407   8347   3775   1342    280     52      0      3",
                     "",
                     "with large free blocks")) {
    return 1;
  }
  if (advised().find('h') == std::string::npos) {
    std::fprintf(stderr, "no huge pages with thirteen free: %s\n", advised().c_str());
    return 1;
  }
  std::printf("large blocks counted as huge pages: %s\n", advised().c_str());
  return 0;
}

// The free blocks counted are taken down as steps are advised, so that the
// pool counts again once it has used those beyond its spare: with nine
// free, the DMA zone's seven and the normal zone's two, one beyond the
// spare, before every step.
int freeCountTakenDown() {
  std::vector<void*> blocks;
  if (!allocateNodes(blocks,
                     64,
                     "23992  13446  10229  14407   8347   3775   1342    280     52      2      0",
                     "",
                     "counting free blocks")) {
    return 1;
  }
  const std::string steps = advised();
  if (steps != std::string(kSteps, 'h') || g_buddyinfoReads != kSteps) {
    std::fprintf(
        stderr, "%ld counts of free blocks for advice %s\n", g_buddyinfoReads, steps.c_str());
    return 1;
  }
  std::printf("%ld counts for %d steps\n", g_buddyinfoReads, kSteps);
  return 0;
}

// Once the pool has opened, a block that malloc serves goes back to malloc:
// allocated and released over and over, it takes no more of malloc's heap.
// Its heap lies above the window in a program built as PIE, as Debian
// builds them, and below it in one linked at a fixed address: `side` says
// which this one is.
int mallocReuse(const std::string& side) {
  std::vector<void*> blocks;
  blocks.reserve(5000);
  if (!allocate(blocks, 24, 5000, "as the pool opened") || !inPool(blocks.back())) {
    return fail("the pool did not open");
  }
  void* const first = ::operator new(100);
  const bool below = static_cast<const char*>(first) < tree_traversal::heap::poolRange().base;
  ::operator delete(first);
  if (below != (side == "below")) {
    return fail("malloc's heap is not on the side of the window that was asked for");
  }
  const std::size_t before = mallinfo2().uordblks;
  for (int i = 0; i < 100000; ++i) {
    void* const p = ::operator new(100);
    if (inPool(p)) {
      return fail("a block of 100 bytes came from the pool");
    }
    ::operator delete(p);
  }
  const std::size_t after = mallinfo2().uordblks;
  if (after > before + 4096) {
    std::fprintf(stderr, "malloc's heap grew from %zu to %zu bytes in use\n", before, after);
    return 1;
  }
  std::printf("malloc's blocks %s the window went back to malloc: %zu bytes in use, then %zu\n",
              side.c_str(),
              before,
              after);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string check = argc >= 2 ? argv[1] : "";
  if (check == "faults" && argc == 3) {
    return faultsDecide(argv[2]);
  }
  if (check == "malloc-reuse" && argc == 3) {
    return mallocReuse(argv[2]);
  }
  if (argc != 2) {
    check.clear();
  }
  if (check == "opening") {
    return refusedOpening();
  }
  if (check == "step") {
    return refusedStep();
  }
  if (check == "huge-pages") {
    return hugePageAdvice();
  }
  if (check == "fragmented") {
    return fragmented();
  }
  if (check == "no-populate") {
    return noPopulate();
  }
  if (check == "large-free-blocks") {
    return largeFreeBlocks();
  }
  if (check == "free-count") {
    return freeCountTakenDown();
  }
  if (check == "short-run") {
    return shortRun();
  }
  if (check == "malloc-blocks") {
    return mallocBlocks();
  }
  if (check == "limited-steps") {
    return limitedSteps();
  }
  return fail(
      "usage: heap_errno opening|step|huge-pages|fragmented|no-populate|large-free-blocks|"
      "free-count|short-run|malloc-blocks|limited-steps, or faults ROW, or malloc-reuse "
      "above|below");
}
