#ifndef TREE_TRAVERSAL_TREE_H
#define TREE_TRAVERSAL_TREE_H

// A node of an expression's parse tree. An operator ('+' or '*') has two real
// children; every other character is an operand, a leaf. A missing child is
// never null: it is s_z.
struct node {
  char info;
  node* l;
  node* r;
};

// The sentinel that stands for every missing child; its own l and r point to
// itself and its info is never read. Null until buildTree makes it; each
// buildTree replaces it, so only the latest tree can be walked.
extern node* s_z;

// Reads a postfix expression from standard input to its end and returns the
// root of its parse tree, always a real node. Spaces and newlines are
// skipped; every other character is an operator or a one-character operand.
// Throws std::underflow_error ("Pop from an empty stack.") when an operator
// lacks operands or there is nothing to build, and std::runtime_error
// ("Operands left over at end of input.") when operands remain besides the
// root, or ("Cannot read standard input: " and the reason) when a read
// fails. Tree nodes are never released, not even when it throws.
node* buildTree();

#endif  // TREE_TRAVERSAL_TREE_H
