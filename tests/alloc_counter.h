#ifndef TESTS_ALLOC_COUNTER_H
#define TESTS_ALLOC_COUNTER_H

// A test binary that links alloc_counter.cpp replaces the global operator
// new and delete with ones that count what is live and, on request, fail.
namespace alloc {

// Allocations made through operator new and not yet released.
long live();

// Makes the n-th allocation from now (1 is the very next) throw
// std::bad_alloc; later ones succeed again.
void failAt(long n);

// Cancels a failure armed by failAt that has not happened yet.
void disarm();

}  // namespace alloc

#endif  // TESTS_ALLOC_COUNTER_H
