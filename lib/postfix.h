#ifndef TREE_TRAVERSAL_LIB_POSTFIX_H
#define TREE_TRAVERSAL_LIB_POSTFIX_H

// The postfix builder, over any watcher (watch.h): buildTree reads with
// nobody watching, the build trace watches each step. Internal: never
// installed.
#include <cstdint>
#include <istream>
#include <string>

#include "lib/nodes.h"
#include "lib/operators.h"
#include "lib/reader_input.h"
#include "tree-traversal/errors.h"
#include "tree-traversal/tree.h"
#include "util/Stack.h"

namespace tree_traversal {

// The watcher is taken by value: an empty one then costs the loop no
// register; so is the nodes' maker (nodes.h), for the same reason.
template <class Watch, class Nodes = HeapNodes>
node* buildPostfix(std::istream& in, Watch watch, Nodes nodes = Nodes{}) {
  ReaderInput input(in);
  // The subtrees built so far, the newest on top, and how many. They are
  // this call's until one of them is returned, so every way out but the
  // return releases them.
  Stack<node*> pending(50);
  std::uint64_t trees = 0;
  makeSentinel();

  try {
    for (int ch = input.next(); ch != std::char_traits<char>::eof(); ch = input.next()) {
      const char c = std::char_traits<char>::to_char_type(ch);
      if (c == ' ' || c == '\n') {
        continue;
      }
      input.markNode();
      watch.byte(input, c);
      node* const x = nodes.make(c, s_z, s_z);
      try {
        if (isOperator(c)) {
          // Operands come off in reverse: the second one is on top.
          if (trees < 2) {
            const Place at = input.last();
            throw MissingOperands(ExpressionError::Kind::kTooFewOperands, at.offset, at, c, trees);
          }
          x->r = pending.pop();
          x->l = pending.pop();
          --trees;
        } else {
          ++trees;
        }
        pending.push(x);
      } catch (...) {
        nodes.drop(x);  // with the operands it may hold already
        throw;
      }
      if (isOperator(c)) {
        watch.madeOperator(c);
      } else {
        watch.pushedOperand(c);
      }
    }
    watch.end();
    if (trees == 0) {
      throw MissingOperands(
          ExpressionError::Kind::kNothingToBuild, input.read(), Place{input.read(), 1, 1}, '\0', 0);
    }
    if (trees > 1) {
      throw OperandsLeftOver(ExpressionError::Kind::kOperandsLeftOver,
                             input.read(),
                             input.end(),
                             '\0',
                             trees,
                             remainingOf(pending, trees, nodes));
    }
    node* const root = pending.pop();
    watch.poppedResult();
    return root;
  } catch (...) {
    while (pending.empty() == 0) {
      nodes.drop(pending.pop());
    }
    throw;
  }
}

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_POSTFIX_H
