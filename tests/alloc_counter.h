#ifndef TESTS_ALLOC_COUNTER_H
#define TESTS_ALLOC_COUNTER_H

// What the counting allocator of the tests tells and lets them arm.
#include <cstdint>

// A test binary that links alloc_counter.cpp replaces the global operator
// new and delete with ones that count what is live and can fail on request.
// Single-threaded.
namespace alloc {

// Allocations made through operator new and not yet released.
long live();

// Calls of operator new so far, failed ones included.
long calls();

// Makes the n-th allocation from now (1 is the very next) throw
// std::bad_alloc; later ones succeed again.
void failAt(long n);

// Cancels a failure armed by failAt that has not happened yet.
void disarm();

// A point in the sequence of allocations.
using Mark = std::uint64_t;
Mark mark();

// Allocations made after the mark and still live.
long liveSince(Mark m);

}  // namespace alloc

#endif  // TESTS_ALLOC_COUNTER_H
