#ifndef TREE_TRAVERSAL_FIGURES_H
#define TREE_TRAVERSAL_FIGURES_H

// A tree's figures, as exercises ask for them, and its levels a line each.
// Both take time linear in the tree, on a work stack or queue, never
// recursing; both write as the walks do, failing as they fail.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "tree-traversal/tree.h"

namespace tree_traversal {

struct Figures {
  std::uint64_t nodes = 0;
  std::uint64_t operators = 0;  // the nodes with children
  std::uint64_t operands = 0;   // the leaves
  std::uint64_t height = 0;     // the levels: a single leaf is 1
  std::uint64_t edges = 0;      // the height in edges, as textbooks count it
                                // too: a single leaf is 0
  std::uint64_t width = 0;      // the most nodes on one level
  bool perfect = true;          // every level is full
  bool complete = true;         // every level is full but perhaps the last, whose
                                // nodes are as far left as they go
  bool balanced = true;         // at every node the heights of the two subtrees
                                // differ by 1 at most
};

// The figures of a tree; the empty tree has none, and is perfect, complete
// and balanced.
Figures figuresOf(const node* t);

// A figure by name, as a front end asks for one alone, in the order of
// Figures: "nodes", "operators", "operands", "height" (in levels and in
// edges), "width", "perfect", "complete" and "balanced".
enum class Figure {
  kNodes,
  kOperatorNodes,
  kOperands,
  kHeight,
  kWidth,
  kPerfect,
  kComplete,
  kBalanced
};
std::optional<Figure> figureNamed(std::string_view name);
const char* nameOf(Figure which);
// "nodes, operators, operands, height, width, perfect, complete or
// balanced"
std::string figureNames();

// The figure's value as writeStats writes it after its name: "5", "3
// levels, 2 edges", "yes".
std::string figureText(const Figures& f, Figure which);

// The figures as "key: value" lines, in the order of Figures, each yes or
// no where it is a property, and the height in levels and in edges, as
// textbooks count it either way; for ab+c*:
//   nodes: 5, operators: 2, operands: 3, height: 3 levels, 2 edges,
//   width: 2, perfect: no, complete: yes, balanced: yes.
void writeStats(const node* t, std::ostream& out);

// The level-order listing with a line for each level, in the listings'
// form: for ab+c*, " * ", " +  c ", " a  b ", each ended by a newline. The
// empty tree writes nothing.
void writeLevels(const node* t, std::ostream& out);

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_FIGURES_H
