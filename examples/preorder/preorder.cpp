// Lists the parse tree of the postfix expression on standard input in
// preorder: each node before its left subtree, then its right subtree, as
// tree-walk --pre does, through the installed libraries.
//
//   $ printf 'ab+c*\n' | preorder
//    *  +  a  b  c
// (each node framed by spaces, then a newline)
#include <tree-traversal/tree-traversal.h>
#include <tree-traversal/tree.h>

#include <exception>
#include <iostream>

int main() {
  try {
    // The tree is ours: released however the walk ends.
    const tree_traversal::Tree tree(buildTree(std::cin));
    traversePreorder(tree.get(), std::cout);
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << '\n';
  }
  return 0;
}
