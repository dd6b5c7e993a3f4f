#ifndef TREE_TRAVERSAL_INFIX_FORM_H
#define TREE_TRAVERSAL_INFIX_FORM_H

// The infix form of a tree, written into any sink that takes a byte at a
// time: the view writes it to a stream, the errors and the traces keep a
// shortened copy. Internal to the libraries: never installed.
#include "lib/operators.h"
#include "lib/prefetch.h"
#include "lib/tokens.h"
#include "tree-traversal/tree.h"
#include "util/Stack.h"

namespace tree_traversal {

inline bool isLeaf(const node* t) { return t->l == s_z && t->r == s_z; }

// A node with a right child alone: the unary minus.
inline bool isNegation(const node* t) { return t->l == s_z && t->r != s_z; }

// The operator of a node that has children, from the table; a byte that is
// none binds as an operand, so that its operands are never parenthesised.
inline const Operator* operatorAt(const node* t) {
  return isNegation(t) ? &kNegation : binaryOf(t->info);
}

// How tightly a node binds its operands: a leaf tightest of all.
inline int precedence(const node* t) {
  if (isLeaf(t)) {
    return kOperandPrecedence;
  }
  const Operator* const op = operatorAt(t);
  return op != nullptr ? op->precedence : kOperandPrecedence;
}

// Whether an operator's operand is written in parentheses, by the
// operators' table.
inline bool leftInParentheses(const node* t) {
  const Operator* const op = operatorAt(t);
  return op != nullptr && needsParentheses(*op, precedence(t->l), true, false);
}
inline bool rightInParentheses(const node* t) {
  const Operator* const op = operatorAt(t);
  return op != nullptr && needsParentheses(*op, precedence(t->r), false, isNegation(t->r));
}

// An in-order walk, with the fewest parentheses that give back exactly
// this tree. The work stack holds each operator whose left operand is
// being written, and the marker s_z for the ')' that closes a right
// operand in parentheses; a left operand's ')' is written by its operator
// as it comes off. Writes nothing for the empty tree. It asks for the nodes
// ahead as the in-order walk does.
template <class Sink>
void writeInfixTo(const node* t, Sink& out) {
  if (t == nullptr || t == s_z) {
    return;
  }
  Stack<const node*> work(50);
  // Writes x's subtree down its left spine, leaving each operator on the
  // stack; a node without a left operand goes straight on to its right.
  const auto descend = [&out, &work](const node* x) {
    for (;;) {
      if (x->l != s_z) {
        work.push(x);
        if (leftInParentheses(x)) {
          out.put('(');
        }
        x = x->l;
        continue;
      }
      out.put(tokenAt(x));
      if (x->r == s_z) {
        prefetch(aheadOf(x));  // a leaf
        return;
      }
      if (rightInParentheses(x)) {
        out.put('(');
        work.push(s_z);
      }
      x = x->r;
    }
  };
  descend(t);
  while (work.empty() == 0) {
    const node* const x = work.pop();
    if (x == s_z) {
      out.put(')');
      continue;
    }
    if (x->r != s_z) {
      prefetch(x->r->l);  // where the walk descends next
    }
    if (leftInParentheses(x)) {
      out.put(')');
    }
    out.put(tokenAt(x));
    if (x->r != s_z) {
      if (rightInParentheses(x)) {
        out.put('(');
        work.push(s_z);
      }
      descend(x->r);
    }
  }
}

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_INFIX_FORM_H
