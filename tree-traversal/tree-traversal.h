#ifndef TREE_TRAVERSAL_TREE_TRAVERSAL_H
#define TREE_TRAVERSAL_TREE_TRAVERSAL_H

#include "tree-traversal/tree.h"

// Writes one node to standard output as a space, its character, a space;
// throws as the walks do when standard output refuses a byte.
void visit(const node* t);

// Both walks take the root of a tree built under the current s_z, visit every
// node, then end the line on standard output (a newline and a flush). They
// run on a work stack of their own, never recursing, so depth is bounded
// only by memory. At the first byte that standard output refuses, they mark
// std::cout bad and throw std::runtime_error ("Cannot write standard
// output: " and the reason); nothing more is written.

// Left subtree, right subtree, then the node. The root must be a real node.
void traversePostorder(node* t);

// The node, then its left subtree, then its right subtree.
void traversePreorder(node* t);

#endif  // TREE_TRAVERSAL_TREE_TRAVERSAL_H
