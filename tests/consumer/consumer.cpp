// Writes the expression on standard input in infix, then lists it in
// postorder, through the libraries as a project of its own takes them in.
#include <tree-traversal/tree-traversal.h>
#include <tree-traversal/views.h>

#include <exception>
#include <iostream>

int main() {
  try {
    const tree_traversal::Tree tree(buildTree(std::cin));
    tree_traversal::writeInfix(tree.get(), std::cout);
    traversePostorder(tree.get(), std::cout);
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
