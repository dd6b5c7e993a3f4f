#include "tree-traversal/tree-traversal.h"

#include <cerrno>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <system_error>

#include "tree-traversal/tree.h"
#include "util/Stack.h"

namespace {

// A failed write ends the listing. The stream is marked bad, so that nothing
// hands its buffer another byte, not even the flush as the program ends.
[[noreturn]] void failWrite() {
  const int err = errno != 0 ? errno : EIO;
  std::cout.setstate(std::ios_base::badbit);
  throw std::runtime_error("Cannot write standard output: " + std::system_category().message(err) +
                           ".");
}

// Straight into the stream's buffer: no per-character stream bookkeeping,
// only the check that the byte was taken.
void put(std::streambuf& out, char c) {
  if (out.sputc(c) == std::char_traits<char>::eof()) {
    failWrite();
  }
}

void endLine() {
  std::streambuf& out = *std::cout.rdbuf();
  put(out, '\n');
  if (out.pubsync() == -1) {
    failWrite();
  }
}

}  // namespace

void visit(const node* t) {
  std::streambuf& out = *std::cout.rdbuf();
  put(out, ' ');
  put(out, t->info);
  put(out, ' ');
}

// The work stack stands in for the call stack. Above each parent whose
// subtrees are still being walked lies the marker s_z, and above the marker
// the parent's right child while it waits its turn. Popping a marker means
// the node beneath it is due.
void traversePostorder(node* t) {
  Stack<node*> work(50);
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
      visit(t);
      if (work.empty() == 0) {
        t = work.pop();
      }
    }
    // A marker: the parent beneath it has both subtrees written.
    if (t == s_z) {
      visit(work.pop());
      if (work.empty() == 0) {
        t = work.pop();
      }
    }
  } while (work.empty() == 0);
  endLine();
}

void traversePreorder(node* t) {
  Stack<node*> work(50);
  work.push(t);
  while (work.empty() == 0) {
    t = work.pop();
    visit(t);
    // The right child goes on first so that the left one comes off first.
    if (t->r != s_z) {
      work.push(t->r);
    }
    if (t->l != s_z) {
      work.push(t->l);
    }
  }
  endLine();
}

#ifndef TREE_TRAVERSAL_NO_MAIN
int main(int /*argc*/, char** /*argv*/) {
  // The program uses the C++ streams alone: buffered, and with no flush of
  // standard output forced before each read from standard input.
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  try {
    traversePostorder(buildTree());
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << '\n' << std::flush;
  }
  return 0;
}
#endif
