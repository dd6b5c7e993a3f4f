#ifndef TREE_TRAVERSAL_LIB_INFIX_READER_H
#define TREE_TRAVERSAL_LIB_INFIX_READER_H

// The infix reader, over any watcher (watch.h). Internal: never installed.
#include <cstdint>
#include <istream>
#include <string>
#include <type_traits>

#include "lib/nodes.h"
#include "lib/operators.h"
#include "lib/prefetch.h"
#include "lib/reader_input.h"
#include "lib/scanner.h"
#include "lib/tokens.h"
#include "lib/watch.h"
#include "tree-traversal/errors.h"
#include "tree-traversal/tree.h"
#include "util/Stack.h"

namespace tree_traversal {

// Lets go of what a reader holds when it gives up, as `nodes` lets go
// (nodes.h): each tree on the stack.
template <class Trees, class Nodes = HeapNodes>
void releaseAll(Trees& trees, const Nodes& nodes = Nodes{}) noexcept {
  while (trees.empty() == 0) {
    nodes.drop(trees.pop());
  }
}

// The error at a token: its first byte's place, and the whole token.
template <class Error>
[[noreturn]] void throwAt(const Token& token, ExpressionError::Kind kind, std::uint64_t count) {
  Error e(kind, token.place.offset, token.place, token.text.empty() ? '\0' : token.text[0], count);
  if (token.text.size() > 1) {
    e.setToken(std::string(token.text));
  }
  throw e;
}

// Shunting-yard on a work stack of the operators that wait for their right
// operands. Where the operator on top binds more tightly than one that
// comes, or as tightly and the one that comes groups from the left, it
// takes its right operand first; then the operand built last is the left
// operand of the one that comes, which takes it at once. So the operand
// built last is the only one that no operator holds, and it is held apart,
// null wherever an operand is due. A '-' where an operand is due is the
// unary minus, which waits for its one operand, its info '~' until it has
// it, so that it is told from the binary one.
//
// The stack is kept in the operators themselves: each one's right child,
// empty until it takes its operand, points to the one below it (null at the
// bottom). Each '(' still open is the operator that was on top as it
// opened, its floor: the operators above the innermost floor are those
// that a ')' or another operator may take. The places of the open ones
// are kept apart, for the error that an unclosed one is, and beside each
// the floor of the one outside it.
template <class Watch, class Nodes = HeapNodes>
class InfixReader {
 public:
  InfixReader(std::istream& in, Operators set, Watch watch, Nodes nodes = Nodes{})
      : scan_(in, set, '\0', true), set_(set), watch_(watch), nodes_(nodes) {}

  InfixReader(const InfixReader&) = delete;
  InfixReader& operator=(const InfixReader&) = delete;

  ~InfixReader() {
    nodes_.drop(operand_);
    while (top_ != nullptr) {
      node* const t = top_;
      top_ = t->r;
      t->r = s_z;
      nodes_.drop(t);  // an operator with its left operand, if binary
    }
  }

  node* read() {
    if constexpr (std::is_same_v<Watch, Unwatched>) {
      readFast();
    } else {
      for (Token t = scan_.next(); t.type != TokenType::kEnd; t = scan_.next()) {
        watch_.token(t.place, t.text);
        take(t);
      }
    }
    watch_.end();
    const ReaderInput& input = scan_.input();
    if (!afterOperand_) {
      if (input.end().offset == 0) {
        throw MissingOperands(ExpressionError::Kind::kNothingToBuild,
                              input.read(),
                              Place{input.read(), 1, 1},
                              '\0',
                              0);
      }
      throw MissingOperands(
          ExpressionError::Kind::kOperandMissing, input.read(), input.end(), '\0', 0);
    }
    if (open_.empty() == 0) {
      // What the innermost holds is built first, as its ')' would build
      // it, so that a trace shows how far the reading came.
      while (top_ != floor_) {
        reduce();
      }
      const Place unclosed = open_.pop();  // the innermost
      throw UnmatchedParenthesis(
          ExpressionError::Kind::kUnclosedParenthesis, unclosed.offset, unclosed);
    }
    while (top_ != nullptr) {
      reduce();
    }
    node* const root = operand_;
    operand_ = nullptr;
    watch_.poppedResult();
    return root;
  }

 private:
  // Each step takes its token's bytes and its place apart, the place as a
  // pointer, null for the bytes just read (a place of offset 0), so that
  // no token or place of the byte loop's is put in memory.
  void take(const Token& t) {
    const Place* const at = t.place.offset != 0 ? &t.place : nullptr;
    switch (t.type) {
      case TokenType::kOpen:
        open(t.text, at);
        break;
      case TokenType::kClose:
        close(t.text, at);
        break;
      case TokenType::kBinary:
        binary(t.text, at);
        break;
      default:
        operand(t.text, at);
        break;
    }
  }

