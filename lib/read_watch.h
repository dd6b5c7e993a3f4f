#ifndef TREE_TRAVERSAL_READ_WATCH_H
#define TREE_TRAVERSAL_READ_WATCH_H

// What a reader tells whoever watches it build: each byte that makes a
// node, and each change to its work stacks. The readers are templates over
// the watcher; the ones that build for a caller are given Quiet, whose
// calls cost nothing, and the traces a Forwarding to a ReadWatch. Internal
// to the libraries: never installed.
#include <iosfwd>

#include "tree-traversal/errors.h"
#include "tree-traversal/kinds.h"
#include "tree-traversal/tree.h"

namespace tree_traversal {

class ReadWatch {
 public:
  ReadWatch() = default;
  virtual ~ReadWatch() = default;
  ReadWatch(const ReadWatch&) = delete;
  ReadWatch& operator=(const ReadWatch&) = delete;

  // A byte that makes a node, before the reader acts on it.
  virtual void byte(Place at, char c) = 0;
  // The end of the input, before the reader's last steps.
  virtual void end() = 0;

  // Postfix and infix: a leaf went on the operand stack; the two operands on
  // top came off, the right one first, and the operator over them went on.
  virtual void pushedOperand(char c) = 0;
  virtual void madeOperator(char op) = 0;
  // Infix: an operator, or '(', went on the operator stack; a ')' took its
  // '(' off.
  virtual void heldOperator(char op) = 0;
  virtual void closedParenthesis() = 0;
  // Prefix: an operator went on the stack to wait for its operands; the
  // node just completed became the left operand of the operator on top, or
  // its right one, which completes that operator and takes it off.
  virtual void waits(char op) = 0;
  virtual void leaf(char c) = 0;
  virtual void filledLeft() = 0;
  virtual void filledRight() = 0;
  // The tree came off the stack whole.
  virtual void poppedResult() = 0;
};

// The watcher of a read that nobody watches. A byte's place is asked of
// the reader's input only where a watcher wants it: the compiler keeps the
// making of a place that nobody reads.
struct Quiet {
  template <class Input>
  void byte(const Input& /*input*/, char /*c*/) {}
  void end() {}
  void pushedOperand(char /*c*/) {}
  void madeOperator(char /*op*/) {}
  void heldOperator(char /*op*/) {}
  void closedParenthesis() {}
  void waits(char /*op*/) {}
  void leaf(char /*c*/) {}
  void filledLeft() {}
  void filledRight() {}
  void poppedResult() {}
};

// The watcher of a traced read: each call goes on to the ReadWatch.
struct Forwarding {
  ReadWatch& to;
  template <class Input>
  void byte(const Input& input, char c) {
    to.byte(input.last(), c);
  }
  void end() { to.end(); }
  void pushedOperand(char c) { to.pushedOperand(c); }
  void madeOperator(char op) { to.madeOperator(op); }
  void heldOperator(char op) { to.heldOperator(op); }
  void closedParenthesis() { to.closedParenthesis(); }
  void waits(char op) { to.waits(op); }
  void leaf(char c) { to.leaf(c); }
  void filledLeft() { to.filledLeft(); }
  void filledRight() { to.filledRight(); }
  void poppedResult() { to.poppedResult(); }
};

// Reads as buildTree(in, from) does, telling `watch` of every step.
node* buildTreeWatched(std::istream& in, Notation from, ReadWatch& watch);
// The postfix builder alone (tree.cpp), for buildTreeWatched.
node* buildPostfixWatched(std::istream& in, ReadWatch& watch);

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_READ_WATCH_H
