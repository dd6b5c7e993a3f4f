#ifndef TREE_TRAVERSAL_VIEWS_H
#define TREE_TRAVERSAL_VIEWS_H

// The views of a tree besides the walks: the expression in each notation, a
// picture, an outline and a Graphviz graph.
#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "tree-traversal/tree.h"

namespace tree_traversal {

// Other ways to show a tree that buildTree returned, each written to `out`
// and ended by a newline and a flush. Null and s_z are the empty tree. Like
// the walks, every view runs on a work stack or queue of its own, never
// recursing, so it works at any depth; fails at the first byte that `out`
// refuses, or at once if `out` is bad or has failed already, with the
// walks' StreamError
// and `out` left bad; and leaves errno as it found it when it succeeds.
// Several threads may show one tree at once.

// The expression in postfix, and in prefix, on one line, without spaces:
// the postorder and the preorder listings without their frames. For ab+c*,
// "ab+c*" and "*+abc". buildTree and buildTreeFromPrefix (readers.h) read
// them back as the same tree. The empty tree writes the newline alone.
void writePostfix(const node* t, std::ostream& out);
void writePrefix(const node* t, std::ostream& out);

// The expression in infix on one line, without spaces, with the fewest
// parentheses that give back exactly this tree, by each operator's
// precedence and grouping: an operand is parenthesised where it binds less
// tightly than its operator, and where it binds as tightly on the side
// against which the operator groups (the right for + - * / %, the left for
// ^). ab+c* is (a+b)*c, abc+* is a*(b+c), ab+c+ is a+b+c, abc++ is
// a+(b+c), ab^c^ is (a^b)^c, and a unary minus over a power needs none:
// a2^~ is -a^2. Every byte is written as it is. Linear in the tree. The empty
// tree writes the newline alone. Where no operand is a parenthesis,
// buildTreeFromInfix (readers.h) reads it back as the same tree.
void writeInfix(const node* t, std::ostream& out);

// The tree as a picture, as a person draws it: the root on the first line,
// each node's children on the lines below, joined to it by '/' towards the
// left child and '\' towards the right one, with '_' to bridge a wider gap.
// Every node has a column of its own, two apart, in in-order: so reading
// the nodes by column gives the in-order listing. For ab+c*:
/*
       __*
      /   \
     +     c
    / \
   a   b
*/
// No line ends in a blank. A byte that a terminal does not show as one
// printable character (below 0x20 or above 0x7E) is drawn as '?', so that
// the picture keeps its shape. Takes time and memory linear in what it
// writes. The empty tree writes nothing at all.
void drawTree(const node* t, std::ostream& out);

// The picture of the first `levels` levels alone (all of them where it is
// 0): each subtree below them is drawn as a '~' in a column of its own, so
// that the nodes shown, read by column, are still in in-order.
void drawTree(const node* t, std::ostream& out, std::size_t levels);

// How many columns wide the picture of the first `levels` levels (0: all)
// is: 0 for the empty tree. Linear in the tree.
std::uint64_t pictureWidth(const node* t, std::size_t levels);

// How many bytes drawTree(t, out, levels) writes, newlines included: 0 for
// the empty tree. Linear in the tree, whatever the picture's size, so a
// caller can decline a picture too big to be looked at before drawing it.
std::uint64_t pictureSize(const node* t, std::size_t levels);

// One node a line, each child indented under its parent, the left child
// first, as the tree command shows folders. For ab+c*:
//
//   *
//   |-- +
//   |   |-- a
//   |   `-- b
//   `-- c
//
// Where the character set of the C library's current locale is UTF-8, the
// lines are drawn with the box-drawing characters U+251C, U+2514, U+2500
// and U+2502 in place of '|', '`' and '-'. Bytes are drawn as drawTree draws
// them. Takes time linear in what it writes. The empty tree writes nothing
// at all.
void writeOutline(const node* t, std::ostream& out);

// The outline of the first `levels` levels alone (all where it is 0): a
// node whose subtrees are cut off has one child line, "...".
void writeOutline(const node* t, std::ostream& out, std::size_t levels);

// How many bytes writeOutline(t, out, levels) writes in the current locale:
// 0 for the empty tree. Linear in the tree, though the outline of a chain
// grows with the square of its depth.
std::uint64_t outlineSize(const node* t, std::size_t levels);

// The tree as a Graphviz graph for dot(1): one graph node a tree node,
// labelled with its character, and an edge to each child, left before
// right (ordering=out keeps them so), without arrowheads, as textbooks
// draw trees. In labels the quote and the
// backslash are escaped, and every byte outside printable ASCII, and the
// ampersand, is a character entity such as "&#9;": DEL, which dot cannot
// lay out, as the symbol for delete, "&#9249;" (U+2421). Every label draws
// without a warning from dot. Linear in the tree. The empty tree is a graph
// without nodes.
void writeDot(const node* t, std::ostream& out);

// The graph of the first `levels` levels alone (all where it is 0): a node
// whose subtrees are cut off has a dashed edge to one plain node "...".
void writeDot(const node* t, std::ostream& out, std::size_t levels);

// The tree as an SVG drawing, laid out as drawTree lays out the picture:
// each node in a column of its own in in-order, a row a level, so that no
// edge crosses another. Each node is a <g class="node"> holding its shape
// (a circle, or for a token of several bytes a box as wide as it) and its
// token as text, and nothing else; the groups come in level order, left to
// right, so that a caller can find the k-th node, and are not nested.
// Edges are <line class="edge">, drawn first. The root element has a
// viewBox, and the width and height of it. Bytes that no viewer should
// show raw are written as quoting.h escapes them ($'\001'), and the
// markup's own as entities. Linear in the tree, but as wide as the picture:
// a caller declines it where it would decline the picture (pictureSize).
// The empty tree is an empty drawing.
void writeSvg(const node* t, std::ostream& out);

// The drawing of the first `levels` levels alone (all where it is 0): each
// subtree below them is an ellipsis on a dashed edge, <text class="cut">,
// which is no node.
void writeSvg(const node* t, std::ostream& out, std::size_t levels);

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_VIEWS_H
