// Linked into a program with the counting allocator: arms it, before main,
// to fail the n-th allocation that the program makes, n taken from
// TREE_TRAVERSAL_FAIL_AT. So a test can make a program run out of memory at
// an exact point of its run.
#include <cstdlib>

#include "alloc_counter.h"

namespace {

const bool g_armed = [] {
  const char* const n = std::getenv("TREE_TRAVERSAL_FAIL_AT");
  if (n != nullptr) {
    alloc::failAt(std::atol(n));
  }
  return n != nullptr;
}();

}  // namespace
