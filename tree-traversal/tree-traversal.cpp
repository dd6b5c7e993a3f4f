// The node writer, the four walks and the program's main. The library
// compiles the file as it is; the program compiles it with its main
// (TREE_TRAVERSAL_MAIN), over the tree's library alone.
#include "tree-traversal/tree-traversal.h"

#include <iostream>
#include <ostream>

#include "lib/output.h"
#include "lib/walks.h"
#include "tree-traversal/tree.h"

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

using tree_traversal::Unwatched;

// A listing: every node framed, then the line end.
template <class Walk>
void list(const node* t, std::ostream& out, Walk walk) {
  Output o(out);
  Unwatched nobody;
  walk(
      t, [&o](const node* x) { o.framed(x); }, nobody);
  o.endLine();
}

// The walks as arguments: a generic lambda each, since a template is none.
const auto kPostorder = [](const node* t, auto visit, Unwatched w) {
  tree_traversal::postorderWalk(t, visit, w);
};
const auto kPreorder = [](const node* t, auto visit, Unwatched w) {
  tree_traversal::preorderWalk(t, visit, w);
};
const auto kInorder = [](const node* t, auto visit, Unwatched w) {
  tree_traversal::inorderWalk(t, visit, w);
};
const auto kLevelorder = [](const node* t, auto visit, Unwatched w) {
  tree_traversal::levelorderWalk(t, visit, w);
};

}  // namespace

void traversePostorder(const node* t, std::ostream& out) { list(t, out, kPostorder); }
void traversePostorder(const node* t) { traversePostorder(t, std::cout); }

void traversePreorder(const node* t, std::ostream& out) { list(t, out, kPreorder); }
void traversePreorder(const node* t) { traversePreorder(t, std::cout); }

void traverseInorder(const node* t, std::ostream& out) { list(t, out, kInorder); }
void traverseInorder(const node* t) { traverseInorder(t, std::cout); }

void traverseLevelorder(const node* t, std::ostream& out) { list(t, out, kLevelorder); }
void traverseLevelorder(const node* t) { traverseLevelorder(t, std::cout); }

#ifdef TREE_TRAVERSAL_MAIN
#include <unistd.h>

#include <exception>
#include <streambuf>

#include "programs/fd_buffers.h"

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
#endif  // TREE_TRAVERSAL_MAIN
