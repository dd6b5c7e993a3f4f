// The linked stack and queue: the contract that they share, as one typed
// test over both, and the order in which each gives its items back.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "alloc_counter.h"
#include "util/Queue.h"
#include "util/Stack.h"

// How the shared tests put an item in and take one out of each container.
// Outside any namespace, so that CTest names the tests after them alone:
// Linked.RefusesWhenEmpty<Stacks>.
struct Stacks {
  using Container = Stack<int*>;
  static void add(Container& s, int* v) { s.push(v); }
  static int* take(Container& s) { return s.pop(); }
  static constexpr const char* kEmpty = "Pop from an empty stack.";
};

struct Queues {
  using Container = Queue<int*>;
  static void add(Container& q, int* v) { q.put(v); }
  static int* take(Container& q) { return q.get(); }
  static constexpr const char* kEmpty = "Get from an empty queue.";
};

namespace {

template <class Ends>
class Linked : public testing::Test {
 protected:
  using Items = Ends;
  using Container = typename Ends::Container;

  static_assert(std::is_same_v<decltype(std::declval<const Container&>().empty()), int>,
                "empty() answers with an int");
  static_assert(!std::is_copy_constructible_v<Container> && !std::is_copy_assignable_v<Container>,
                "a container owns its cells and is never copied");
  static_assert(!std::is_convertible_v<int, Container>, "a capacity hint is not a container");

  // The message of the error that taking from c throws, or "" when it
  // throws none.
  static std::string underflowOf(Container& c) {
    try {
      Items::take(c);
    } catch (const std::underflow_error& e) {
      return e.what();
    }
    return "";
  }

  // Through a volatile pointer, so that the optimiser cannot leave out the
  // allocations of a container that nobody uses.
  static void makeAndDrop() {
    Container* volatile c = new Container(50);
    delete c;
  }
};

using Containers = testing::Types<Stacks, Queues>;
TYPED_TEST_SUITE(Linked, Containers, );

TYPED_TEST(Linked, RefusesWhenEmpty) {
  typename TestFixture::Container c(50);
  EXPECT_EQ(c.empty(), 1);
  EXPECT_EQ(TestFixture::underflowOf(c), TestFixture::Items::kEmpty);
  EXPECT_EQ(c.empty(), 1);
}

TYPED_TEST(Linked, FailedTakeIsNoOp) {
  int a = 0;
  typename TestFixture::Container c(50);
  const long before = alloc::live();
  EXPECT_THROW(TestFixture::Items::take(c), std::underflow_error);
  EXPECT_EQ(alloc::live(), before);
  TestFixture::Items::add(c, &a);
  EXPECT_EQ(TestFixture::Items::take(c), &a);
  EXPECT_EQ(c.empty(), 1);
}

TYPED_TEST(Linked, GivesEachAddOnce) {
  int a = 0;
  typename TestFixture::Container c(50);
  for (int i = 0; i < 3; ++i) {
    TestFixture::Items::add(c, &a);
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(TestFixture::Items::take(c), &a);
  }
  EXPECT_EQ(c.empty(), 1);
  EXPECT_EQ(TestFixture::underflowOf(c), TestFixture::Items::kEmpty);
}

TYPED_TEST(Linked, HasACellPerItem) {
  int a = 0;
  const long before = alloc::live();
  {
    typename TestFixture::Container c(50);
    EXPECT_EQ(alloc::live(), before + 2) << "a head cell and a tail sentinel";
    TestFixture::Items::add(c, &a);
    TestFixture::Items::add(c, &a);
    EXPECT_EQ(alloc::live(), before + 4);
    TestFixture::Items::take(c);
    EXPECT_EQ(alloc::live(), before + 3);
  }
  EXPECT_EQ(alloc::live(), before);
}

TYPED_TEST(Linked, NeverFreesItems) {
  std::vector<int*> items{new int(1), new int(2), new int(3)};
  const long before = alloc::live();
  {
    typename TestFixture::Container c(50);
    for (int* item : items) {
      TestFixture::Items::add(c, item);
    }
  }
  // Had the container deleted an item, fewer allocations than before would
  // live.
  EXPECT_EQ(alloc::live(), before);
  EXPECT_EQ(*items[0] + *items[1] + *items[2], 6);
  for (int* item : items) {
    delete item;
  }
}

TYPED_TEST(Linked, FreesAsItUnwinds) {
  int a = 0;
  const long before = alloc::live();
  const auto takeOneTooMany = [&a] {
    typename TestFixture::Container c(50);
    for (int i = 0; i < 3; ++i) {
      TestFixture::Items::add(c, &a);
    }
    for (int i = 0; i < 4; ++i) {
      TestFixture::Items::take(c);
    }
  };
  EXPECT_THROW(takeOneTooMany(), std::underflow_error);
  EXPECT_EQ(alloc::live(), before);
}

TYPED_TEST(Linked, FailedAddIsNoOp) {
  int a = 0;
  int b = 0;
  typename TestFixture::Container c(50);
  TestFixture::Items::add(c, &a);
  const long before = alloc::live();
  alloc::failAt(1);
  EXPECT_THROW(TestFixture::Items::add(c, &b), std::bad_alloc);
  alloc::disarm();
  EXPECT_EQ(alloc::live(), before);
  EXPECT_EQ(TestFixture::Items::take(c), &a);
  EXPECT_EQ(c.empty(), 1);
  TestFixture::Items::add(c, &b);
  EXPECT_EQ(TestFixture::Items::take(c), &b);
}

// The container object itself is allocation 1, then its head cell, then its
// tail sentinel.
TYPED_TEST(Linked, FailedNewLeaksNone) {
  for (const long failing : {2L, 3L}) {
    SCOPED_TRACE(failing == 2 ? "at the head cell" : "at the tail sentinel");
    const long before = alloc::live();
    alloc::failAt(failing);
    EXPECT_THROW(TestFixture::makeAndDrop(), std::bad_alloc);
    alloc::disarm();
    EXPECT_EQ(alloc::live(), before);
  }
}

TEST(Stack, PopsInReverse) {
  std::vector<int> items(100000);
  Stack<int*> s(50);
  for (int& item : items) {
    s.push(&item);
  }
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    ASSERT_EQ(s.top(), &*it);  // and leaves it there
    ASSERT_EQ(s.pop(), &*it);
  }
  EXPECT_EQ(s.empty(), 1);
  EXPECT_THROW(s.top(), std::underflow_error);
}

TEST(Queue, GetsInOrder) {
  std::vector<int> items(100000);
  Queue<int*> q(50);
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

}  // namespace
