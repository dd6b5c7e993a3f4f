// Prints the parse tree of the postfix expression on standard input as a
// Graphviz graph, for dot(1) to draw: one graph node per tree node,
// labelled with its character, and edges to its left, then its right child.
//
//   $ printf 'ab+c*\n' | tree-dot | dot -Tsvg > tree.svg
#include <tree-traversal/tree.h>
#include <tree-traversal/views.h>

#include <exception>
#include <iostream>

int main() {
  try {
    // The tree is ours: released however the writing ends.
    const tree_traversal::Tree tree(buildTree(std::cin));
    tree_traversal::writeDot(tree.get(), std::cout);
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << '\n';
  }
  return 0;
}
