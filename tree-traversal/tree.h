#ifndef TREE_TRAVERSAL_TREE_H
#define TREE_TRAVERSAL_TREE_H

#include <iosfwd>

// A node of an expression's parse tree. An operator ('+' or '*') has two real
// children; every other character is an operand, a leaf. A missing child is
// never null: it is s_z.
struct node {
  char info;
  node* l;
  node* r;
};

// The sentinel that stands for every missing child; its own l and r point to
// itself and its info is never read. Null until the first buildTree makes
// it; every later buildTree uses the same one, so every tree built in the
// process stays valid input to both walks. It is never released.
extern node* s_z;

// Reads a postfix expression from `in` to its end and returns the root of
// its parse tree, always a real node, which the caller owns (releaseTree).
// Spaces and newlines are skipped; every other character is an operator or
// a one-character operand. Reads the stream's buffer directly, one character
// at a time. Throws, after releasing every node it made:
//  - std::underflow_error ("Pop from an empty stack.") when an operator lacks
//    operands or there is nothing to build;
//  - std::runtime_error ("Operands left over at end of input.") when
//    operands remain besides the root;
//  - std::runtime_error ("Cannot read input: " and the reason, a full stop;
//    "standard input" in place of "input" for std::cin) when a read fails or
//    `in` is bad already. The reason is the failed call's, or "Input/output
//    error" where no system call failed; `in` is then left bad. A stdio
//    buffer's error (std::cin synchronised with C stdio) counts as well.
//  - std::bad_alloc when memory runs out.
node* buildTree(std::istream& in);

// The same from std::cin.
node* buildTree();

// Releases every node of a tree that buildTree returned, but never the
// sentinel; null and s_z are empty trees. Takes constant extra space and no
// recursion, so it works at any depth and cannot fail.
void releaseTree(node* t) noexcept;

#endif  // TREE_TRAVERSAL_TREE_H
