// The floor of a large run's memory: the time to touch N MiB of fresh
// anonymous memory for the first time, a page of 4 KiB at a time, in 2 MiB
// steps as the pool maps them, each step in one of three ways:
//
//   small     ordinary pages, a fault each
//   huge      advised for transparent huge pages, a fault a step
//   populate  ordinary pages faulted in by the kernel at once
//             (MADV_POPULATE_WRITE, Linux 5.14 and later)
//
//   touch-probe MIB small|huge|populate [-v]
//
// Prints the milliseconds in all, the minor faults, and the steps whose
// touch took more than 2 ms: where memory has been handed back to a
// hypervisor, each huge page's fault is that slow. With -v, a line more
// that marks each step in turn, s for slow and . for the others.
#include <sys/mman.h>
#include <sys/resource.h>
#include <ctime>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kStep = std::size_t{2} << 20;
constexpr std::size_t kPage = std::size_t{4} << 10;

double nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

long minorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

}  // namespace

int main(int argc, char** argv) {
  const bool verbose = argc == 4 && std::strcmp(argv[3], "-v") == 0;
  const std::string how = argc == 3 || verbose ? argv[2] : "";
  const long mib = argc == 3 || verbose ? std::atol(argv[1]) : 0;
  if (mib <= 0 || (how != "small" && how != "huge" && how != "populate")) {
    std::fprintf(stderr, "usage: touch-probe MIB small|huge|populate [-v]\n");
    return 2;
  }
  const std::size_t steps = static_cast<std::size_t>(mib) / 2;
  const std::size_t size = steps * kStep;
  // One step more, to align the region to a huge page.
  void* const mapped =
      mmap(nullptr, size + kStep, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    std::perror("touch-probe: mmap");
    return 1;
  }
  const auto at = (reinterpret_cast<std::uintptr_t>(mapped) + kStep - 1) / kStep * kStep;
  // An address made from a number: the aligned start.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  char* const base = reinterpret_cast<char*>(at);
  if (madvise(base, size, how == "huge" ? MADV_HUGEPAGE : MADV_NOHUGEPAGE) != 0) {
    std::perror("touch-probe: madvise");
    return 1;
  }
  const long faultsBefore = minorFaults();
  std::size_t slow = 0;
  std::string marks;
  bool populated = true;
  const double start = nowMs();
  for (std::size_t s = 0; s < steps; ++s) {
    char* const step = base + s * kStep;
    const double stepStart = nowMs();
    if (how == "populate" && madvise(step, kStep, MADV_POPULATE_WRITE) != 0) {
      populated = false;  // an older kernel: the touches below fault instead
    }
    for (std::size_t p = 0; p < kStep; p += kPage) {
      step[p] = 1;
    }
    const bool slowStep = nowMs() - stepStart > 2.0;
    slow += slowStep ? 1 : 0;
    marks += slowStep ? 's' : '.';
  }
  const double ms = nowMs() - start;
  std::printf("%s %ld MiB: %.1f ms, %ld minor faults, %zu of %zu steps over 2 ms%s\n",
              how.c_str(),
              mib,
              ms,
              minorFaults() - faultsBefore,
              slow,
              steps,
              populated ? "" : " (MADV_POPULATE_WRITE refused)");
  if (verbose) {
    std::printf("%s\n", marks.c_str());
  }
  return 0;
}
