// The pool's system calls, seen from a process of its own, so that its
// allocations are the first that the pool sees. The pool opens after the
// program's first few thousand small allocations and maps each end of its
// window a step at a time; the kernel may refuse any of those mappings, as
// it does at an address-space limit, and the allocation that met the
// refusal must still succeed, from malloc, and leave errno as its caller
// had it. Here mmap is this file's own, which refuses when told to: a
// program's own definition is the one that the pool, linked into it,
// calls. Once the pool has mapped more than a few megabytes at one end, the
// steps beyond them carry the advice for transparent huge pages.
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "programs/heap.h"

namespace {

bool g_refuse = false;  // every mmap fails with ENOMEM
long g_refused = 0;     // and how many did

}  // namespace

// The C library's mmap, but for the refusals. The library names its
// parameters with names reserved to it.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" void* mmap(void* at, std::size_t size, int prot, int flags, int fd, off_t offset) {
  if (g_refuse) {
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

// The window cannot be picked: every small block comes from malloc.
int refusedOpening() {
  std::vector<void*> blocks;
  blocks.reserve(10000);
  g_refuse = true;
  if (!allocate(blocks, 24, 10000, "with every mmap refused")) {
    return 1;
  }
  g_refuse = false;
  if (g_refused == 0 || tree_traversal::heap::poolRange().size != 0) {
    return fail("the pool opened without mapping, or never tried");
  }
  std::printf("errno held over %ld refused mappings as the pool opened\n", g_refused);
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
// ordinary pages, those beyond in mappings advised for huge pages.
int hugePageAdvice() {
  constexpr int kNodes = (16 << 20) / 24;
  std::vector<void*> blocks;
  blocks.reserve(kNodes);
  if (!allocate(blocks, 24, kNodes, "as the pool grew")) {
    return 1;
  }
  const void* const early = blocks[5000];
  const void* const late = blocks[kNodes - 1];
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

}  // namespace

int main(int argc, char** argv) {
  const std::string check = argc == 2 ? argv[1] : "";
  if (check == "opening") {
    return refusedOpening();
  }
  if (check == "step") {
    return refusedStep();
  }
  if (check == "huge-pages") {
    return hugePageAdvice();
  }
  return fail("usage: heap_errno opening|step|huge-pages");
}
