#ifndef TREE_TRAVERSAL_LIB_POSTFIX_WORDS_H
#define TREE_TRAVERSAL_LIB_POSTFIX_WORDS_H

// The textbook's postfix reader, over any watcher (watch.h), with its two
// readings: every byte an operand, as buildTree reads, or each run of
// letters, digits, '_' and '.' one operand. Internal: never installed.
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lib/infix_reader.h"
#include "lib/nodes.h"
#include "lib/operators.h"
#include "lib/reader_input.h"
#include "lib/scanner.h"
#include "lib/spill_stack.h"
#include "lib/tokens.h"
#include "lib/walks.h"
#include "tree-traversal/errors.h"
#include "tree-traversal/tree.h"
#include "util/Stack.h"

namespace tree_traversal {

// Until a run of several bytes comes, the two readings are one. From
// there, where a run has k bytes, the byte reading has k - 1 trees more
// than the word reading at every step, so it never runs short of operands
// where the word reading does not, and at the end at most one of them has
// a single tree. So the reader builds the word reading's trees: where the
// word reading runs short, it builds the byte reading's trees again from
// the tokens of its own, once, and goes on reading bytes; at the end,
// where the word reading has not a single tree, it does the same to fail
// as the byte reading fails. Either way it reads the input once, and the
// rebuilding is linear.
template <class Watch, class Nodes = HeapNodes>
class PostfixWords {
 public:
  PostfixWords(std::istream& in, Watch watch, Nodes nodes = Nodes{})
      : scan_(in, Operators::kTextbook, kNegationToken, false), watch_(watch), nodes_(nodes) {}

  PostfixWords(const PostfixWords&) = delete;
  PostfixWords& operator=(const PostfixWords&) = delete;
  ~PostfixWords() { releaseAll(pending_, nodes_); }

  node* read() {
    if constexpr (std::is_same_v<Watch, Unwatched>) {
      readFast();
    } else {
      for (Token t = scan_.next(); t.type != TokenType::kEnd; t = scan_.next()) {
        take(t);
      }
    }
    watch_.end();
    const ReaderInput& input = scan_.input();
    if (split_ && trees_ != 1) {
      failing_ = Words{trees_ == 0 ? ExpressionError::Kind::kNothingToBuild
                                   : ExpressionError::Kind::kOperandsLeftOver,
                       input.end(),
                       "",
                       trees_};
      asBytes();
    }
    if (trees_ == 0) {
      throw MissingOperands(
          ExpressionError::Kind::kNothingToBuild, input.read(), Place{input.read(), 1, 1}, '\0', 0);
    }
    if (trees_ > 1) {
      OperandsLeftOver e(ExpressionError::Kind::kOperandsLeftOver,
                         input.read(),
                         input.end(),
                         '\0',
                         trees_,
                         remainingOf(pending_, trees_, nodes_));
      trees_ = 0;
      noteWords(e);
      throw e;
    }
    node* const root = pending_.pop();
    trees_ = 0;
    watch_.poppedResult();
    return root;
  }

 private:
  using Words = ExpressionError::Words;

  void take(const Token& t) {
    watch_.token(t.place, t.text);
    if (t.type == TokenType::kOperand) {
      operand(t);
    } else {
      operate(t);
    }
  }

  // Where nobody watches: a byte at a time, as buildTree reads (scanner.h),
  // with the same steps as the watched reading's, which takes every token
  // from the scanner.
  void readFast() {
    eachByte(
        scan_,
        [this](std::string_view run, Place at, std::size_t readable) {
          operand(Token{TokenType::kOperand, run, at, readable});
        },
        [this](char c, ByteClass kind) {
          if (kind == ByteClass::kBinary || kind == ByteClass::kUnary) {
            operateByte(c, kind == ByteClass::kUnary);
          } else {
            pushLeaf(c);
          }
        },
        [this](const Token& t) { take(t); });
  }

