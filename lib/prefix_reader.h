#ifndef TREE_TRAVERSAL_LIB_PREFIX_READER_H
#define TREE_TRAVERSAL_LIB_PREFIX_READER_H

// The prefix reader, over any watcher (watch.h). Internal: never installed.
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lib/infix_reader.h"
#include "lib/operators.h"
#include "lib/reader_input.h"
#include "lib/scanner.h"
#include "lib/tokens.h"
#include "lib/walks.h"
#include "tree-traversal/errors.h"
#include "tree-traversal/tree.h"
#include "util/Stack.h"

namespace tree_traversal {

// Each operator waits for its operands, the left one first, on a work
// stack, with the innermost that waits held apart; a node that is complete
// fills the next place of that operator, which is complete in turn once it
// has them all. The root is the first node read, and every node hangs from
// it once it is complete. A unary minus waits with its info '~' for its one
// operand, its right child.
//
// In the textbook's operators the reader reads words, and the input both
// ways (postfix_words.h): every byte an operand, or each run one operand.
// Where a run of several bytes comes, the byte reading needs fewer
// operands than the word reading, so it is the one that may end before
// the input does. So the reader builds the byte reading's tree, noting
// which leaves ran on from the one before, and counts the word reading's
// needs; where the byte reading would end before a run that the word
// reading still needs, it builds the word reading's tree again from the
// tokens of its own, once, and goes on reading words.
template <class Watch>
class PrefixReader {
 public:
  PrefixReader(std::istream& in, Operators set, Watch watch)
      : scan_(in, set, kNegationToken, false), set_(set), watch_(watch) {}

  PrefixReader(const PrefixReader&) = delete;
  PrefixReader& operator=(const PrefixReader&) = delete;

  // What waits has not been hung yet, but for the root.
  ~PrefixReader() {
    releaseWaiting();
    releaseTree(done_);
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
    if (top_ != nullptr) {
      const Place at = places_.pop();
      if (bytesFailed_.has_value()) {
        // The word reading's tree is short of operands at the end.
        throwBytesError(
            Words{ExpressionError::Kind::kTooFewOperands, scan_.input().end(), "", open_});
      }
      MissingOperands e(ExpressionError::Kind::kTooFewOperands,
                        at.offset,
                        at,
                        operatorAt(top_),
                        top_->l == s_z ? 0 : 1);
      noteWords(e);
      throw e;
    }
    if (done_ == nullptr) {
      const ReaderInput& input = scan_.input();
      throw MissingOperands(
          ExpressionError::Kind::kNothingToBuild, input.read(), Place{input.read(), 1, 1}, '\0', 0);
    }
    node* const root = done_;
    done_ = nullptr;
    watch_.poppedResult();
    return root;
  }

 private:
  using Words = ExpressionError::Words;

  [[gnu::always_inline]] void take(const Token& given) {
    const bool run = given.type == TokenType::kOperand && given.text.size() > 1;
    if (run && !words_) {
      if (!split_) {
        split();
      }
      bytesOf(given);
      return;
    }
    if (split_ && wordsAlive_ && !words_) {
      if (done_ != nullptr && wordNeeds_ > 0) {
        // The byte reading ends here, and the word reading goes on.
        bytesFailed_ = Words{
            ExpressionError::Kind::kTrailingInput, placeOf(given), std::string(given.text), 0};
        asWords("", false);
      } else {
        countWord(given);
      }
    }
    token(given);
  }

  // Where nobody watches: a byte at a time (scanner.h). A token of one
  // byte, and most runs, are given the place "the bytes just read" (offset
  // 0), made only where an error or a waiting operator needs it. The same steps
  // as the watched reading's.
  void readFast() {
    eachByte(
        scan_,
        [this](std::string_view run, Place at, std::size_t /*readable*/) {
          take(Token{TokenType::kOperand, run, at});
        },
        [this](char c) {
          byte_ = c;
          const TokenType type = binaryOf(c, set_) != nullptr              ? TokenType::kBinary
                                 : scan_.textbook() && c == kNegationToken ? TokenType::kUnary
                                                                           : TokenType::kOperand;
          take(Token{type, std::string_view(&byte_, 1), Place{}});
        },
        [this](const Token& t) { take(t); });
  }

  Place placeOf(const Token& t) const { return scan_.placeOf(t); }

