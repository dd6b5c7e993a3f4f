// The pool opens after the program's first few thousand small allocations,
// trying ever smaller reservations until one fits. Under an address-space
// limit the first tries fail with ENOMEM, and the allocation that opens
// the pool must still leave errno as its caller had it. A process of its
// own, so that its allocations are the first the pool sees.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace {

// The line of /proc/self/maps for the mapping that holds p, or "".
std::string mappingOf(const void* p) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const std::size_t dash = line.find('-');
    const std::uintptr_t start = std::stoull(line.substr(0, dash), nullptr, 16);
    const std::uintptr_t end = std::stoull(line.substr(dash + 1), nullptr, 16);
    if (start <= at && at < end) {
      return line;
    }
  }
  return "";
}

}  // namespace

int main() {
  constexpr rlim_t kRoom = rlim_t{256} << 20;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) {
    std::perror("getrlimit");
    return 1;
  }
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  limit.rlim_cur = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + kRoom;
  if (setrlimit(RLIMIT_AS, &limit) != 0) {
    std::perror("setrlimit");
    return 1;
  }

  constexpr int kAllocations = 10000;
  std::vector<void*> blocks;
  blocks.reserve(kAllocations);
  errno = EDOM;
  for (int i = 0; i < kAllocations; ++i) {
    blocks.push_back(::operator new(24));
    if (errno != EDOM) {
      std::fprintf(stderr, "allocation %d left errno %d where the caller had %d\n", i, errno, EDOM);
      return 1;
    }
  }
  // The pool takes what the limit leaves: reading the process's map needs
  // the limit lifted.
  limit.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_AS, &limit) != 0) {
    std::perror("setrlimit");
    return 1;
  }
  // Blocks from malloc lie in its heap; the pool's in a mapping of its own.
  const std::string pool = mappingOf(blocks.back());
  if (pool.empty() || pool.find("[heap]") != std::string::npos) {
    std::fprintf(
        stderr, "the pool did not open under the limit: the last block is in [%s]\n", pool.c_str());
    return 1;
  }
  for (void* const p : blocks) {
    ::operator delete(p);
  }
  std::printf(
      "errno held over %d allocations, the pool opened at %s\n", kAllocations, pool.c_str());
  return 0;
}
