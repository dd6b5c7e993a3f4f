#ifndef TREE_TRAVERSAL_TREE_TRAVERSAL_H
#define TREE_TRAVERSAL_TREE_TRAVERSAL_H

#include <iosfwd>

#include "tree-traversal/tree.h"

// Writes one node to `out` (std::cout if none is given) as a space, its
// character, a space; fails as the walks do.
void visit(const node* t, std::ostream& out);
void visit(const node* t);

// Both walks take the root of a tree that buildTree returned, visit every
// node into `out` (std::cout if none is given), then end the line: a
// newline and a flush. They run on a work stack of their own, never
// recursing, so depth is bounded only by memory. Every tree built in the
// process may be walked, in any order and any number of times.
//
// Each byte goes straight to the stream's buffer. At the first byte that
// the buffer refuses, or at once if `out` is bad already, a walk marks
// `out` bad and throws std::runtime_error: "Cannot write output: " (for
// std::cout, "Cannot write standard output: "), the reason and a full stop.
// The reason is the failed call's, or "Input/output error" where no system
// call failed. Nothing more is written.

// Left subtree, right subtree, then the node. The root must be a real node.
void traversePostorder(node* t, std::ostream& out);
void traversePostorder(node* t);

// The node, then its left subtree, then its right subtree.
void traversePreorder(node* t, std::ostream& out);
void traversePreorder(node* t);

#endif  // TREE_TRAVERSAL_TREE_TRAVERSAL_H