  static char operatorAt(const node* x) {
    return x->info == kNegationToken ? kNegation.token : x->info;
  }

  // A token of one byte, or a word where the tree is the word reading's.
  void token(const Token& t) {
    if (done_ != nullptr) {
      if (bytesFailed_.has_value()) {
        throwBytesError(
            Words{ExpressionError::Kind::kTrailingInput, placeOf(t), std::string(t.text), 0});
      }
      throwAt<OperandsLeftOver>(
          Token{t.type, t.text, placeOf(t)}, ExpressionError::Kind::kTrailingInput, 0);
    }
    if (t.type == TokenType::kOperand) {
      node* const x = makeNode(t.text);
      watch_.leaf(t.text);
      leafMade(false);
      complete(x);
    } else {
      const bool unary = t.type == TokenType::kUnary;
      wait(new node{unary ? kNegationToken : t.text[0], s_z, s_z}, placeOf(t));
      watch_.waits(unary ? kNegationToken : t.text[0]);
    }
  }

  // A run of several bytes where the tree is the byte reading's: each byte
  // a leaf of its own, while the word reading counts the run as one.
  void bytesOf(const Token& given) {
    const Token t{given.type, given.text, placeOf(given)};
    const bool turns = wordsAlive_ && wordNeeds_ > 0 && needs() < t.text.size();
    // Where it turns, the byte reading needs fewer than the run's bytes.
    const std::size_t take = turns ? static_cast<std::size_t>(needs()) : t.text.size();
    if (wordsAlive_) {
      countWord(t);
    }
    for (std::size_t i = 0; i < take; ++i) {
      const Token byte{TokenType::kOperand,
                       t.text.substr(i, 1),
                       Place{t.place.offset + i, t.place.line, t.place.column + i}};
      if (done_ != nullptr) {
        throwAt<OperandsLeftOver>(byte, ExpressionError::Kind::kTrailingInput, 0);
      }
      node* const x = new node{t.text[i], s_z, s_z};
      watch_.leaf(byte.text);
      leafMade(i > 0);
      complete(x);
    }
    if (turns) {
      // The byte reading ends within the run, which the word reading needs
      // whole: the tree is the word reading's from here.
      bytesFailed_ = Words{ExpressionError::Kind::kTrailingInput,
                           Place{t.place.offset + take, t.place.line, t.place.column + take},
                           std::string(1, t.text[take]),
                           0};
      asWords(t.text.substr(take), take > 0);
    }
  }

  // What the byte reading still needs: one for each empty place.
  std::uint64_t needs() const { return done_ != nullptr ? 0 : open_; }

  // The word reading's count of a token just read, where the tree is the
  // byte reading's.
  void countWord(const Token& t) {
    if (wordNeeds_ == 0) {
      wordsAlive_ = false;
      wordFate_ = Words{ExpressionError::Kind::kTrailingInput, placeOf(t), std::string(t.text), 0};
      return;
    }
    if (t.type == TokenType::kBinary) {
      ++wordNeeds_;
    } else if (t.type == TokenType::kOperand) {
      --wordNeeds_;
    }
  }

  void leafMade(bool joined) {
    ++leaves_;
    if (split_) {
      joined_.push_back(joined);
    }
  }

  // x, an operator, waits for its operands.
  void wait(node* x, Place at) {
    if (!replaying_) {
      try {
        places_.push(at);
      } catch (...) {
        delete x;
        throw;
      }
    }
    if (top_ != nullptr) {
      try {
        waiting_.push(top_);
      } catch (...) {
        if (!replaying_) {
          places_.pop();
        }
        delete x;
        throw;
      }
    }
    top_ = x;
    ++waiting_count_;
    open_ += x->info == kNegationToken ? 0 : 1;
  }

  std::uint64_t waiting() const { return waiting_count_; }

  // x is complete: it fills the innermost waiting operator's next place,
  // and each operator that that completes fills the next one's.
  void complete(node* x) {
    --open_;
    while (top_ != nullptr) {
      if (top_->l == s_z && top_->info != kNegationToken) {
        top_->l = x;
        watch_.filledLeft();
        return;
      }
      top_->r = x;
      top_->info = operatorAt(top_);
      x = top_;
      --waiting_count_;
      if (!replaying_) {
        places_.pop();
      }
      top_ = waiting_.empty() != 0 ? nullptr : waiting_.pop();
      watch_.filledRight();
    }
    done_ = x;
  }

