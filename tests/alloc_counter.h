#ifndef TESTS_ALLOC_COUNTER_H
#define TESTS_ALLOC_COUNTER_H

// What the counting allocator of the tests tells and lets them arm.
#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>
#include <vector>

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

// A stream buffer without a buffer that keeps each byte written to it with
// the number of calls of operator new made by then, so that a run whose
// n-th allocation fails can be held to the bytes that a clean run wrote
// before its n-th. Its room is reserved when it is made: writing allocates
// nothing, and a byte beyond the room is refused.
class Recorder : public std::streambuf {
 public:
  explicit Recorder(std::size_t room);

  // Every byte written to it.
  const std::string& bytes() const { return bytes_; }

  // How many of them were written while fewer than `call` calls had been
  // made since calls() was `from`: all that a run from there whose call-th
  // allocation fails can have written.
  std::size_t writtenBefore(long from, long call) const;

 protected:
  int_type overflow(int_type c) override;

 private:
  std::string bytes_;
  std::vector<long> calls_;  // calls() as each byte was written
};

}  // namespace alloc

#endif  // TESTS_ALLOC_COUNTER_H