  // An operator read as a byte.
  void operateByte(char op, bool unary) {
    const std::uint64_t needs = unary ? 1 : 2;
    if (trees_ < needs && split_) {
      failing_ = Words{
          ExpressionError::Kind::kTooFewOperands, scan_.input().last(), std::string(1, op), trees_};
      asBytes();
    }
    if (trees_ < needs) {
      const Place at = scan_.input().last();
      MissingOperands e(ExpressionError::Kind::kTooFewOperands, at.offset, at, op, trees_);
      noteWords(e);
      throw e;
    }
    apply(op, unary);
  }

  void operand(const Token& t) {
    if (t.text.size() > 1) {
      split_ = true;  // the readings part here
    }
    node* const x = makeNode(t.text, t.readable, nodes_);
    try {
      pending_.push(x);
    } catch (...) {
      nodes_.drop(x);
      throw;
    }
    ++trees_;
    watch_.pushedOperand(t.text);
  }

  void operate(const Token& t) {
    const bool unary = t.type == TokenType::kUnary;
    const std::uint64_t needs = unary ? 1 : 2;
    if (trees_ < needs && split_) {
      // The word reading runs short here: it is the byte reading's turn.
      failing_ =
          Words{ExpressionError::Kind::kTooFewOperands, t.place, std::string(t.text), trees_};
      asBytes();
    }
    if (trees_ < needs) {
      MissingOperands e(
          ExpressionError::Kind::kTooFewOperands, t.place.offset, t.place, t.text[0], trees_);
      noteWords(e);
      throw e;
    }
    apply(t.text[0], unary);
    if (unary) {
      watch_.madeNegation();
    } else {
      watch_.madeOperator(t.text[0]);
    }
  }

  // The operator over the trees on top, the right one first.
  void apply(char op, bool unary) {
    node* const x = nodes_.make(unary ? kNegation.token : op, s_z, s_z);
    x->r = pending_.pop();
    if (!unary) {
      x->l = pending_.pop();
      --trees_;
    }
    try {
      pending_.push(x);
    } catch (...) {
      nodes_.drop(x);
      throw;
    }
  }

  // Builds the byte reading's trees from the tokens of the word reading's,
  // which go; from here on, every byte is a token.
  void asBytes() {
    Stack<node*> words(50);
    while (pending_.empty() == 0) {
      words.push(pending_.pop());  // now bottom first
    }
    trees_ = 0;
    watch_.rereadAsBytes();
    try {
      while (words.empty() == 0) {
        node* const t = words.pop();
        try {
          postorderWalk(
              t,
              [this](const node* x) {
                if (x->l == s_z && x->r == s_z) {
                  for (const char c : tokenAt(x)) {
                    pushLeaf(c);
                    watch_.pushedOperand(std::string_view(&c, 1));
                  }
                } else if (x->l == s_z) {
                  apply(x->info, true);
                  watch_.madeNegation();
                } else {
                  apply(x->info, false);
                  watch_.madeOperator(x->info);
                }
              },
              Unwatched{});
        } catch (...) {
          nodes_.drop(t);
          throw;
        }
        nodes_.drop(t);
      }
    } catch (...) {
      releaseAll(words, nodes_);
      throw;
    }
    split_ = false;
    scan_.readBytes();
    watch_.rereadAsBytes();  // done
  }

  void pushLeaf(char c) {
    node* const x = nodes_.make(c, s_z, s_z);
    try {
      pending_.push(x);
    } catch (...) {
      nodes_.drop(x);
      throw;
    }
    ++trees_;
  }

  void noteWords(ExpressionError& e) const {
    if (failing_.has_value()) {
      e.setWords(*failing_);
    }
  }

  Scanner scan_;
  Watch watch_;
  Nodes nodes_;
  // As deep as a balanced tree or a left chain keeps it in place, without a
  // cell a push.
  SpillStack<node*, 256> pending_;
  std::uint64_t trees_ = 0;  // on pending_
  bool split_ = false;       // a run of several bytes has come
  std::optional<Words> failing_;
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_POSTFIX_WORDS_H
