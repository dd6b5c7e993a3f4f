#ifndef TREE_TRAVERSAL_WALKS_H
#define TREE_TRAVERSAL_WALKS_H

// The four walks of a tree, on their work stack or queue, as templates over
// what they do with each node and who watches them: the listings, the
// notations and the figures run them as they are, and the traces watch
// the very same steps. Internal to the libraries: never installed.
#include "tree-traversal/tree.h"
#include "util/Queue.h"
#include "util/Stack.h"

namespace tree_traversal {

// What a walk tells whoever watches it: each item that goes on its work
// stack or queue and each that comes off, each node that it visits, and the
// end of each of its steps, by name. A walk that nobody watches is given
// this, whose calls cost nothing.
struct Unwatched {
  void pushed(const node* /*t*/) {}
  void popped(const node* /*t*/) {}
  void visited(const node* /*t*/) {}
  void step(const char* /*name*/) {}
};

// Left subtree, right subtree, then the node. The work stack stands in for
// the call stack. Above each parent whose subtrees are still being walked
// lies the marker s_z, and above the marker the parent's right child while
// it waits its turn. Popping a marker means the node beneath it is due.
// Its steps: descend, leaf and marker.
template <class Visit, class Watch>
void postorderWalk(const node* t, Visit visit, Watch watch) {
  if (t == nullptr || t == s_z) {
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
    // Descend. A marker passes untouched: its l is itself, that is s_z.
    if (t->l != s_z) {
      push(t);
      push(s_z);
      if (t->r != s_z) {
        push(t->r);
      }
      t = t->l;
      watch.step("descend");
    } else if (t->r != s_z) {
      // A node with a right child alone: walk that child, then the node.
      push(t);
      push(s_z);
      t = t->r;
      watch.step("descend");
    }
    // A leaf: visit it and take what waits above the nearest marker.
    if (t->l == s_z && t != s_z && t->r == s_z) {
      visit(t);
      watch.visited(t);
      if (work.empty() == 0) {
        t = pop();
      }
      watch.step("leaf");
    }
    // A marker: the parent beneath it has both subtrees visited.
    if (t == s_z) {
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
  while (work.empty() == 0) {
    const node* const g = work.get();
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

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_WALKS_H
