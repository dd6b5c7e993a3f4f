// The views of a tree besides the listings: the notations, the picture, the
// outline and the Graphviz graph.
#include "tree-traversal/views.h"

#include <langinfo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lib/infix_form.h"
#include "lib/output.h"
#include "lib/tokens.h"
#include "lib/walks.h"
#include "tree-traversal/quoting.h"
#include "tree-traversal/tokens.h"
#include "util/Queue.h"
#include "util/Stack.h"

namespace tree_traversal {

namespace {

// A byte as the picture and the outline draw it: one printable character.
char shown(char c) { return c >= 0x20 && c <= 0x7e ? c : '?'; }

// A token as they draw it, a column a byte.
std::string shownToken(const node* t) {
  std::string text(tokenAt(t));
  for (char& c : text) {
    c = shown(c);
  }
  return text;
}

}  // namespace

namespace {

// A notation: every node's token in the walk's order, the unary minus as
// its own token, then the line end; the tokens are run together where each
// is one byte, as buildTree reads them, and else separated by blanks.
template <class Walk>
void writeNotation(const node* t, std::ostream& out, Walk walk) {
  Output o(out);
  tree_traversal::Unwatched nobody;
  const bool spaced = hasLongTokens(t);
  bool first = true;
  walk(
      t,
      [&o, spaced, &first](const node* x) {
        if (spaced && !first) {
          o.put(' ');
        }
        first = false;
        if (isNegation(x) && x->info == kNegation.token) {
          o.put(kNegationToken);
        } else {
          o.put(tokenAt(x));
        }
      },
      nobody);
  o.endLine();
}

}  // namespace

void writePostfix(const node* t, std::ostream& out) {
  writeNotation(t, out, [](const node* root, auto visit, tree_traversal::Unwatched w) {
    tree_traversal::postorderWalk(root, visit, w);
  });
}

void writePrefix(const node* t, std::ostream& out) {
  writeNotation(t, out, [](const node* root, auto visit, tree_traversal::Unwatched w) {
    tree_traversal::preorderWalk(root, visit, w);
  });
}

void writeInfix(const node* t, std::ostream& out) {
  Output o(out);
  tree_traversal::writeInfixTo(t, o);
  o.endLine();
}

namespace {

// A node of the picture: its token as drawn, its children by index (kNone
// where there is none), its line and its first column.
struct Cell {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const node* t;  // null for a subtree cut off
  std::size_t l;
  std::size_t r;
  std::size_t depth;
  std::size_t column;
};

// What stands for a subtree that the picture leaves out.
constexpr char kCutOff = '~';

// The columns that a cell takes: its token's, one a byte.
std::size_t widthOf(const Cell& c) { return c.t != nullptr ? tokenAt(c.t).size() : 1; }

struct Queued {
  const node* t;  // null for the mark of a subtree cut off
  std::size_t depth;
};

// Breadth first to the given number of levels (0: all of them): calls f on
// each node, and on a mark (null) for each subtree below the last level.
template <class F>
void eachCell(const node* root, std::size_t levels, F f) {
  Queue<Queued> work(50);
  work.put({root, 0});
  while (work.empty() == 0) {
    const Queued q = work.get();
    f(q);
    if (q.t == nullptr) {
      continue;
    }
    const bool cut = levels != 0 && q.depth + 1 == levels;
    for (const node* const c : {q.t->l, q.t->r}) {
      if (c != s_z) {
        work.put({cut ? nullptr : c, q.depth + 1});
      }
    }
  }
}

// The tree's nodes in level order, each with its children's indices.
std::vector<Cell> cellsOf(const node* root, std::size_t levels) {
  std::vector<Cell> cells;
  std::size_t next = 1;  // the index of the next cell queued
  eachCell(root, levels, [&cells, &next](const Queued& q) {
    Cell c{q.t, Cell::kNone, Cell::kNone, q.depth, 0};
    if (q.t != nullptr) {
      c.l = q.t->l != s_z ? next++ : Cell::kNone;
      c.r = q.t->r != s_z ? next++ : Cell::kNone;
    }
    cells.push_back(c);
  });
  return cells;
}

// Gives each cell its first column: one blank after the one before it in
// in-order.
void placeInOrder(std::vector<Cell>& cells) {
  Stack<std::size_t> work(50);
  std::size_t i = 0;
  std::size_t column = 0;
  for (;;) {
    for (; i != Cell::kNone; i = cells[i].l) {
      work.push(i);
    }
    if (work.empty() != 0) {
      break;
    }
    i = work.pop();
    cells[i].column = column;
    column += widthOf(cells[i]) + 1;
    i = cells[i].r;
  }
}

// Appends text at the given column of the line, blank-filled from its end.
void putAt(std::string& line, std::size_t column, std::string_view text) {
  line.append(column - line.size(), ' ');
  line += text;
}

// Where the edge to a child meets the child's token, `width` wide from
// `column`: a left child's '/' just past its middle, a right child's '\'
// just before it, so that one byte's is just beside it.
// In the picture's columns (std::size_t) and in its size's (64 bits).
template <class Column>
Column leftEdge(Column column, Column width) {
  return column + (width + 1) / 2;
}
template <class Column>
Column rightEdge(Column column, Column width) {
  return column + (width - 1) / 2 - 1;
}

}  // namespace

void drawTree(const node* t, std::ostream& out) { drawTree(t, out, 0); }

std::uint64_t pictureWidth(const node* t, std::size_t levels) {
  if (isEmpty(t)) {
    return 0;
  }
  std::uint64_t columns = 0;
  eachCell(t, levels, [&columns](const Queued& q) {
    columns += (q.t != nullptr ? tokenAt(q.t).size() : 1) + 1;
  });
  return columns - 1;
}

namespace {

// A cell of the picture as an in-order walk meets it: its node (null for a
// mark), its level, and which child of its parent it is.
struct InOrderCell {
  const node* t;
  std::size_t depth;
  int side;  // -1 a left child, 1 a right one, 0 the root
};

}  // namespace

// In order, each cell's column is one past the cell before it. A level's
// node line ends with its last cell, or with the '_' run towards that
// cell's right child; its line of slashes ends with the last cell that has
// children, at the '\' above its right child or the '/' above its left.
std::uint64_t pictureSize(const node* t, std::size_t levels) {
  if (isEmpty(t)) {
    return 0;
  }
  std::vector<std::uint64_t> nodeLine;   // each level's node line, its length
  std::vector<std::uint64_t> slashLine;  // and its line of slashes', 0 for none
  Stack<InOrderCell> work(50);
  std::uint64_t column = 0;
  InOrderCell at{t, 0, 0};
  const auto childOf = [levels](const InOrderCell& c, const node* child, int side) {
    const bool cut = levels != 0 && c.depth + 1 == levels;
    return InOrderCell{cut ? nullptr : child, c.depth + 1, side};
  };
  for (;;) {
    for (;;) {
      work.push(at);
      if (at.t == nullptr || at.t->l == s_z) {
        break;
      }
      at = childOf(at, at.t->l, -1);
    }
    // The leftmost cell not yet met.
    for (;;) {
      const InOrderCell c = work.pop();
      if (nodeLine.size() <= c.depth) {
        nodeLine.resize(c.depth + 1, 0);
        slashLine.resize(c.depth + 1, 0);
      }
      const std::uint64_t width = c.t != nullptr ? tokenAt(c.t).size() : 1;
      nodeLine[c.depth] = column + width;
      if (c.side != 0) {
        // The line above: its '_' run and its slash, towards this cell.
        const std::size_t above = c.depth - 1;
        if (c.side > 0) {
          const std::uint64_t edge = rightEdge(column, width);
          nodeLine[above] = std::max(nodeLine[above], edge);
          slashLine[above] = std::max(slashLine[above], edge + 1);
        } else {
          slashLine[above] = std::max(slashLine[above], leftEdge(column, width) + 1);
        }
      }
      column += width + 1;
      if (c.t != nullptr && c.t->r != s_z) {
        at = childOf(c, c.t->r, 1);
        break;
      }
      if (work.empty() != 0) {
        std::uint64_t bytes = 0;
        for (std::size_t d = 0; d < nodeLine.size(); ++d) {
          bytes += nodeLine[d] + 1 + (slashLine[d] != 0 ? slashLine[d] + 1 : 0);
        }
        return bytes;
      }
    }
  }
}

// A level's nodes are cells [first, last) in level order, from left to
// right; each level is a line of nodes, with the underscores that reach
// towards their children, and then a line of the slashes that join them.
void drawTree(const node* t, std::ostream& out, std::size_t levels) {
  Output o(out);
  if (isEmpty(t)) {
    return;
  }
  std::vector<Cell> cells = cellsOf(t, levels);
  placeInOrder(cells);
  std::string line;
  for (std::size_t first = 0; first < cells.size();) {
    std::size_t last = first;
    while (last < cells.size() && cells[last].depth == cells[first].depth) {
      ++last;
    }
    line.clear();
    bool joined = false;
    for (std::size_t i = first; i < last; ++i) {
      const Cell& c = cells[i];
      if (c.l != Cell::kNone) {
        const Cell& l = cells[c.l];
        line.append(leftEdge(l.column, widthOf(l)) + 1 - line.size(), ' ');
        line.append(c.column - line.size(), '_');
        joined = true;
      }
      putAt(line, c.column, c.t != nullptr ? shownToken(c.t) : std::string(1, kCutOff));
      if (c.r != Cell::kNone) {
        const Cell& r = cells[c.r];
        line.append(rightEdge(r.column, widthOf(r)) - line.size(), '_');
        joined = true;
      }
    }
    o.put(line);
    o.put('\n');
    if (joined) {
      line.clear();
      for (std::size_t i = first; i < last; ++i) {
        const Cell& c = cells[i];
        if (c.l != Cell::kNone) {
          const Cell& l = cells[c.l];
          putAt(line, leftEdge(l.column, widthOf(l)), "/");
        }
        if (c.r != Cell::kNone) {
          const Cell& r = cells[c.r];
          putAt(line, rightEdge(r.column, widthOf(r)), "\\");
        }
      }
      o.put(line);
      o.put('\n');
    }
    first = last;
  }
  o.flush();
}

namespace {

// The pieces of an outline's lines: before a child that has a sibling
// after it, before the last child, and under each of them.
struct OutlinePieces {
  const char* child;
  const char* lastChild;
  const char* under;
  const char* underLast;
};

const OutlinePieces kAscii{"|-- ", "`-- ", "|   ", "    "};
const OutlinePieces kUtf8{"\u251c\u2500\u2500 ", "\u2514\u2500\u2500 ", "\u2502   ", "    "};

const OutlinePieces& outlinePieces() {
  const char* const codeset = nl_langinfo(CODESET);
  return std::strcmp(codeset, "UTF-8") == 0 ? kUtf8 : kAscii;
}

struct OutlineStep {
  const node* t;  // null for the line that stands for subtrees cut off
  std::size_t depth;
  bool last;  // the last child of its parent
};

}  // namespace

// A line at depth d holds d - 1 pieces under its ancestors, each "under"
// or "underLast" as that ancestor is or is not its parent's last child, and
// then its own piece: so each step carries how many of its ancestors below
// the root have a sibling after them.
std::uint64_t outlineSize(const node* t, std::size_t levels) {
  if (isEmpty(t)) {
    return 0;
  }
  const OutlinePieces& pieces = outlinePieces();
  const std::uint64_t under = std::strlen(pieces.under);
  const std::uint64_t underLast = std::strlen(pieces.underLast);
  const std::uint64_t child = std::strlen(pieces.child);
  const std::uint64_t lastChild = std::strlen(pieces.lastChild);
  struct Step {
    const node* t;
    std::uint64_t depth;
    std::uint64_t notLast;  // ancestors at depth 1 and below that are not last
    bool last;
  };
  Stack<Step> work(50);
  work.push({t, 0, 0, true});
  std::uint64_t bytes = 0;
  while (work.empty() == 0) {
    const Step step = work.pop();
    if (step.depth > 0) {
      const std::uint64_t above = step.depth - 1;
      bytes += step.notLast * under + (above - step.notLast) * underLast;
      bytes += step.last ? lastChild : child;
    }
    if (step.t == nullptr) {
      bytes += 4;  // "...\n"
      continue;
    }
    bytes += tokenAt(step.t).size() + 1;
    const std::uint64_t notLast = step.notLast + (step.depth > 0 && !step.last ? 1 : 0);
    const bool hasChildren = step.t->l != s_z || step.t->r != s_z;
    if (hasChildren && levels != 0 && step.depth + 1 == levels) {
      work.push({nullptr, step.depth + 1, notLast, true});
      continue;
    }
    if (step.t->r != s_z) {
      work.push({step.t->r, step.depth + 1, notLast, true});
    }
    if (step.t->l != s_z) {
      work.push({step.t->l, step.depth + 1, notLast, step.t->r == s_z});
    }
  }
  return bytes;
}

void writeOutline(const node* t, std::ostream& out) { writeOutline(t, out, 0); }

// Depth first, the left child first. lastAt[d] says whether the node on the
// current path at depth d is its parent's last child, which picks what is
// drawn under it.
void writeOutline(const node* t, std::ostream& out, std::size_t levels) {
  Output o(out);
  if (isEmpty(t)) {
    return;
  }
  const OutlinePieces& pieces = outlinePieces();
  std::vector<bool> lastAt;
  Stack<OutlineStep> work(50);
  work.push({t, 0, true});
  while (work.empty() == 0) {
    const OutlineStep step = work.pop();
    lastAt.resize(step.depth + 1);
    lastAt[step.depth] = step.last;
    for (std::size_t d = 1; d < step.depth; ++d) {
      o.put(lastAt[d] ? pieces.underLast : pieces.under);
    }
    if (step.depth > 0) {
      o.put(step.last ? pieces.lastChild : pieces.child);
    }
    if (step.t == nullptr) {
      o.put("...\n");  // the subtrees cut off
      continue;
    }
    o.put(shownToken(step.t));
    o.put('\n');
    const bool hasChildren = step.t->l != s_z || step.t->r != s_z;
    if (hasChildren && levels != 0 && step.depth + 1 == levels) {
      work.push({nullptr, step.depth + 1, true});
      continue;
    }
    if (step.t->r != s_z) {
      work.push({step.t->r, step.depth + 1, true});
    }
    if (step.t->l != s_z) {
      work.push({step.t->l, step.depth + 1, step.t->r == s_z});
    }
  }
  o.flush();
}

namespace {

// The drawing's measures, in its own units: a column of the picture, a
// level, the margin, and a node's shape.
constexpr std::uint64_t kColumn = 10;
constexpr std::uint64_t kLevel = 60;
constexpr std::uint64_t kMargin = 24;
constexpr std::uint64_t kRadius = 16;
constexpr std::uint64_t kGlyph = 10;  // a character of a token in a box

// Text as XML holds it: the markup's bytes as entities, and bytes that no
// viewer should show raw as the house's escapes.
std::string xmlText(std::string_view bytes) {
  std::string text;
  for (const char c : tree_traversal::shown(bytes, Charset::kUtf8)) {
    switch (c) {
      case '&':
        text += "&amp;";
        break;
      case '<':
        text += "&lt;";
        break;
      case '>':
        text += "&gt;";
        break;
      case '"':
        text += "&quot;";
        break;
      default:
        text += c;
    }
  }
  return text;
}

// Appends ` name="value"` to an element.
void attribute(std::string& element, const char* name, std::uint64_t value) {
  element += ' ';
  element += name;
  element += "=\"";
  element += std::to_string(value);
  element += '"';
}

// A cell's centre.
std::uint64_t centreX(const Cell& c) {
  return kMargin + c.column * kColumn + widthOf(c) * kColumn / 2;
}
std::uint64_t centreY(const Cell& c) { return kMargin + kRadius + c.depth * kLevel; }

// Half a node's shape's width: a circle's radius, or half the box of a
// longer token.
std::uint64_t halfWidth(const Cell& c) {
  const std::uint64_t w = widthOf(c);
  return w == 1 ? kRadius : (w * kGlyph + kRadius) / 2;
}

}  // namespace

void writeSvg(const node* t, std::ostream& out) { writeSvg(t, out, 0); }

void writeSvg(const node* t, std::ostream& out, std::size_t levels) {
  Output o(out);
  std::vector<Cell> cells;
  if (!isEmpty(t)) {
    cells = cellsOf(t, levels);
    placeInOrder(cells);
  }
  std::uint64_t columns = 0;
  std::size_t depth = 0;
  for (const Cell& c : cells) {
    columns = std::max<std::uint64_t>(columns, c.column + widthOf(c));
    depth = std::max(depth, c.depth + 1);
  }
  // Wide enough for the widest box, which may stand out past its columns.
  std::uint64_t width = 2 * kMargin + columns * kColumn;
  for (const Cell& c : cells) {
    width = std::max(width, centreX(c) + halfWidth(c) + kMargin);
  }
  const std::uint64_t height = 2 * kMargin + (depth == 0 ? 0 : 2 * kRadius + (depth - 1) * kLevel);
  std::string frame = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
  frame += std::to_string(width);
  frame += ' ';
  frame += std::to_string(height);
  frame += '"';
  attribute(frame, "width", width);
  attribute(frame, "height", height);
  frame += " class=\"tree\">\n";
  o.put(frame);
  o.put(
      "<style>.edge{stroke:#444;stroke-width:2}.node circle,.node rect{fill:#fff;"
      "stroke:#222;stroke-width:2}.node text,.cut{font:16px monospace;text-anchor:middle;"
      "dominant-baseline:central}</style>\n");
  // The edges first, so that the nodes stand over their ends.
  std::string element;
  for (const Cell& c : cells) {
    for (const std::size_t child : {c.l, c.r}) {
      if (child == Cell::kNone) {
        continue;
      }
      const Cell& d = cells[child];
      element = d.t == nullptr ? "<line class=\"edge cut-edge\"" : "<line class=\"edge\"";
      attribute(element, "x1", centreX(c));
      attribute(element, "y1", centreY(c));
      attribute(element, "x2", centreX(d));
      attribute(element, "y2", centreY(d));
      element += d.t == nullptr ? " stroke-dasharray=\"4 4\"/>\n" : "/>\n";
      o.put(element);
    }
  }
  for (const Cell& c : cells) {
    if (c.t == nullptr) {
      element = "<text class=\"cut\"";
      attribute(element, "x", centreX(c));
      attribute(element, "y", centreY(c));
      element += ">\xE2\x80\xA6</text>\n";
      o.put(element);
      continue;
    }
    if (widthOf(c) == 1) {
      element = "<g class=\"node\"><circle";
      attribute(element, "cx", centreX(c));
      attribute(element, "cy", centreY(c));
      attribute(element, "r", kRadius);
    } else {
      const std::uint64_t half = halfWidth(c);
      element = "<g class=\"node\"><rect";
      attribute(element, "x", centreX(c) - half);
      attribute(element, "y", centreY(c) - kRadius);
      attribute(element, "width", 2 * half);
      attribute(element, "height", 2 * kRadius);
      attribute(element, "rx", 6);
    }
    element += "/><text";
    attribute(element, "x", centreX(c));
    attribute(element, "y", centreY(c));
    element += '>';
    element += xmlText(tokenAt(c.t));
    element += "</text></g>\n";
    o.put(element);
  }
  o.put("</svg>\n");
  o.flush();
}

namespace {

// The symbol for delete, U+2421: dot's text layout refuses DEL itself.
constexpr unsigned kDeleteSymbol = 0x2421;

// A label as a DOT string: printable ASCII as it is, but for the quote and
// the backslash, which are escaped; every other byte as a character entity,
// and so the ampersand that starts one.
std::string dotLabel(std::string_view token) {
  std::string label;
  for (const char c : token) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      label += '\\';
      label += c;
    } else if (byte == 0x7f) {
      label += "&#" + std::to_string(kDeleteSymbol) + ";";
    } else if (byte < 0x20 || byte > 0x7e || c == '&') {
      label += "&#" + std::to_string(byte) + ";";
    } else {
      label += c;
    }
  }
  return label;
}

