#ifndef TREE_TRAVERSAL_LIB_WATCH_H
#define TREE_TRAVERSAL_LIB_WATCH_H

// How the readers and the walks tell whoever watches them what they do, in
// one idiom: each is a template over its watcher, which it takes by value,
// so that one that watches nothing, Unwatched, costs its loop no register,
// and a trace watches the very same steps through Watching, a reference to
// it. Internal to the libraries: never installed.
//
// What a reader tells: each token that makes a node, before it acts on
// it, and each change to its work stacks:
//   token(place, text)   a token that makes a node, and where it starts;
//                        buildTree's byte(input, c) is one of a byte
//   end()                the end of the input, before the last steps
//   pushedOperand(text)  postfix and infix: a leaf went on the operands
//   madeOperator(op)     the two operands on top came off, the right one
//                        first, and the operator over them went on
//   madeNegation()       the operand on top came off, and the unary minus
//                        over it went on
//   heldOperator(op)     infix: an operator, '~' for the unary minus, or
//                        '(' was held
//   closedParenthesis()  infix: a ')' took its '(' off
//   waits(op)            prefix: an operator went on to wait for operands
//   leaf(text)           prefix: a leaf was made
//   filledLeft()         prefix: the node just completed became the left
//   filledRight()        or the right operand of the operator on top
//   rereadAsBytes()      before and after the trees are built again from
//   rereadAsWords()      their own tokens, every byte an operand, or each
//                        word one (postfix_words.h): what it tells between
//                        the two is the rebuilding
//   poppedResult()       the tree came off the stack whole
// What a walk tells: each item that goes on its work stack or queue and
// each that comes off, each node that it visits, and the end of each of its
// steps, by name:
//   pushed(t), popped(t), visited(t), step(name)
// and the postorder walk on two stacks, of its second:
//   pushedSecond(t), poppedSecond(t)
#include <string_view>

#include "tree-traversal/errors.h"

struct node;  // tree.h

namespace tree_traversal {

// The watcher of a reader or a walk that nobody watches. A byte's place is
// asked of the reader's input only where a watcher wants it: the compiler
// keeps the making of a place that nobody reads.
struct Unwatched {
  template <class Input>
  void byte(const Input& /*input*/, char /*c*/) {}
  void token(Place /*at*/, std::string_view /*text*/) {}
  void end() {}
  void pushedOperand(char /*c*/) {}
  void pushedOperand(std::string_view /*text*/) {}
  void madeOperator(char /*op*/) {}
  void madeNegation() {}
  void heldOperator(char /*op*/) {}
  void closedParenthesis() {}
  void waits(char /*op*/) {}
  void leaf(std::string_view /*text*/) {}
  void filledLeft() {}
  void filledRight() {}
  void rereadAsBytes() {}
  void rereadAsWords() {}
  void poppedResult() {}

  void pushed(const node* /*t*/) {}
  void popped(const node* /*t*/) {}
  void visited(const node* /*t*/) {}
  void step(const char* /*name*/) {}
  void pushedSecond(const node* /*t*/) {}
  void poppedSecond(const node* /*t*/) {}
};

// The watcher of a traced reader or walk: each call goes on to the trace,
// which has the members of the one that it watches.
template <class Trace>
struct Watching {
  Trace& trace;

  template <class Input>
  void byte(const Input& input, char c) {
    trace.token(input.last(), std::string_view(&c, 1));
  }
  void token(Place at, std::string_view text) { trace.token(at, text); }
  void end() { trace.end(); }
  void pushedOperand(char c) { trace.pushedOperand(std::string_view(&c, 1)); }
  void pushedOperand(std::string_view text) { trace.pushedOperand(text); }
  void madeOperator(char op) { trace.madeOperator(op); }
  void madeNegation() { trace.madeNegation(); }
  void heldOperator(char op) { trace.heldOperator(op); }
  void closedParenthesis() { trace.closedParenthesis(); }
  void waits(char op) { trace.waits(op); }
  void leaf(std::string_view text) { trace.leaf(text); }
  void filledLeft() { trace.filledLeft(); }
  void filledRight() { trace.filledRight(); }
  void rereadAsBytes() { trace.rereadAsBytes(); }
  void rereadAsWords() { trace.rereadAsWords(); }
  void poppedResult() { trace.poppedResult(); }

  void pushed(const node* t) { trace.pushed(t); }
  void popped(const node* t) { trace.popped(t); }
  void visited(const node* t) { trace.visited(t); }
  void step(const char* name) { trace.step(name); }
  void pushedSecond(const node* t) { trace.pushedSecond(t); }
  void poppedSecond(const node* t) { trace.poppedSecond(t); }
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_WATCH_H
