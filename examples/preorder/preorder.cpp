// Lists the parse tree of the postfix expression on standard input in
// preorder: each node before its left subtree, then its right subtree. It
// is the walk that tree-traversal itself does not offer.
//
//   $ printf 'ab+c*\n' | preorder
//    *  +  a  b  c
// (each node framed by spaces, then a newline)
#include <tree-traversal/tree-traversal.h>
#include <tree-traversal/tree.h>

#include <exception>
#include <iostream>
#include <memory>

int main() {
  try {
    // The tree is ours: released however the walk ends.
    const std::unique_ptr<node, void (*)(node*) noexcept> tree(buildTree(std::cin), releaseTree);
    traversePreorder(tree.get(), std::cout);
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << '\n';
  }
  return 0;
}