struct DotStep {
  const node* t;
  unsigned long long id;
  std::size_t depth;
};

}  // namespace

void writeDot(const node* t, std::ostream& out) { writeDot(t, out, 0); }

// Nodes are numbered as they are first met; a node's own line and its edges
// come when it is taken off the stack.
void writeDot(const node* t, std::ostream& out, std::size_t levels) {
  Output o(out);
  o.put(
      "digraph expression {\n  ordering=out;\n  node [shape=circle];\n  edge [arrowhead=none];\n");
  Stack<DotStep> work(50);
  unsigned long long next = 0;
  if (!isEmpty(t)) {
    work.push({t, next++, 0});
  }
  while (work.empty() == 0) {
    const DotStep step = work.pop();
    const std::string name = "  n" + std::to_string(step.id);
    o.put(name + " [label=\"" + dotLabel(tokenAt(step.t)) + "\"];\n");
    const bool hasChildren = step.t->l != s_z || step.t->r != s_z;
    if (hasChildren && levels != 0 && step.depth + 1 == levels) {
      // One plain node for the subtrees cut off, on a dashed edge.
      const std::string cut = "n" + std::to_string(next++);
      o.put("  " + cut + " [label=\"...\", shape=plaintext];\n");
      o.put(std::string(name).append(" -> ").append(cut).append(" [style=dashed];\n"));
      continue;
    }
    DotStep children[2]{};
    int count = 0;
    for (const node* child : {step.t->l, step.t->r}) {
      if (child != s_z) {
        o.put(name + " -> n" + std::to_string(next) + ";\n");
        children[count++] = {child, next++, step.depth + 1};
      }
    }
    // The left child comes off first.
    while (count > 0) {
      work.push(children[--count]);
    }
  }
  o.put("}\n");
  o.flush();
}

}  // namespace tree_traversal
