#ifndef TREE_TRAVERSAL_LIB_PREFIX_READER_H
#define TREE_TRAVERSAL_LIB_PREFIX_READER_H

// The prefix reader, over any watcher (watch.h). Internal: never installed.
#include <cstdint>
#include <istream>
#include <string>

#include "lib/operators.h"
#include "lib/reader_input.h"
#include "tree-traversal/errors.h"
#include "tree-traversal/tree.h"
#include "util/Stack.h"

namespace tree_traversal {

// Each operator waits for its two operands, the left one first, on a work
// stack, with the innermost that waits held apart; a node that is complete
// fills the next place of that operator, which is complete in turn once it
// has both. The root is the first node read, and every node hangs from it
// once it is complete.
template <class Watch>
class PrefixReader {
 public:
  PrefixReader(std::istream& in, Watch watch) : input_(in), watch_(watch) {}

  PrefixReader(const PrefixReader&) = delete;
  PrefixReader& operator=(const PrefixReader&) = delete;

  // What waits has not been hung yet, but for the root.
  ~PrefixReader() {
    if (top_ != nullptr) {
      releaseTree(top_);
    }
    while (waiting_.empty() == 0) {
      releaseTree(waiting_.pop());
    }
    releaseTree(done_);
  }

  node* read() {
    for (int ch = input_.next(); ch != std::char_traits<char>::eof(); ch = input_.next()) {
      const char c = std::char_traits<char>::to_char_type(ch);
      if (c == ' ' || c == '\n') {
        continue;
      }
      watch_.byte(input_, c);
      if (done_ != nullptr) {
        const Place at = input_.last();
        throw OperandsLeftOver(ExpressionError::Kind::kTrailingInput, at.offset, at, c, 0);
      }
      node* const x = new node{c, s_z, s_z};
      if (isOperator(c)) {
        wait(x, input_.last());
        watch_.waits(c);
      } else {
        watch_.leaf(c);
        complete(x);
      }
    }
    watch_.end();
    if (top_ != nullptr) {
      const Place at = places_.pop();
      throw MissingOperands(ExpressionError::Kind::kTooFewOperands,
                            at.offset,
                            at,
                            top_->info,
                            top_->l == s_z ? 0 : 1);
    }
    if (done_ == nullptr) {
      throw MissingOperands(ExpressionError::Kind::kNothingToBuild,
                            input_.read(),
                            Place{input_.read(), 1, 1},
                            '\0',
                            0);
    }
    node* const root = done_;
    done_ = nullptr;
    watch_.poppedResult();
    return root;
  }

 private:
  // x, an operator, waits for its operands.
  void wait(node* x, Place at) {
    try {
      places_.push(at);
    } catch (...) {
      delete x;
      throw;
    }
    if (top_ != nullptr) {
      try {
        waiting_.push(top_);
      } catch (...) {
        places_.pop();
        delete x;
        throw;
      }
    }
    top_ = x;
  }

  // x is complete: it fills the innermost waiting operator's next place,
  // and each operator that that completes fills the next one's.
  void complete(node* x) {
    while (top_ != nullptr) {
      if (top_->l == s_z) {
        top_->l = x;
        watch_.filledLeft();
        return;
      }
      top_->r = x;
      x = top_;
      places_.pop();
      top_ = waiting_.empty() != 0 ? nullptr : waiting_.pop();
      watch_.filledRight();
    }
    done_ = x;
  }

  ReaderInput input_;
  Watch watch_;
  Stack<node*> waiting_{50};
  PlaceStack places_;  // of the waiting operators, the innermost on top
  node* top_ = nullptr;
  node* done_ = nullptr;  // the complete expression
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_PREFIX_READER_H
