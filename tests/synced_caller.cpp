// A caller of the libraries that leaves the standard streams synchronised
// with C stdio, as every program does unless it says otherwise, and reports
// errors as the program does.
#include <exception>
#include <iostream>

#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"

using namespace tree_traversal;  // the library under test

int main() {
  try {
    node* const tree = buildTree();
    traversePostorder(tree);
    releaseTree(tree);
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << '\n';
  }
  return 0;
}
