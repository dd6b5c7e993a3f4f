// The walks, the notations written from them (writePostfix, writePrefix), and
// the program's main. The libraries compile this file without main
// (TREE_TRAVERSAL_NO_MAIN), the program with main alone (TREE_TRAVERSAL_MAIN_ONLY),
// linking the walks from the library.
#if defined(TREE_TRAVERSAL_NO_MAIN) && defined(TREE_TRAVERSAL_MAIN_ONLY)
#error "TREE_TRAVERSAL_NO_MAIN and TREE_TRAVERSAL_MAIN_ONLY together leave nothing to compile"
#endif
#include "tree-traversal/tree-traversal.h"

#include <exception>
#include <ios>
#include <iostream>

#include "tree-traversal/tree.h"

#ifndef TREE_TRAVERSAL_NO_MAIN
#include <unistd.h>

#include <streambuf>

#include "tree-traversal/fd_buffers.h"
#endif

#ifndef TREE_TRAVERSAL_MAIN_ONLY

#include <ostream>

#include "tree-traversal/output.h"
#include "tree-traversal/views.h"
#include "util/Queue.h"
#include "util/Stack.h"

using tree_traversal::isEmpty;
using tree_traversal::Output;

void visit(const node* t, std::ostream& out) {
  Output o(out);
  if (!isEmpty(t)) {
    o.framed(t);
  }
}

void visit(const node* t) { visit(t, std::cout); }

namespace {

// How a walk writes a node: framed, as the listings show it, or bare, as
// the notations write it.
void framedNode(Output& o, const node* t) { o.framed(t); }
void bareNode(Output& o, const node* t) { o.put(t->info); }
using NodeWriter = void (*)(Output&, const node*);

// The work stack stands in for the call stack. Above each parent whose
// subtrees are still being walked lies the marker s_z, and above the marker
// the parent's right child while it waits its turn. Popping a marker means
// the node beneath it is due.
template <NodeWriter put>
void postorder(const node* t, Output& o) {
  if (isEmpty(t)) {
    return;
  }
  Stack<const node*> work(50);
  do {
    // Descend. A marker passes untouched: its l is itself, that is s_z.
    if (t->l != s_z) {
      work.push(t);
      work.push(s_z);
      if (t->r != s_z) {
        work.push(t->r);
      }
      t = t->l;
    } else if (t->r != s_z) {
      // A node with a right child alone: walk that child, then the node.
      work.push(t);
      work.push(s_z);
      t = t->r;
    }
    // A leaf: write it and take what waits above the nearest marker.
    if (t->l == s_z && t != s_z && t->r == s_z) {
      put(o, t);
      if (work.empty() == 0) {
        t = work.pop();
      }
    }
    // A marker: the parent beneath it has both subtrees written.
    if (t == s_z) {
      put(o, work.pop());
      if (work.empty() == 0) {
        t = work.pop();
      }
    }
  } while (work.empty() == 0);
}

template <NodeWriter put>
void preorder(const node* t, Output& o) {
  Stack<const node*> work(50);
  if (!isEmpty(t)) {
    work.push(t);
  }
  while (work.empty() == 0) {
    t = work.pop();
    put(o, t);
    // The right child goes on first so that the left one comes off first.
    if (t->r != s_z) {
      work.push(t->r);
    }
    if (t->l != s_z) {
      work.push(t->l);
    }
  }
}

}  // namespace

void traversePostorder(const node* t, std::ostream& out) {
  Output o(out);
  postorder<framedNode>(t, o);
  o.endLine();
}

void traversePostorder(const node* t) { traversePostorder(t, std::cout); }

void traversePreorder(const node* t, std::ostream& out) {
  Output o(out);
  preorder<framedNode>(t, o);
  o.endLine();
}

void traversePreorder(const node* t) { traversePreorder(t, std::cout); }

void writePostfix(const node* t, std::ostream& out) {
  Output o(out);
  postorder<bareNode>(t, o);
  o.endLine();
}

void writePrefix(const node* t, std::ostream& out) {
  Output o(out);
  preorder<bareNode>(t, o);
  o.endLine();
}

// Down the left spine, stacking each node on the way; the node on top is the
// leftmost not yet written, and after it comes its right subtree.
void traverseInorder(const node* t, std::ostream& out) {
  Output o(out);
  Stack<const node*> work(50);
  if (t == nullptr) {
    t = s_z;
  }
  for (;;) {
    for (; t != s_z; t = t->l) {
      work.push(t);
    }
    if (work.empty() != 0) {
      break;
    }
    t = work.pop();
    o.framed(t);
    t = t->r;
  }
  o.endLine();
}

void traverseInorder(const node* t) { traverseInorder(t, std::cout); }

// Each node on the queue has had its children written and has grandchildren
// to come; taking it off writes those. Nodes go on the queue a level early
// and only where there is something below their children, so that it
// holds an eighth of a complete tree at most, where a queue of the nodes to
// write would hold half of it.
void traverseLevelorder(const node* t, std::ostream& out) {
  Output o(out);
  Queue<const node*> work(50);
  // Writes p's children; says whether any of them has children itself.
  const auto writeChildren = [&o](const node* p) {
    bool deeper = false;
    for (const node* const c : {p->l, p->r}) {
      if (c != s_z) {
        o.framed(c);
        deeper = deeper || c->l != s_z || c->r != s_z;
      }
    }
    return deeper;
  };
  if (!isEmpty(t)) {
    o.framed(t);
    if (writeChildren(t)) {
      work.put(t);
    }
  }
  while (work.empty() == 0) {
    const node* const g = work.get();
    for (const node* const c : {g->l, g->r}) {
      if (c != s_z && writeChildren(c)) {
        work.put(c);
      }
    }
  }
  o.endLine();
}

void traverseLevelorder(const node* t) { traverseLevelorder(t, std::cout); }

#endif  // TREE_TRAVERSAL_MAIN_ONLY

#ifndef TREE_TRAVERSAL_NO_MAIN
int main(int /*argc*/, char** /*argv*/) {
  // Standard input and output go through buffers of the program's own, in
  // static storage: setting them up allocates nothing, so that no limit on
  // memory stops the program before it can report. Standard error stays
  // as it is, unbuffered. The tree is never released: the program ends
  // right after the walk.
  static tree_traversal::FdInput in(STDIN_FILENO);
  static tree_traversal::FdOutput out(STDOUT_FILENO);
  std::streambuf* const savedIn = std::cin.rdbuf(&in);
  std::streambuf* const savedOut = std::cout.rdbuf(&out);
  try {
    traversePostorder(buildTree());
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << '\n' << std::flush;
  }
  // What a walk that failed left written goes out as the program ends, as
  // from any stream; a failure now has been reported already, or is not
  // the program's to report.
  out.pubsync();
  std::cout.rdbuf(savedOut);
  std::cin.rdbuf(savedIn);
  return 0;
}
#endif
