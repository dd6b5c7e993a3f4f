/*
 * Checks Stack<int*> first at compile time through its type traits, then at run time for order,
 * underflow and depth, and finally for the heap cells it holds. The allocation tests share one
 * method: read alloc::live(), act, and compare with a second reading, so whatever is allocated in
 * between must be released or counted. The failure tests also arm alloc::failAt just before the
 * call under test and disarm it before checking the outcome.
 */
#include "util/Stack.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "alloc_counter.h"

namespace {

using IntStack = Stack<int*>;

static_assert(std::is_same_v<decltype(std::declval<const IntStack&>().empty()), int>,
              "empty() answers with an int");
static_assert(!std::is_copy_constructible_v<IntStack> && !std::is_copy_assignable_v<IntStack>,
              "a stack owns its cells and is never copied");
// Only implicit conversion is ruled out, so IntStack s(50) still compiles.
static_assert(!std::is_convertible_v<int, IntStack>, "a capacity hint is not a stack");

// The message of the error that pop throws, or "" when it throws none.
std::string underflowMessage(IntStack& s) {
  // An exception of another type is not caught here and fails the calling test.
  try {
    s.pop();
  } catch (const std::underflow_error& e) {
    return e.what();
  }
  return "";
}

TEST(Stack, StartsEmptyAndRefusesToPop) {
  IntStack s(50);
  EXPECT_EQ(s.empty(), 1);
  EXPECT_EQ(underflowMessage(s), "Pop from an empty stack.");
}

TEST(Stack, PopsItemsInReverseOrderOfPushing) {
  int a = 0;
  int b = 0;
  IntStack s(50);
  s.push(&a);
  s.push(&b);
  EXPECT_EQ(s.empty(), 0);
  EXPECT_EQ(s.pop(), &b);
  EXPECT_EQ(s.pop(), &a);
  EXPECT_EQ(s.empty(), 1);
  EXPECT_EQ(underflowMessage(s), "Pop from an empty stack.");
}

TEST(Stack, FailedPopChangesNothing) {
  int a = 0;
  IntStack s(50);
  // Read after construction, so the stack's own cells are already part of the baseline.
  const long before = alloc::live();
  EXPECT_THROW(s.pop(), std::underflow_error);
  EXPECT_EQ(alloc::live(), before);
  EXPECT_EQ(s.empty(), 1);
  s.push(&a);
  EXPECT_EQ(s.pop(), &a);
  EXPECT_EQ(s.empty(), 1);
}

TEST(Stack, HoldsFarMoreItemsThanItsCapacityHint) {
  // Sized once and never grown, so the pushed addresses stay valid until they are compared.
  std::vector<int> items(100000);
  IntStack s(50);
  for (int& item : items) {
    s.push(&item);
  }
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    ASSERT_EQ(s.pop(), &*it);
  }
  EXPECT_EQ(s.empty(), 1);
}

TEST(Stack, ReturnsAnItemOncePerPush) {
  int a = 0;
  int b = 0;
  IntStack s(50);
  s.push(&a);
  s.push(&b);
  s.push(&b);
  EXPECT_EQ(s.pop(), &b);
  EXPECT_EQ(s.pop(), &b);
  EXPECT_EQ(s.pop(), &a);
  EXPECT_EQ(s.empty(), 1);
}

TEST(StackCells, OnePerPushReleasedByItsPop) {
  int a = 0;
  const long before = alloc::live();
  {
    IntStack s(50);
    // The stack object is a local and adds nothing to the count. A hint of 50 still gives 2 cells;
    // two pushes make 4, and one pop leaves 3.
    EXPECT_EQ(alloc::live(), before + 2) << "a head cell and a tail sentinel";
    s.push(&a);
    s.push(&a);
    EXPECT_EQ(alloc::live(), before + 4);
    s.pop();
    EXPECT_EQ(alloc::live(), before + 3);
  }
  EXPECT_EQ(alloc::live(), before);
}

TEST(StackCells, AllReleasedWhenDestroyedFullAndItemsLeftAlone) {
  std::vector<int*> items{new int(1), new int(2), new int(3)};
  // Taken once the three ints exist, so they count as live both before and after.
  const long before = alloc::live();
  {
    IntStack s(50);
    for (int* item : items) {
      s.push(item);
    }
  }
  // Had the stack deleted an item, fewer allocations than before would live.
  EXPECT_EQ(alloc::live(), before);
  EXPECT_EQ(*items[0] + *items[1] + *items[2], 6);
  for (int* item : items) {
    delete item;
  }
}

TEST(StackCells, AllReleasedWhileAnUnderflowUnwinds) {
  int a = 0;
  const long before = alloc::live();
  const auto popOneTooMany = [&a] {
    IntStack s(50);
    s.push(&a);
    s.push(&a);
    s.push(&a);
    s.pop();
    s.pop();
    s.pop();
    // The fourth pop meets an empty stack and throws, so s is destroyed by unwinding before
    // EXPECT_THROW catches the error.
    s.pop();
  };
  EXPECT_THROW(popOneTooMany(), std::underflow_error);
  EXPECT_EQ(alloc::live(), before);
}

TEST(StackAllocationFailure, LeavesAFailedPushWithoutEffect) {
  int a = 0;
  int b = 0;
  IntStack s(50);
  s.push(&a);
  const long before = alloc::live();
  alloc::failAt(1);
  EXPECT_THROW(s.push(&b), std::bad_alloc);
  alloc::disarm();
  EXPECT_EQ(alloc::live(), before);
  EXPECT_EQ(s.pop(), &a);
  EXPECT_EQ(s.empty(), 1);
}

// Through a volatile pointer, so that the optimiser cannot leave out the
// allocations of a stack that nobody uses.
void makeAndDropAStack() {
  IntStack* volatile s = new IntStack(50);
  // Reached only when construction succeeds; if the constructor throws, the new expression itself
  // frees the object's storage.
  delete s;
}

class StackConstructorFailure : public testing::TestWithParam<long> {};

TEST_P(StackConstructorFailure, LeaksNothing) {
  const long before = alloc::live();
  // The stack object itself, then its head cell, then its tail sentinel.
  alloc::failAt(GetParam());
  EXPECT_THROW(makeAndDropAStack(), std::bad_alloc);
  alloc::disarm();
  EXPECT_EQ(alloc::live(), before);
}

// At 2 only the object's storage has to be given back; at 3 the head cell has to be released too.
INSTANTIATE_TEST_SUITE_P(AtHeadCellOrTailSentinel, StackConstructorFailure, testing::Values(2, 3));

}  // namespace
