#ifndef TREE_TRAVERSAL_TREE_TRAVERSAL_H
#define TREE_TRAVERSAL_TREE_TRAVERSAL_H

// The four walks of a tree and the node writer that they share, and the
// signature of every writer of a tree.
#include <iosfwd>

#include "tree-traversal/tree.h"

namespace tree_traversal {

// A writer of a tree into a stream: every walk below and every view of
// views.h has this signature, so that a caller may pick one from a table.
using View = void (*)(const node* t, std::ostream& out);

}  // namespace tree_traversal

// Writes one node to `out` (std::cout if none is given) as a space, its
// character, a space; fails as the walks do. Null and s_z write nothing.
void visit(const node* t, std::ostream& out);
void visit(const node* t);

// The walks take the root of a tree that buildTree returned, visit every
// node into `out` (std::cout if none is given), then end the line: a
// newline and a flush. Null and s_z are the empty tree, whose listing is the
// line end alone. They run on a work stack or queue of their own, never
// recursing, so depth is bounded only by memory, and take time linear in
// the tree. Every tree built through this copy of the library may be
// walked, in any order and any number of times, by several threads at once.
//
// Each byte goes straight to the stream's buffer. At the first byte that
// the buffer refuses, or at once if `out` is bad or has failed already
// (badbit or failbit), a walk marks
// `out` bad and throws StreamError (a std::system_error): "Cannot write
// output: " (for std::cout, "Cannot write standard output: "), the reason
// and a full stop. The reason is the failed call's, or "Input/output error"
// where no system call failed. Nothing more is written. Whatever else the
// buffer throws goes on unchanged, and `out` is left bad. A walk that
// succeeds leaves errno as it found it.

// Left subtree, right subtree, then the node.
void traversePostorder(const node* t, std::ostream& out);
void traversePostorder(const node* t);

// The node, then its left subtree, then its right subtree.
void traversePreorder(const node* t, std::ostream& out);
void traversePreorder(const node* t);

// Left subtree, then the node, then its right subtree: for ab+c*,
// " a  +  b  *  c ".
void traverseInorder(const node* t, std::ostream& out);
void traverseInorder(const node* t);

// Breadth first, each level from left to right: for ab+c*, " *  +  c  a  b ".
void traverseLevelorder(const node* t, std::ostream& out);
void traverseLevelorder(const node* t);

#endif  // TREE_TRAVERSAL_TREE_TRAVERSAL_H
