#ifndef UTIL_STACK_H
#define UTIL_STACK_H

// Stack: the linked last-in-first-out container that every walk and
// builder works on.
#include <cstddef>
#include <memory>
#include <stdexcept>

// A last-in-first-out stack kept as a singly linked list that runs from a
// dummy head cell to a self-linked tail sentinel z:
//
//   head -> top -> ... -> bottom -> z -> z
//
// head->next is the top cell, or z when the stack is empty, and z->next is z
// at all times, so no operation ever tests for null. The stack owns its
// cells, never its items; every push allocates one cell and the pop that
// takes the item back releases it.
template <class Item>
class Stack {
 public:
  // The linked form has no capacity: max is accepted as a hint and ignored.
  explicit Stack(int /*max*/) {
    // Hold the head cell until z exists, so a failure in between leaks nothing.
    std::unique_ptr<node> h(new node);
    z = new node;
    z->next = z;
    h->next = z;
    head = h.release();
  }

  ~Stack() {
    node* t = head->next;
    delete head;
    while (t != z) {
      node* const next = t->next;
      delete t;
      t = next;
    }
    delete z;
  }

  Stack(const Stack&) = delete;
  Stack& operator=(const Stack&) = delete;

  // If the allocation fails, nothing has been linked and the stack is as it was.
  void push(Item v) { head->next = new node{v, head->next}; }

  // Throws std::underflow_error, leaving the stack untouched, when it is empty.
  Item pop() {
    node* const t = head->next;
    if (t == z) {
      throw std::underflow_error("Pop from an empty stack.");
    }
    head->next = t->next;
    Item x = t->key;
    delete t;
    return x;
  }

  // The item on top, left there; throws std::underflow_error when the stack
  // is empty, as pop does.
  Item top() const {
    if (head->next == z) {
      throw std::underflow_error("Top of an empty stack.");
    }
    return head->next->key;
  }
  // 1 when the stack holds no items, else 0.
  int empty() const { return head->next == z ? 1 : 0; }

 private:
  struct node {
    Item key;
    node* next;
  };

 public:
  // The size of the block that each push allocates, for an allocator that
  // keeps blocks of that size apart.
  static constexpr std::size_t cellSize = sizeof(node);

 private:
  node* head;
  node* z;
};

#endif  // UTIL_STACK_H
