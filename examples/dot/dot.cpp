// Prints the parse tree of the postfix expression on standard input as a
// Graphviz graph, for dot(1) to draw: one graph node per tree node,
// labelled with its character, and edges to its left, then its right child.
// It walks the tree's node records itself.
//
//   $ printf 'ab+c*\n' | tree-dot | dot -Tsvg > tree.svg
#include <tree-traversal/tree.h>

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A label as a DOT string: printable ASCII as it is, but for the quote and
// the backslash, which are escaped; every other byte as a character entity,
// and so the ampersand that starts one.
std::string label(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (c == '"' || c == '\\') {
    return std::string("\\") + c;
  }
  if (byte < 0x20 || byte > 0x7e || c == '&') {
    return "&#" + std::to_string(byte) + ";";
  }
  return std::string(1, c);
}

void printGraph(const node* root, std::ostream& out) {
  out << "digraph expression {\n  ordering=out;\n  node [shape=circle];\n";
  // Nodes are numbered as they are first met; a node's own line and its
  // edges come when it is taken off the stack.
  int next = 0;
  std::vector<std::pair<const node*, int>> pending{{root, next++}};
  while (!pending.empty()) {
    const auto [t, id] = pending.back();
    pending.pop_back();
    out << "  n" << id << " [label=\"" << label(t->info) << "\"];\n";
    std::vector<std::pair<const node*, int>> children;
    for (const node* child : {t->l, t->r}) {
      if (child != s_z) {
        out << "  n" << id << " -> n" << next << ";\n";
        children.emplace_back(child, next++);
      }
    }
    // The left child comes off first.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  out << "}\n";
}

}  // namespace

int main() {
  try {
    const std::unique_ptr<node, void (*)(node*) noexcept> tree(buildTree(std::cin), releaseTree);
    printGraph(tree.get(), std::cout);
    if (!std::cout.flush()) {
      std::cerr << "Error: Cannot write standard output.\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << '\n';
  }
  return 0;
}
