#ifndef TREE_TRAVERSAL_TREE_H
#define TREE_TRAVERSAL_TREE_H

// The parse tree of an expression: its node, the sentinel that stands for
// every missing child, the postfix builder and the release of a built tree.
#include <iosfwd>
#include <memory>

#include "tree-traversal/errors.h"

// A node of an expression's parse tree. A binary operator has two real
// children, the unary minus one, its left; an operand is a leaf. A missing
// child is never null: it is s_z.
struct node {
  char info;
  node* l;
  node* r;
};

// The sentinel that stands for every missing child; its own l and r point to
// itself and its info is '\0', never shown. Null until the first reader
// that runs makes it (buildTree, or any reader of readers.h), exactly once
// however many threads build their first trees at the same time; every
// later reader uses the same one, so every tree built through this copy of
// the library stays valid input to every walk. It is never released.
extern node* s_z;

// Reads a postfix expression from `in` to its end and returns the root of
// its parse tree, always a real node, which the caller owns (releaseTree).
// Spaces and newlines are skipped; every other character is an operator or
// a one-character operand. Reads the stream's buffer directly, one character
// at a time, and leaves the stream at its end with eofbit set. Throws,
// after releasing every node it made:
//  - MissingOperands, a std::underflow_error ("Pop from an empty stack."),
//    when an operator lacks operands or there is nothing to build;
//  - OperandsLeftOver, a std::runtime_error ("Operands left over at end of
//    input."), when operands remain besides the root;
//  - StreamError, a std::system_error ("Cannot read input: " and the reason,
//    a full stop; "standard input" in place of "input" for std::cin), when
//    a read fails or `in` has failed already (badbit or failbit). The reason
//    is the failed call's, or "Input/output error" where no system call
//    failed; `in` is then left bad. A stdio buffer's error (std::cin
//    synchronised with C stdio) counts as well. Whatever else the stream's
//    buffer throws goes on unchanged, and `in` is left bad;
//  - std::bad_alloc when memory runs out.
// A call that succeeds leaves errno as it found it. Distinct trees may be
// built on different threads at the same time, from distinct streams.
node* buildTree(std::istream& in);

// The same from std::cin.
node* buildTree();

// Releases every node of a tree that buildTree or any other reader
// returned, with the tokens beside its nodes (tokens.h), but never the
// sentinel; null and s_z are empty trees. Takes constant extra space and no
// recursion, so it works at any depth and cannot fail.
void releaseTree(node* t) noexcept;

namespace tree_traversal {

// A built tree that releases itself however its scope ends:
//   const Tree tree(buildTree(in));
//   traversePostorder(tree.get(), out);
struct TreeRelease {
  void operator()(node* t) const noexcept { releaseTree(t); }
};
using Tree = std::unique_ptr<node, TreeRelease>;

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_TREE_H
