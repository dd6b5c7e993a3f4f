// A tree's figures and its levels.
#include "tree-traversal/figures.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "lib/output.h"
#include "lib/walks.h"
#include "util/Queue.h"
#include "util/Stack.h"

namespace tree_traversal {

namespace {

// Breadth first, with the marker s_z on the queue after each level: calls
// node(t) for each node and level() after each level's last one.
template <class Node, class Level>
void byLevels(const node* t, Node onNode, Level onLevel) {
  if (isEmpty(t)) {
    return;
  }
  Queue<const node*> work(50);
  work.put(t);
  work.put(s_z);
  for (;;) {
    const node* const x = work.get();
    if (x == s_z) {
      onLevel();
      if (work.empty() != 0) {
        return;
      }
      work.put(s_z);
      continue;
    }
    onNode(x);
    for (const node* const c : {x->l, x->r}) {
      if (c != s_z) {
        work.put(c);
      }
    }
  }
}

}  // namespace

Figures figuresOf(const node* t) {
  Figures f;
  std::uint64_t onLevel = 0;
  bool gap = false;  // a place for a child has been empty, in level order
  byLevels(
      t,
      [&](const node* x) {
        ++f.nodes;
        ++onLevel;
        const bool leaf = x->l == s_z && x->r == s_z;
        ++(leaf ? f.operands : f.operators);
        for (const node* const c : {x->l, x->r}) {
          if (c == s_z) {
            gap = true;
          } else if (gap) {
            f.complete = false;
          }
        }
      },
      [&] {
        ++f.height;
        f.width = std::max(f.width, onLevel);
        onLevel = 0;
      });
  f.edges = f.height == 0 ? 0 : f.height - 1;
  f.perfect = f.height < 64 && f.nodes == (std::uint64_t{1} << f.height) - 1;
  // The heights of the subtrees walked, the last on top: a node takes its
  // children's off and puts its own on.
  Stack<std::uint64_t> heights(50);
  tree_traversal::postorderWalk(
      t,
      [&](const node* x) {
        const std::uint64_t right = x->r != s_z ? heights.pop() : 0;
        const std::uint64_t left = x->l != s_z ? heights.pop() : 0;
        if (std::max(left, right) - std::min(left, right) > 1) {
          f.balanced = false;
        }
        heights.push(std::max(left, right) + 1);
      },
      tree_traversal::Unwatched{});
  return f;
}

namespace {

// The figures, once: each name, in the order that writeStats writes them.
struct FigureEntry {
  const char* name;
  Figure figure;
};
constexpr FigureEntry kFigures[] = {
    {"nodes", Figure::kNodes},
    {"operators", Figure::kOperatorNodes},
    {"operands", Figure::kOperands},
    {"height", Figure::kHeight},
    {"width", Figure::kWidth},
    {"perfect", Figure::kPerfect},
    {"complete", Figure::kComplete},
    {"balanced", Figure::kBalanced},
};

}  // namespace

std::optional<Figure> figureNamed(std::string_view name) {
  for (const FigureEntry& e : kFigures) {
    if (name == e.name) {
      return e.figure;
    }
  }
  return std::nullopt;
}

const char* nameOf(Figure which) {
  for (const FigureEntry& e : kFigures) {
    if (e.figure == which) {
      return e.name;
    }
  }
  return "nodes";
}

std::string figureNames() {
  std::string names;
  const std::size_t n = std::size(kFigures);
  for (std::size_t i = 0; i < n; ++i) {
    names += (i == 0 ? "" : i + 1 == n ? " or " : ", ") + std::string(kFigures[i].name);
  }
  return names;
}

std::string figureText(const Figures& f, Figure which) {
  const auto yes = [](bool b) { return std::string(b ? "yes" : "no"); };
  switch (which) {
    case Figure::kNodes:
      return std::to_string(f.nodes);
    case Figure::kOperatorNodes:
      return std::to_string(f.operators);
    case Figure::kOperands:
      return std::to_string(f.operands);
    case Figure::kHeight:
      // Textbooks count height in levels or in edges: both, each named.
      return std::to_string(f.height) + (f.height == 1 ? " level, " : " levels, ") +
             std::to_string(f.edges) + (f.edges == 1 ? " edge" : " edges");
    case Figure::kWidth:
      return std::to_string(f.width);
    case Figure::kPerfect:
      return yes(f.perfect);
    case Figure::kComplete:
      return yes(f.complete);
    case Figure::kBalanced:
      break;
  }
  return yes(f.balanced);
}

void writeStats(const node* t, std::ostream& out) {
  Output o(out);
  const Figures f = figuresOf(t);
  for (const FigureEntry& e : kFigures) {
    o.put(std::string(e.name) + ": " + figureText(f, e.figure) + "\n");
  }
  o.flush();
}

void writeLevels(const node* t, std::ostream& out) {
  Output o(out);
  byLevels(
      t, [&o](const node* x) { o.framed(x); }, [&o] { o.put('\n'); });
  o.flush();
}

}  // namespace tree_traversal