  // Where a run of several bytes first comes: from here the word reading
  // is counted apart, from what waits now, which both readings share.
  void split() {
    split_ = true;
    leavesAtSplit_ = leaves_;
    wordNeeds_ = needs();
  }

  // Builds the word reading's tree again from the byte reading's, which is
  // complete and goes: its tokens in preorder, each leaf that ran on from
  // the one before joined to it, then `rest`, the rest of a run whose
  // first bytes were the byte reading's last (`runsOn`).
  void asWords(std::string_view rest, bool runsOn) {
    node* const bytes = done_;
    done_ = nullptr;
    open_ = 1;
    while (places_.empty() == 0) {
      places_.pop();
    }
    replaying_ = true;
    watch_.rereadAsWords();
    std::string word;
    std::uint64_t leaf = 0;
    const auto flush = [this, &word] {
      if (!word.empty()) {
        node* const x = makeNode(word);
        watch_.leaf(word);
        complete(x);
        word.clear();
      }
    };
    try {
      preorderWalk(
          bytes,
          [&](const node* x) {
            if (x->l == s_z && x->r == s_z) {
              const bool joined = leaf >= leavesAtSplit_ &&
                                  joined_[static_cast<std::size_t>(leaf - leavesAtSplit_)];
              if (!joined) {
                flush();
              }
              word += x->info;
              ++leaf;
            } else {
              flush();
              const char op = x->l == s_z ? kNegationToken : x->info;
              wait(new node{op, s_z, s_z}, Place{});
              watch_.waits(op);
            }
          },
          Unwatched{});
      if (!runsOn) {
        flush();
      }
      word += rest;
      flush();
    } catch (...) {
      replaying_ = false;
      releaseTree(bytes);
      throw;
    }
    replaying_ = false;
    releaseTree(bytes);
    // A place for each operator that waits: only the byte reading's errors
    // are told, so none of them is ever shown.
    for (std::uint64_t i = 0; i < waiting(); ++i) {
      places_.push(Place{});
    }
    words_ = true;
    watch_.rereadAsWords();  // done
  }

  // The byte reading's error, where the word reading failed as well, with
  // what the word reading found.
  [[noreturn]] void throwBytesError(const Words& words) {
    const Words& w = *bytesFailed_;
    OperandsLeftOver e(
        ExpressionError::Kind::kTrailingInput, w.place.offset, w.place, w.token[0], 0);
    e.setWords(words);
    throw e;
  }

  // What the word reading found, where the error is the byte reading's.
  void noteWords(ExpressionError& e) const {
    if (wordFate_.has_value()) {
      e.setWords(*wordFate_);
    } else if (split_ && wordsAlive_ && wordNeeds_ > 0) {
      e.setWords(
          Words{ExpressionError::Kind::kTooFewOperands, scan_.input().end(), "", wordNeeds_});
    }
  }

  void releaseWaiting() noexcept {
    // Each waiting operator holds what it has and hangs from nothing yet.
    if (top_ != nullptr) {
      releaseTree(top_);
    }
    while (waiting_.empty() == 0) {
      releaseTree(waiting_.pop());
    }
  }

  Scanner scan_;
  const Operators set_;
  Watch watch_;
  char byte_ = '\0';  // the token of one byte being read
  Stack<node*> waiting_{50};
  PlaceStack places_;  // of the waiting operators, the innermost on top
  node* top_ = nullptr;
  node* done_ = nullptr;             // the complete expression
  std::uint64_t open_ = 1;           // the places still empty
  std::uint64_t waiting_count_ = 0;  // operators that wait
  bool words_ = false;               // the tree is the word reading's
  bool split_ = false;               // a run of several bytes has come
  bool replaying_ = false;
  std::uint64_t leaves_ = 0;
  std::uint64_t leavesAtSplit_ = 0;
  // The word reading, counted where the tree is the byte reading's.
  bool wordsAlive_ = true;
  std::uint64_t wordNeeds_ = 0;
  std::vector<bool> joined_;  // for each leaf since the split
  std::optional<Words> wordFate_;
  std::optional<Words> bytesFailed_;  // where the byte reading ended
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_PREFIX_READER_H
