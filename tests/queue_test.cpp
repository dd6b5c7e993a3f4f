/*
 * Exercises a first-in, first-out queue of pointers through its order, its refusal to get when
 * empty, and its cell ownership. The ownership tests compare live allocation counts before and
 * after, so nothing else may allocate between those readings. Failure tests arm the counter to
 * fail a chosen allocation, then disarm it before going on.
 */
#include "util/Queue.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "alloc_counter.h"

namespace {

using IntQueue = Queue<int*>;

static_assert(std::is_same_v<decltype(std::declval<const IntQueue&>().empty()), int>,
              "empty() answers with an int");
static_assert(!std::is_copy_constructible_v<IntQueue> && !std::is_copy_assignable_v<IntQueue>,
              "a queue owns its cells and is never copied");

TEST(Queue, StartsEmptyAndRefusesToGet) {
  IntQueue q(50);
  EXPECT_EQ(q.empty(), 1);
  try {
    q.get();
    ADD_FAILURE() << "got an item from an empty queue";
  } catch (const std::underflow_error& e) {
    EXPECT_STREQ(e.what(), "Get from an empty queue.");
  }
  EXPECT_EQ(q.empty(), 1);
}

TEST(Queue, GivesItemsBackInTheOrderTheyWentInAcrossEmptyingAndRefilling) {
  std::vector<int> items(100000);
  IntQueue q(50);
  // Each later round puts into a queue that gets have drained, so emptying must leave the tail
  // usable. It holds 100001 items at its fullest, so the constructor's 50 is no cap.
  for (int round = 0; round < 3; ++round) {
    for (int& item : items) {
      q.put(&item);
    }
    // Interleaved: an item in, an item out, as a breadth-first walk does.
    int extra = 0;
    q.put(&extra);
    for (int& item : items) {
      ASSERT_EQ(q.get(), &item);
    }
    EXPECT_EQ(q.get(), &extra);
    EXPECT_EQ(q.empty(), 1);
  }
}

TEST(QueueCells, OnePerPutReleasedByItsGetOrTheDestructor) {
  int a = 0;
  const long before = alloc::live();
  {
    IntQueue q(50);
    EXPECT_EQ(alloc::live(), before + 2) << "a head cell and a tail sentinel";
    // The same pointer twice still takes two cells: 2 + 2 = 4, then 3 after one get, leaving an
    // unread item for the destructor to release.
    q.put(&a);
    q.put(&a);
    EXPECT_EQ(alloc::live(), before + 4);
    q.get();
    EXPECT_EQ(alloc::live(), before + 3);
  }
  EXPECT_EQ(alloc::live(), before);
}

TEST(QueueAllocationFailure, LeavesAFailedPutWithoutEffect) {
  int a = 0;
  int b = 0;
  IntQueue q(50);
  q.put(&a);
  const long before = alloc::live();
  alloc::failAt(1);
  EXPECT_THROW(q.put(&b), std::bad_alloc);
  alloc::disarm();
  EXPECT_EQ(alloc::live(), before);
  EXPECT_EQ(q.get(), &a);
  EXPECT_EQ(q.empty(), 1);
  // Shows that the failed put left the tail fit for linking another cell.
  q.put(&b);
  EXPECT_EQ(q.get(), &b);
}

// Through a volatile pointer, so that the optimiser cannot leave out the
// allocations of a queue that nobody uses.
void makeAndDropAQueue() {
  IntQueue* volatile q = new IntQueue(50);
  delete q;
}

class QueueConstructorFailure : public testing::TestWithParam<long> {};

TEST_P(QueueConstructorFailure, LeaksNothing) {
  const long before = alloc::live();
  alloc::failAt(GetParam());
  EXPECT_THROW(makeAndDropAQueue(), std::bad_alloc);
  alloc::disarm();
  EXPECT_EQ(alloc::live(), before);
}

// Allocation 1 is the queue object itself, from the new expression, so 2 and 3 fall inside the
// constructor.
INSTANTIATE_TEST_SUITE_P(AtHeadCellOrTailSentinel, QueueConstructorFailure, testing::Values(2, 3));

}  // namespace
