// The infix and prefix readers.
#include "tree-traversal/readers.h"

#include <cstdint>
#include <istream>
#include <string>

#include "lib/operators.h"
#include "lib/read_watch.h"
#include "lib/reader_input.h"
#include "util/Stack.h"

namespace tree_traversal {

namespace {

using traits = std::char_traits<char>;
using Kind = ExpressionError::Kind;

// Releases what a reader holds when it gives up: each tree on the stack.
void releaseAll(Stack<node*>& trees) noexcept {
  while (trees.empty() == 0) {
    releaseTree(trees.pop());
  }
}

// Shunting-yard on work stacks: the operands built so far, and the
// operators that wait for their right operands, with the marker s_z for
// each '(' still open. The operand and the operator on top are each held
// apart, so that the one can be taken and the other looked at without a
// pop and a push; where the operator on top binds at least as tightly as
// one that comes, it takes its operands first, which groups both operators
// from the left. The places of the open parentheses are kept for the error
// that an unclosed one is.
template <class Watch>
class InfixReader {
 public:
  InfixReader(std::istream& in, Watch watch) : input_(in), watch_(watch) {}

  InfixReader(const InfixReader&) = delete;
  InfixReader& operator=(const InfixReader&) = delete;

  ~InfixReader() {
    releaseTree(operand_);
    releaseAll(operands_);
    releaseOperator(top_);
    while (operators_.empty() == 0) {
      releaseOperator(operators_.pop());
    }
  }

  node* read() {
    for (int ch = input_.next(); ch != traits::eof(); ch = input_.next()) {
      const char c = traits::to_char_type(ch);
      if (c == ' ' || c == '\n') {
        continue;
      }
      input_.markNode();
      watch_.byte(input_, c);
      if (c == '(') {
        open();
      } else if (c == ')') {
        close();
      } else if (isOperator(c)) {
        operate(c);
      } else {
        operand(c);
      }
    }
    watch_.end();
    if (!afterOperand_) {
      if (input_.end().offset == 0) {
        throw MissingOperands(
            Kind::kNothingToBuild, input_.read(), Place{input_.read(), 1, 1}, '\0', 0);
      }
      throw MissingOperands(Kind::kOperandMissing, input_.read(), input_.end(), '\0', 0);
    }
    while (top_ != nullptr) {
      if (top_ == s_z) {
        const Place unclosed = open_.pop();
        throw UnmatchedParenthesis(Kind::kUnclosedParenthesis, unclosed.offset, unclosed);
      }
      reduce();
    }
    node* const root = operand_;
    operand_ = nullptr;
    watch_.poppedResult();
    return root;
  }

 private:
  static void releaseOperator(node* t) noexcept {
    if (t != nullptr && t != s_z) {
      delete t;  // an operator still without its operands
    }
  }

  // The place of the byte read last: only where it is needed, since the
  // place as a whole is read best well after it was counted.
  Place at() const { return input_.last(); }

  void operand(char c) {
    if (afterOperand_) {
      throw OperandsLeftOver(Kind::kOperatorMissing, at().offset, at(), c, 0);
    }
    node* const x = new node{c, s_z, s_z};
    if (operand_ != nullptr) {
      try {
        operands_.push(operand_);
      } catch (...) {
        delete x;
        throw;
      }
    }
    operand_ = x;
    afterOperand_ = true;
    watch_.pushedOperand(c);
  }

  void open() {
    if (afterOperand_) {
      throw OperandsLeftOver(Kind::kOperatorMissing, at().offset, at(), '(', 0);
    }
    open_.push(at());
    try {
      hold(s_z);
    } catch (...) {
      open_.pop();
      throw;
    }
    watch_.heldOperator('(');
  }

  void close() {
    if (!afterOperand_) {
      throw MissingOperands(Kind::kOperandMissing, at().offset, at(), ')', 0);
    }
    while (top_ != nullptr && top_ != s_z) {
      reduce();
    }
    if (top_ == nullptr) {
      throw UnmatchedParenthesis(Kind::kUnopenedParenthesis, at().offset, at());
    }
    take();  // the marker
    open_.pop();
    watch_.closedParenthesis();
  }

  void operate(char c) {
    if (!afterOperand_) {
      throw MissingOperands(Kind::kOperandMissing, at().offset, at(), c, 0);
    }
    while (top_ != nullptr && top_ != s_z && appliesFirst(top_->info, c)) {
      reduce();
    }
    node* const x = new node{c, s_z, s_z};
    try {
      hold(x);
    } catch (...) {
      delete x;
      throw;
    }
    afterOperand_ = false;
    watch_.heldOperator(c);
  }

  // Puts t on top of the operators.
  void hold(node* t) {
    if (top_ != nullptr) {
      operators_.push(top_);
    }
    top_ = t;
  }

  // Takes the operator on top off.
  node* take() {
    node* const t = top_;
    top_ = operators_.empty() != 0 ? nullptr : operators_.pop();
    return t;
  }

  // The operator on top takes the two operands on top: the second is the
  // one held apart, and the operator takes its place.
  void reduce() {
    node* const x = take();
    x->r = operand_;
    x->l = operands_.pop();
    operand_ = x;
    watch_.madeOperator(x->info);
  }

  ReaderInput input_;
  Watch watch_;
  Stack<node*> operands_{50};  // below the one on top
  Stack<node*> operators_{50};
  PlaceStack open_;
  node* operand_ = nullptr;  // the operand on top, or null
  node* top_ = nullptr;      // the operator on top, or null
  bool afterOperand_ = false;
};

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
    for (int ch = input_.next(); ch != traits::eof(); ch = input_.next()) {
      const char c = traits::to_char_type(ch);
      if (c == ' ' || c == '\n') {
        continue;
      }
      watch_.byte(input_, c);
      if (done_ != nullptr) {
        const Place at = input_.last();
        throw OperandsLeftOver(Kind::kTrailingInput, at.offset, at, c, 0);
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
      throw MissingOperands(
          Kind::kTooFewOperands, at.offset, at, top_->info, top_->l == s_z ? 0 : 1);
    }
    if (done_ == nullptr) {
      throw MissingOperands(
          Kind::kNothingToBuild, input_.read(), Place{input_.read(), 1, 1}, '\0', 0);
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

}  // namespace

node* buildTreeFromInfix(std::istream& in) {
  tree_traversal::makeSentinel();
  InfixReader<tree_traversal::Quiet> reader(in, tree_traversal::Quiet{});
  return reader.read();
}

node* buildTreeFromPrefix(std::istream& in) {
  tree_traversal::makeSentinel();
  PrefixReader<tree_traversal::Quiet> reader(in, tree_traversal::Quiet{});
  return reader.read();
}

node* buildTreeWatched(std::istream& in, Notation from, ReadWatch& watch) {
  makeSentinel();
  const Forwarding forwarding{watch};
  switch (from) {
    case Notation::kInfix: {
      InfixReader<Forwarding> reader(in, forwarding);
      return reader.read();
    }
    case Notation::kPrefix: {
      PrefixReader<Forwarding> reader(in, forwarding);
      return reader.read();
    }
    case Notation::kPostfix:
      break;
  }
  return buildPostfixWatched(in, watch);
}

}  // namespace tree_traversal

node* buildTree(std::istream& in, tree_traversal::Notation from) {
  switch (from) {
    case tree_traversal::Notation::kInfix:
      return tree_traversal::buildTreeFromInfix(in);
    case tree_traversal::Notation::kPrefix:
      return tree_traversal::buildTreeFromPrefix(in);
    case tree_traversal::Notation::kPostfix:
      break;
  }
  return buildTree(in);
}
