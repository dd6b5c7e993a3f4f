#ifndef UTIL_QUEUE_H
#define UTIL_QUEUE_H

// Queue: the linked first-in-first-out container.
#include <memory>
#include <stdexcept>

// A first-in-first-out queue kept as a singly linked list that runs from a
// dummy head cell to a self-linked tail sentinel z:
//
//   head -> first -> ... -> last -> z -> z
//
// head->next is the first cell, or z when the queue is empty, and z->next is
// z at all times, so no operation ever tests for null. An item goes in by
// being written into z, which becomes its cell, behind which a new cell
// takes over as z: so put needs no pointer to the last cell and no special
// case for an empty queue. The queue owns its cells, never its items; every
// put allocates one cell and the get that takes the item back releases one.
template <class Item>
class Queue {
 public:
  // The linked form has no capacity: max is accepted as a hint and ignored.
  explicit Queue(int /*max*/) {
    // Hold the head cell until z exists, so a failure in between leaks nothing.
    std::unique_ptr<node> h(new node);
    z = new node;
    z->next = z;
    h->next = z;
    head = h.release();
  }

  ~Queue() {
    node* t = head;
    while (t != z) {
      node* const next = t->next;
      delete t;
      t = next;
    }
    delete z;
  }

  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  // If the allocation fails, nothing has been linked and the queue is as it was.
  void put(Item v) {
    node* const tail = new node;
    tail->next = tail;
    z->key = v;
    z->next = tail;
    z = tail;
  }

  // Throws std::underflow_error, leaving the queue untouched, when it is empty.
  Item get() {
    node* const t = head->next;
    if (t == z) {
      throw std::underflow_error("Get from an empty queue.");
    }
    head->next = t->next;
    Item x = t->key;
    delete t;
    return x;
  }

  // 1 when the queue holds no items, else 0.
  int empty() const { return head->next == z ? 1 : 0; }

 private:
  struct node {
    Item key;
    node* next;
  };

  node* head;
  node* z;
};

#endif  // UTIL_QUEUE_H
