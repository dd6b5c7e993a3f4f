// The walks, and the program's main. The libraries compile this file without
// main (TREE_TRAVERSAL_NO_MAIN), the program with main alone
// (TREE_TRAVERSAL_MAIN_ONLY), linking the walks from the library.
#include "tree-traversal/tree-traversal.h"

#include <exception>
#include <ios>
#include <iostream>

#include "tree-traversal/tree.h"

#ifndef TREE_TRAVERSAL_MAIN_ONLY

#include <cerrno>
#include <ostream>
#include <streambuf>
#include <string>

#include "tree-traversal/stream_failure.h"
#include "util/Stack.h"

namespace {

using traits = std::char_traits<char>;

// Writes straight into a stream's buffer: no per-character stream
// bookkeeping, only the check that each byte was taken.
class Output {
 public:
  explicit Output(std::ostream& out) : out_(out), buf_(out.rdbuf()), err_(errno) {
    // A stream that has failed is offered nothing more.
    if (out.bad() || buf_ == nullptr) {
      fail(0);
    }
  }

  void write(const node* t) {
    put(' ');
    put(t->info);
    put(' ');
  }

  void endLine() {
    put('\n');
    err_ = 0;
    if (buf_->pubsync() == -1) {
      fail(err_);
    }
  }

 private:
  void put(char c) {
    // Cleared first, so that a failure's reason is never an earlier call's.
    err_ = 0;
    int taken = traits::eof();
    try {
      taken = buf_->sputc(c);
    } catch (const std::ios_base::failure& e) {
      fail(tree_traversal::systemErrorOf(e));
    } catch (...) {
      // Whatever else the buffer throws goes on as it is, as from the stream.
      tree_traversal::markBad(out_);
      throw;
    }
    if (traits::eq_int_type(taken, traits::eof())) {
      fail(err_);
    }
  }

  [[noreturn]] void fail(int err) {
    tree_traversal::failStream(
        out_, &out_ == &std::cout ? "Cannot write standard output" : "Cannot write output", err);
  }

  std::ostream& out_;
  std::streambuf* const buf_;
  int& err_;  // errno, found once
};

}  // namespace

void visit(const node* t, std::ostream& out) { Output(out).write(t); }

void visit(const node* t) { visit(t, std::cout); }

// The work stack stands in for the call stack. Above each parent whose
// subtrees are still being walked lies the marker s_z, and above the marker
// the parent's right child while it waits its turn. Popping a marker means
// the node beneath it is due.
void traversePostorder(node* t, std::ostream& out) {
  Output o(out);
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
      o.write(t);
      if (work.empty() == 0) {
        t = work.pop();
      }
    }
    // A marker: the parent beneath it has both subtrees written.
    if (t == s_z) {
      o.write(work.pop());
      if (work.empty() == 0) {
        t = work.pop();
      }
    }
  } while (work.empty() == 0);
  o.endLine();
}

void traversePostorder(node* t) { traversePostorder(t, std::cout); }

void traversePreorder(node* t, std::ostream& out) {
  Output o(out);
  Stack<node*> work(50);
  work.push(t);
  while (work.empty() == 0) {
    t = work.pop();
    o.write(t);
    // The right child goes on first so that the left one comes off first.
    if (t->r != s_z) {
      work.push(t->r);
    }
    if (t->l != s_z) {
      work.push(t->l);
    }
  }
  o.endLine();
}

void traversePreorder(node* t) { traversePreorder(t, std::cout); }

#endif  // TREE_TRAVERSAL_MAIN_ONLY

#ifndef TREE_TRAVERSAL_NO_MAIN
int main(int /*argc*/, char** /*argv*/) {
  // The program uses the C++ streams alone: buffered, and with no flush of
  // standard output forced before each read from standard input. Its tree
  // is never released: the program ends right after the walk.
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