  // Where nobody watches: a byte at a time (scanner.h). A token of one
  // byte, and most runs, are given the place "the bytes just read" (offset
  // 0), made only where an error or an open parenthesis needs it. The same steps
  // as the watched reading's.
  void readFast() {
    eachByte(
        scan_,
        [this](std::string_view run, const Place& at, std::size_t /*readable*/) {
          if (at.offset == 0) {
            operand(run, nullptr);
          } else {
            operand(run, &at);
          }
        },
        [this](char c, ByteClass kind) {
          byte_ = c;
          const std::string_view text(&byte_, 1);
          switch (kind) {
            case ByteClass::kOpen:
              open(text, nullptr);
              break;
            case ByteClass::kClose:
              close(text, nullptr);
              break;
            default:
              // Where the program's operators are read, '-' and the others
              // are operands.
              if (binaryOf(c, set_) != nullptr) {
                binary(text, nullptr);
              } else {
                operand(text, nullptr);
              }
              break;
          }
        },
        [this](const Token& t) { take(t); });
  }

  static Token tokenOf(std::string_view text, const Place* at) {
    return Token{TokenType::kOperand, text, at != nullptr ? *at : Place{}};
  }

  Place placeOf(std::string_view text, const Place* at) const {
    return scan_.placeOf(tokenOf(text, at));
  }

  template <class Error>
  [[noreturn, gnu::noinline, gnu::cold]] void fault(std::string_view text,
                                                    const Place* at,
                                                    ExpressionError::Kind kind) const {
    const Place placed = placeOf(text, at);
    throwAt<Error>(tokenOf(text, &placed), kind, 0);
  }

  void operand(std::string_view text, const Place* at) {
    if (afterOperand_) {
      fault<OperandsLeftOver>(text, at, ExpressionError::Kind::kOperatorMissing);
    }
    operand_ = makeNode(text, 0, nodes_);  // none is held where an operand is due
    afterOperand_ = true;
    watch_.pushedOperand(text);
  }

  void open(std::string_view text, const Place* at) {
    if (afterOperand_) {
      fault<OperandsLeftOver>(text, at, ExpressionError::Kind::kOperatorMissing);
    }
    scan_.pushPlaceOf(tokenOf(text, at), open_, Floor{floor_});
    floor_ = top_;
    watch_.heldOperator('(');
  }

  void close(std::string_view text, const Place* at) {
    if (!afterOperand_) {
      fault<MissingOperands>(text, at, ExpressionError::Kind::kOperandMissing);
    }
    while (top_ != floor_) {
      reduce();
    }
    if (open_.empty() != 0) {
      unopened(text, at);
    }
    Floor outer{};
    open_.pop(&outer);
    floor_ = outer.below;
    watch_.closedParenthesis();
  }

  [[noreturn, gnu::noinline, gnu::cold]] void unopened(std::string_view text,
                                                       const Place* at) const {
    const Place p = placeOf(text, at);
    throw UnmatchedParenthesis(ExpressionError::Kind::kUnopenedParenthesis, p.offset, p);
  }

  // A binary operator's byte, or a unary minus where an operand is due.
  void binary(std::string_view text, const Place* at) {
    if (!afterOperand_ && set_ == Operators::kTextbook && text[0] == kNegation.token) {
      negate();
    } else {
      operate(text, at);
    }
  }

  static const Operator& operatorOf(const node* t) {
    return t->info == kNegationToken ? kNegation : binaryAt(t->info);
  }

  void operate(std::string_view text, const Place* at) {
    if (!afterOperand_) {
      fault<MissingOperands>(text, at, ExpressionError::Kind::kOperandMissing);
    }
    const Operator& now = *binaryOf(text[0], set_);
    while (top_ != floor_ && appliesFirst(operatorOf(top_), now)) {
      reduce();
    }
    holdNew(now.token, operand_);
    operand_ = nullptr;
    afterOperand_ = false;
    watch_.heldOperator(now.token);
  }

  // A prefix operator takes nothing off: what is held binds the operand
  // that comes, not the minus.
  void negate() {
    holdNew(kNegationToken, s_z);
    watch_.heldOperator(kNegationToken);
  }

  // A new operator of its left operand, which stays the caller's where
  // this throws, on top of the operators.
  void holdNew(char c, node* left) { top_ = nodes_.make(c, left, top_); }

  // The operator on top takes the operand held apart as its right, and
  // takes its place.
  void reduce() {
    node* const x = top_;
    prefetch(behind(x));
    top_ = x->r;
    x->r = operand_;
    operand_ = x;
    if (x->info == kNegationToken) {
      x->info = kNegation.token;
      watch_.madeNegation();
      return;
    }
    watch_.madeOperator(x->info);
  }

  Scanner scan_;
  const Operators set_;
  Watch watch_;
  Nodes nodes_;
  char byte_ = '\0';  // the token of one byte being read
  // The floor of the parenthesis open outside one, kept with its place.
  struct Floor {
    node* below;
  };
  PlaceStackWith<Floor> open_;  // of the parentheses still open
  node* floor_ = nullptr;       // of the innermost, or null
  node* operand_ = nullptr;     // the one that no operator holds, or null
  node* top_ = nullptr;         // the operator on top, or null
  bool afterOperand_ = false;
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_INFIX_READER_H
