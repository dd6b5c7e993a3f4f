#ifndef TREE_TRAVERSAL_WALKS_H
#define TREE_TRAVERSAL_WALKS_H

// The four walks of a tree, on their work stack or queue, as templates over
// what they do with each node and who watches them (watch.h): the
// listings, the notations and the figures run them with nobody watching,
// and the traces watch the very same steps. Internal to the libraries: never installed.
#include <type_traits>

#include "lib/prefetch.h"
#include "lib/watch.h"
#include "tree-traversal/kinds.h"
#include "tree-traversal/tree.h"
#include "util/Queue.h"
#include "util/Stack.h"

namespace tree_traversal {

// Left subtree, right subtree, then the node. The work stack stands in for
// the call stack. Above each parent whose subtrees are still being walked
// lies the marker s_z, and above the marker the parent's right child while
// it waits its turn. Popping a marker means the node beneath it is due.
// Its steps: descend, leaf and marker.
//
// A tree that the builder made lies in memory in postorder, so the walk
// reads it mostly forwards; what it waits on is the descent down each left
// spine. So as a right child goes on the stack, its left child is asked
// for, which the walk descends to when it comes off; and at each leaf, the
// nodes further on, which lie above the subtrees still to come.
template <class Visit, class Watch>
void postorderWalk(const node* t, Visit visit, Watch watch) {
  // The sentinel in a register: the allocator, which the pushes call, is
  // not seen to leave it be.
  const node* const z = s_z;
  if (t == nullptr || t == z) {
    return;
  }
  Stack<const node*> work(50);
  const auto push = [&work, &watch](const node* x) {
    work.push(x);
    watch.pushed(x);
  };
  const auto pop = [&work, &watch] {
    const node* const x = work.pop();
    watch.popped(x);
    return x;
  };
  do {
    // Descend. A marker passes untouched: its l is itself, that is z.
    if (t->l != z) {
      push(t);
      push(z);
      if (t->r != z) {
        push(t->r);
        prefetchNode(t->r->l);
      }
      t = t->l;
      watch.step("descend");
    } else if (t->r != z) {
      // A node with a right child alone: walk that child, then the node.
      push(t);
      push(z);
      t = t->r;
      watch.step("descend");
    }
    // A leaf: visit it and take what waits above the nearest marker.
    if (t->l == z && t != z && t->r == z) {
      prefetch(aheadOf(t));
      visit(t);
      watch.visited(t);
      if (work.empty() == 0) {
        t = pop();
      }
      watch.step("leaf");
    }
    // A marker: the parent beneath it has both subtrees visited.
    if (t == z) {
      const node* const parent = pop();
      visit(parent);
      watch.visited(parent);
      if (work.empty() == 0) {
        t = pop();
      }
      watch.step("marker");
    }
  } while (work.empty() == 0);
}

// The node, then its left subtree, then its right subtree. Its step, one a
// node: visit.
template <class Visit, class Watch>
void preorderWalk(const node* t, Visit visit, Watch watch) {
  Stack<const node*> work(50);
  if (t != nullptr && t != s_z) {
    work.push(t);
    watch.pushed(t);
    watch.step("start");
  }
  while (work.empty() == 0) {
    t = work.pop();
    watch.popped(t);
    visit(t);
    watch.visited(t);
    // The right child goes on first so that the left one comes off first.
    if (t->r != s_z) {
      work.push(t->r);
      watch.pushed(t->r);
      prefetch(t->r);
    } else if (t->l == s_z) {
      prefetch(aheadOf(t));
    }
    if (t->l != s_z) {
      work.push(t->l);
      watch.pushed(t->l);
    }
    watch.step("visit");
  }
}

// Left subtree, then the node, then its right subtree: down the left spine,
// stacking each node on the way; the node on top is the leftmost not yet
// visited, and after it comes its right subtree. Its steps: descend and
// visit.
template <class Visit, class Watch>
void inorderWalk(const node* t, Visit visit, Watch watch) {
  Stack<const node*> work(50);
  if (t == nullptr) {
    t = s_z;
  }
  for (;;) {
    if (t != s_z) {
      for (; t != s_z; t = t->l) {
        work.push(t);
        watch.pushed(t);
      }
      watch.step("descend");
    }
    if (work.empty() != 0) {
      break;
    }
    t = work.pop();
    watch.popped(t);
    visit(t);
    watch.visited(t);
    if (t->r != s_z) {
      prefetch(t->r->l);
    } else if (t->l == s_z) {
      prefetch(aheadOf(t));
    }
    t = t->r;
    watch.step("visit");
  }
}

// Breadth first, each level from left to right. Each node on the queue has
// had its children visited and has grandchildren to come; taking it off
// visits those. Nodes go on the queue a level early and only where there is
// something below their children, so that it holds an eighth of a complete
// tree at most, where a queue of the nodes to visit would hold half of it.
// Its steps: root, then take.
//
// A level lies all over memory, and what a take reads, the node, its
// children and theirs, was last touched a level before. So the queue's
// first few nodes are taken off it ahead of their turn into a short line,
// in the same order, where each is asked for as it comes in, its children
// halfway along, and their children a quarter of the way from the front:
// by its turn, all that it reads has arrived.
template <class Visit, class Watch>
void levelorderWalk(const node* t, Visit visit, Watch watch) {
  Queue<const node*> work(50);
  // Visits p's children; says whether any of them has children itself.
  const auto visitChildren = [&visit, &watch](const node* p) {
    bool deeper = false;
    for (const node* const c : {p->l, p->r}) {
      if (c != s_z) {
        visit(c);
        watch.visited(c);
        deeper = deeper || c->l != s_z || c->r != s_z;
      }
    }
    return deeper;
  };
  if (t != nullptr && t != s_z) {
    visit(t);
    watch.visited(t);
    if (visitChildren(t)) {
      work.put(t);
      watch.pushed(t);
    }
    watch.step("root");
  }
  // The line: the queue's front, kLine nodes at most, first at `front`.
  constexpr unsigned kLine = 32;
  const node* line[kLine];
  unsigned front = 0;
  unsigned held = 0;
  const auto at = [&line, &front](unsigned i) { return line[(front + i) % kLine]; };
  for (;;) {
    while (held < kLine && work.empty() == 0) {
      const node* const x = work.get();
      prefetchNode(x);
      line[(front + held++) % kLine] = x;
    }
    if (held == 0) {
      break;
    }
    if (held > kLine / 2) {
      const node* const x = at(kLine / 2);
      prefetchNode(x->l);
      prefetchNode(x->r);
    }
    if (held > kLine / 4) {
      for (const node* const c : {at(kLine / 4)->l, at(kLine / 4)->r}) {
        prefetchNode(c->l);
        prefetchNode(c->r);
      }
    }
    const node* const g = line[front];
    front = (front + 1) % kLine;
    --held;
    watch.popped(g);
    for (const node* const c : {g->l, g->r}) {
      if (c != s_z && visitChildren(c)) {
        work.put(c);
        watch.pushed(c);
      }
    }
    watch.step("take");
  }
}

// Level order as textbooks teach it, for the trace: the root goes into the
// queue, and each step takes one node, writes it and puts its children in.
// The fast walk above visits the same nodes in the same order, and the
// tests hold them to it.
template <class Visit, class Watch>
void textbookLevelorderWalk(const node* t, Visit visit, Watch watch) {
  if (t == nullptr || t == s_z) {
    return;
  }
  Queue<const node*> work(50);
  work.put(t);
  watch.pushed(t);
  while (work.empty() == 0) {
    const node* const x = work.get();
    watch.popped(x);
    visit(x);
    watch.visited(x);
    for (const node* const c : {x->l, x->r}) {
      if (c != s_z) {
        work.put(c);
        watch.pushed(c);
      }
    }
    watch.step("take");
  }
}

// Postorder on two stacks, as textbooks teach it: the root goes on the
// first; each step moves the node on top of the first onto the second and
// pushes its children on the first, the left one first; once the first is
// empty, the second holds the tree in postorder from its top down, and
// each step takes a node off it and writes it. Its steps: start, move and
// write.
template <class Visit, class Watch>
void twoStacksPostorderWalk(const node* t, Visit visit, Watch watch) {
  if (t == nullptr || t == s_z) {
    return;
  }
  Stack<const node*> first(50);
  Stack<const node*> second(50);
  first.push(t);
  watch.pushed(t);
  watch.step("start");
  while (first.empty() == 0) {
    const node* const x = first.pop();
    watch.popped(x);
    second.push(x);
    watch.pushedSecond(x);
    for (const node* const c : {x->l, x->r}) {
      if (c != s_z) {
        first.push(c);
        watch.pushed(c);
      }
    }
    watch.step("move");
  }
  while (second.empty() == 0) {
    const node* const x = second.pop();
    watch.poppedSecond(x);
    visit(x);
    watch.visited(x);
    watch.step("write");
  }
}

// Postorder on one stack and the node last visited, as textbooks teach it:
// down the left spine, stacking each node; then, where the node on top has
// a right child that is not the node last visited, down from that child;
// else the node on top is due: it comes off, is written, and is the node
// last visited. Its steps: descend, right and visit.
template <class Visit, class Watch>
void lastVisitedPostorderWalk(const node* t, Visit visit, Watch watch) {
  if (t == nullptr || t == s_z) {
    return;
  }
  Stack<const node*> work(50);
  const auto descend = [&work, &watch](const node* x) {
    for (; x != s_z; x = x->l) {
      work.push(x);
      watch.pushed(x);
    }
  };
  descend(t);
  watch.step("descend");
  const node* last = nullptr;
  while (work.empty() == 0) {
    const node* const top = work.top();
    if (top->r != s_z && top->r != last) {
      descend(top->r);
      watch.step("right");
    } else {
      work.pop();
      watch.popped(top);
      visit(top);
      watch.visited(top);
      last = top;
      watch.step("visit");
    }
  }
}

// The postorder walk as it is asked for.
template <class Visit, class Watch>
void postorderWalkBy(PostorderBy by, const node* t, Visit visit, Watch watch) {
  switch (by) {
    case PostorderBy::kMarker:
      postorderWalk(t, visit, watch);
      break;
    case PostorderBy::kTwoStacks:
      twoStacksPostorderWalk(t, visit, watch);
      break;
    case PostorderBy::kLastVisited:
      lastVisitedPostorderWalk(t, visit, watch);
      break;
  }
}

// The walk named at run time: for a trace, the grader and the places of
// tokens, which are each asked for one.
template <class Visit, class Watch>
void walkOf(Walk walk, const node* t, Visit visit, Watch watch) {
  switch (walk) {
    case Walk::kPostorder:
      postorderWalk(t, visit, watch);
      break;
    case Walk::kPreorder:
      preorderWalk(t, visit, watch);
      break;
    case Walk::kInorder:
      inorderWalk(t, visit, watch);
      break;
    case Walk::kLevelorder:
      if constexpr (std::is_same_v<Watch, Unwatched>) {
        levelorderWalk(t, visit, watch);
      } else {
        textbookLevelorderWalk(t, visit, watch);  // a trace's
      }
      break;
  }
}

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_WALKS_H
