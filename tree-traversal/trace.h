#ifndef TREE_TRAVERSAL_TRACE_H
#define TREE_TRAVERSAL_TRACE_H

// Traces of the readers and the walks: a line for each of their steps, with
// the work stack (or queue) after it. A trace watches the library's own
// reader or walk, the very code that buildTree and the listings run, and
// those pay nothing for it when nobody traces them. Every line is at most
// `width` columns: a tree on a stack is shortened in the middle with "...",
// and a stack too deep for the line shows its top, after how many entries
// are left out; so a line costs no more than its width, and a trace takes
// time linear in the input. The traces write as the walks do, failing as
// they fail; bytes that a terminal would act on are shown as the shell
// writes them, $'\r', as messages show them (quoting.h).
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "tree-traversal/kinds.h"
#include "tree-traversal/tree.h"

namespace tree_traversal {

// Reads the expression as buildTree(in, from) does and returns its tree,
// writing to `out`, as it reads, a header line, then a line for each byte
// that makes a node and one for the end of the input. Each holds the byte's
// place (LINE:COLUMN) and the byte, what the reader did, and its stacks
// after it, each tree on them as writeInfix writes it:
//  - postfix: its one stack, bottom to top; for ab+c*: a, a  b, a+b,
//    a+b  c, (a+b)*c;
//  - infix: its operands, then after " | " its operators and open
//    parentheses, each bottom to top;
//  - prefix: the operators that wait for operands, bottom to top, each with
//    the left operand that it has: + or a+.
// Where the input is not one expression, the lines up to the faulty byte
// are written, and the reader's error is thrown. An input of nothing but
// spaces and newlines writes nothing. `preface`, where it is given, is
// written before the first line, if there is one: a caller's header.
node* buildTreeTraced(std::istream& in,
                      Notation from,
                      std::ostream& out,
                      std::size_t width,
                      const std::string& preface = "");

// The same in the given operators (readers.h): in the textbook's, the
// header names the column "token", each line holds its token, a unary
// minus is "~" while it waits and "-" over its operand, and where a reader
// of two readings turns from one to the other, the line of the token that
// turned it says "read again" and shows the stacks built again.
node* buildTreeTraced(std::istream& in,
                      Notation from,
                      Operators operators,
                      std::ostream& out,
                      std::size_t width,
                      const std::string& preface = "");

// The conversion of infix to postfix as textbooks tabulate it, read by the
// infix reader in the given operators (readers.h), which returns the tree:
// a header line, then a row for each symbol read, in quotes, and a row
// "end" where the operators left come off, each with what was done
// ("wrote 'a'", "pushed '+'", "popped '*' '+'", each operator popped onto
// the postfix, "dropped '('"), the operator stack after it (bottom to top,
// the unary minus as '~', an open parenthesis as '('), and the postfix
// written so far, its tokens run together as postfix writes them until one
// is longer than a byte, and from there separated by blanks. Lines are at
// most `width` columns, as buildTreeTraced's; a faulty input writes the
// rows up to the faulty symbol and throws as the reader does; an input of
// nothing but blanks writes nothing and throws MissingOperands
// (kNothingToBuild). `preface` goes before the first line, if there is
// one.
node* convertTraced(std::istream& in,
                    Operators operators,
                    std::ostream& out,
                    std::size_t width,
                    const std::string& preface = "");

// Walks the tree as the walk's listing does, but writes a header line and
// a line for each of the walk's steps in place of the listing: the step's
// name, what it pushed, popped and wrote, and the work stack (bottom to
// top) or queue (first to last) after it, each entry as its node's byte in
// quotes. The postorder walk's marker, which it pushes above a parent that
// waits for its subtrees, is the unquoted z. The level-order trace is the
// queue as textbooks teach it: each step takes one node, writes it and
// puts its children in, so that ab+c* takes five steps, writing '*', '+',
// 'c', 'a' and 'b'. Where a line is too narrow for the three columns side
// by side, each step's stack stands indented on the line under it; a stack
// that does not fit shows its top after "(N more)". The empty tree writes
// the header alone.
//
// `by` chooses how a postorder walk is done (kinds.h), each with steps of
// its own: with the marker (descend, leaf, marker); on two stacks (start;
// move: the node on top of the first stack onto the second, its children
// onto the first; write: a node off the second), whose stack column holds
// the first stack, " | ", then the second; or with the node last visited
// (descend: down the left spine; right: down from the right child of the
// node on top, not yet visited; visit: the node on top off and written).
void traceWalk(const node* t,
               Walk walk,
               std::ostream& out,
               std::size_t width,
               PostorderBy by = PostorderBy::kMarker);

// The same walk's steps as data, for a front end that shows them on a
// drawing: a step for each line of traceWalk's after its header, its nodes
// named by their number in level order (from 0, as writeSvg draws them).
// `current` is the node that the step writes, or where it writes none, the
// one it takes or pops, or else the first that it pushes; `wrote` the nodes
// it wrote, in turn; `stack` its work stack (bottom to top) or queue (first
// to last) after it, whole, with kMarker for the postorder walk's marker;
// `second` the second stack of the walk on two stacks (bottom to top),
// empty for every other. Linear in the tree and in its steps' stacks.
// Throws std::bad_alloc.
struct WalkStep {
  static constexpr std::size_t kMarker = static_cast<std::size_t>(-1);
  std::string name;
  std::size_t current;
  std::vector<std::size_t> wrote;
  std::vector<std::size_t> stack;
  std::vector<std::size_t> second;
};
std::vector<WalkStep> walkSteps(const node* t, Walk walk, PostorderBy by = PostorderBy::kMarker);

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_TRACE_H
