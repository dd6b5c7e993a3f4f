#ifndef TREE_TRAVERSAL_LIB_PREFIX_READER_H
#define TREE_TRAVERSAL_LIB_PREFIX_READER_H

// The prefix reader, over any watcher (watch.h). Internal: never installed.
#include <cstddef>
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
#include "lib/prefetch.h"
#include "lib/reader_input.h"
#include "lib/scanner.h"
#include "lib/tokens.h"
#include "lib/walks.h"
#include "tree-traversal/errors.h"
#include "tree-traversal/tree.h"

namespace tree_traversal {

// The leaves' bits, one a leaf in the order read, appended and read back
// in that order.
class LeafBits {
 public:
  // Throws std::bad_alloc, with the bits as they were, where memory is due
  // and cannot be had.
  void push(bool bit) {
    const std::uint64_t at = std::uint64_t{bit} << (size_ % 64);
    if (size_ % 64 == 63) {
      full_.push_back(word_ | at);
      word_ = 0;
    } else {
      word_ |= at;
    }
    ++size_;
  }

  bool operator[](std::size_t i) const {
    const std::uint64_t w = i / 64 < full_.size() ? full_[i / 64] : word_;
    return ((w >> (i % 64)) & 1U) != 0;
  }

 private:
  std::vector<std::uint64_t> full_;
  std::uint64_t word_ = 0;
  std::size_t size_ = 0;
};

// Each operator waits for its operands, the left one first; a node that is
// complete fills the next place of the innermost operator that waits,
// which is complete in turn once it has them all. The root is the first
// node read, and every node hangs from it once it is complete. A unary
// minus waits with its info '~' for its one operand, its right child.
//
// In the textbook's operators the reader reads words, and the input both
// ways (postfix_words.h): every byte an operand, or each run one operand.
// Both readings have the same operators, and each byte of a run after its
// first is one operand more for the byte reading alone; so the word reading
// needs as many operands as the byte reading, and one more for each such
// byte. The byte reading is thus the one that may end before the input
// does, and it ends first or with the word reading. So the reader builds
// the byte reading's tree, noting for each leaf whether it ran on from the
// one before; where the byte reading ends and the input goes on while the
// word reading still needs operands, it builds the word reading's tree
// again from the tokens of its own, once, and goes on reading words.
template <class Watch, class Nodes = HeapNodes>
class PrefixReader {
 public:
  PrefixReader(std::istream& in, Operators set, Watch watch, Nodes nodes = Nodes{})
      : scan_(in, set, kNegationToken, false), set_(set), watch_(watch), nodes_(nodes) {}

  PrefixReader(const PrefixReader&) = delete;
  PrefixReader& operator=(const PrefixReader&) = delete;

  // What waits has not been hung yet, but for the root.
  ~PrefixReader() {
    releaseWaiting();
    nodes_.drop(done_);
  }

  node* read() {
    if constexpr (std::is_same_v<Watch, Unwatched>) {
      if (!scan_.readsWords() || bytesFast()) {
        readFast();
      }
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
                        operandsOf(top_));
      if (joined_ > 0) {
        // The word reading needs an operand more for each joined byte.
        e.setWords(Words{
            ExpressionError::Kind::kTooFewOperands, scan_.input().end(), "", open_ + joined_});
      }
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

  // A token of the scanner's: in the byte reading, a run is a leaf a byte.
  [[gnu::always_inline]] void take(const Token& t) {
    if (words_) {
      word(t);
    } else if (t.type == TokenType::kOperand) {
      for (std::size_t i = 0; i < t.text.size(); ++i) {
        if (done_ != nullptr) {
          bytesDone(t, i, i > 0);
          return;
        }
        leaf(t.text.substr(i, 1), i > 0);
      }
    } else if (done_ != nullptr) {
      bytesDone(t, 0, false);
    } else {
      operatorOf(t);
    }
  }

  // The byte reading in the textbook's operators, where nobody watches: a
  // byte at a time, as buildTree reads, each byte of a word a leaf that
  // runs on from the byte before or not, with the same steps as take()'s.
  // True where the reading goes on as words, false at the end.
  bool bytesFast() {
    ReaderInput& input = scan_.input();
    bool inRun = false;  // the byte before was a byte of a word
    for (;;) {
      if (scan_.holding()) {
        inRun = false;
        const Token t = scan_.next();
        if (t.type == TokenType::kEnd) {
          return false;
        }
        take(t);
        if (words_) {
          return true;
        }
        continue;
      }
      // The buffer's bytes, read in registers, as eachByte reads them.
      bool ended = false;
      const std::string_view area = input.area(ended);
      if (ended) {
        scan_.ended();
        return false;
      }
      const char* const end = area.data() + area.size();
      const char* p = area.data();
      bool complete = false;  // the byte reading, before the byte at p
      ByteClass kind = ByteClass::kOther;
      bool joined = false;
      try {
        for (; p != end; ++p) {
          const char c = *p;
          kind = kTextbookBytes.of[static_cast<unsigned char>(c)];
          joined = inRun && kind == ByteClass::kWord;
          inRun = kind == ByteClass::kWord;
          if (kind == ByteClass::kBlank) {
            if (c == '\n') {
              input.newlineAt(p);
            }
            continue;
          }
          if (kind == ByteClass::kLead) {
            input.leave(p + 1);
            scan_.giveBack(std::char_traits<char>::to_int_type(c), input.last());
            break;
          }
          input.readThrough(p);
          input.markNode();
          byte_ = c;
          const std::string_view text(&byte_, 1);
          if (done_ != nullptr) {
            complete = true;
            break;
          }
          if (kind == ByteClass::kBinary || kind == ByteClass::kUnary) {
            operatorOf(Token{
                kind == ByteClass::kUnary ? TokenType::kUnary : TokenType::kBinary, text, {}});
          } else {
            leaf(text, joined);
          }
        }
      } catch (...) {
        input.leave(p + 1);
        throw;
      }
      if (complete) {
        input.leave(p + 1);  // what follows is read from the input itself
        return endsBytes(kind, joined);
      }
      if (p == end) {
        input.leave(end);
      }
    }
  }

  // The byte reading is complete, and the byte just read comes: where the
  // word reading goes on, the rest of its run too, read on here.
  [[gnu::noinline]] bool endsBytes(ByteClass kind, bool joined) {
    ReaderInput& input = scan_.input();
    const Place at = input.last();
    const TokenType type = kind == ByteClass::kBinary  ? TokenType::kBinary
                           : kind == ByteClass::kUnary ? TokenType::kUnary
                                                       : TokenType::kOperand;
    std::string rest(1, byte_);
    if (kind == ByteClass::kWord && goesOnAsWords(joined)) {
      for (int ch = scan_.nextByte(); ch != std::char_traits<char>::eof(); ch = scan_.nextByte()) {
        const char c = std::char_traits<char>::to_char_type(ch);
        if (!isWordByte(c)) {
          scan_.giveBack(ch, input.last());
          break;
        }
        rest += c;
        input.markNode();
      }
    }
    bytesDone(Token{type, rest, at}, 0, joined);
    return true;
  }

  // Where nobody watches and no byte reading goes on: each token, a run
  // whole, as the scanner gives them (scanner.h).
  void readFast() {
    eachByte(
        scan_,
        [this](std::string_view run, Place at, std::size_t /*readable*/) {
          take(Token{TokenType::kOperand, run, at});
        },
        [this](char c, ByteClass /*kind*/) {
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

  // A leaf of the byte reading, `joined` where it runs on from the one
  // before, in one run.
  void leaf(std::string_view byte, bool joined) {
    node* const x = nodes_.make(byte[0], s_z, s_z);
    try {
      joins_.push(joined);
    } catch (...) {
      nodes_.drop(x);
      throw;
    }
    joined_ += joined ? 1 : 0;
    watch_.leaf(byte);
    complete(x);
  }

  // An operator token, which waits for its operands.
  void operatorOf(const Token& t) {
    const char info = t.type == TokenType::kUnary ? kNegationToken : t.text[0];
    wait(nodes_.make(info, s_z, s_z), t);
    watch_.waits(info);
  }

  // A token where the tree is the word reading's.
  void word(const Token& t) {
    if (done_ != nullptr) {
      throwBytesError(
          Words{ExpressionError::Kind::kTrailingInput, placeOf(t), std::string(t.text), 0});
    }
    if (t.type == TokenType::kOperand) {
      node* const x = makeNode(t.text, 0, nodes_);
      watch_.leaf(t.text);
      complete(x);
    } else {
      operatorOf(t);
    }
  }

  // Where the byte reading is complete and a byte comes, whether the word
  // reading goes on: where the byte runs on from the one before, it is in
  // the word reading's last token; else the word reading needs an operand
  // for each joined byte.
  bool goesOnAsWords(bool joined) const { return joined || joined_ > 0; }

  // The byte reading's tree is complete, and t comes, from its byte i on,
  // which runs on from the byte before where `joined`. Where the word
  // reading needs operands still, the tree is the word reading's from here;
  // else t's byte is the byte reading's error, and the word reading's too.
  [[gnu::noinline]] void bytesDone(const Token& t, std::size_t i, bool joined) {
    const Place start = placeOf(t);
    const Place at{start.offset + i, start.line, start.column + i};
    if (!goesOnAsWords(joined)) {
      throwAt<OperandsLeftOver>(
          Token{t.type, t.text.substr(i, 1), at}, ExpressionError::Kind::kTrailingInput, 0);
    }
    bytesFailed_ = Words{ExpressionError::Kind::kTrailingInput, at, std::string(1, t.text[i]), 0};
    // A run is read again with the tree, as the rest of its last token or
    // as a token of its own; a byte comes after it, as the next step.
    const std::string_view rest = t.text.substr(i);
    if (joined || rest.size() > 1) {
      asWords(rest, joined);
    } else {
      asWords("", false);
      word(Token{t.type, rest, at});
    }
  }

  // x, an operator, waits for its operands. The path of waiting operators
  // is kept in the nodes themselves, each pointing up to the operator it
  // will fill (null at the root) from the place it waits to fill: its left
  // while the left is empty, where its right holds s_z; else its right. So
  // an operator costs no cell but its place's.
  void wait(node* x, const Token& t) {
    if (!replaying_) {
      try {
        scan_.pushPlaceOf(t, places_);
      } catch (...) {
        nodes_.drop(x);
        throw;
      }
    }
    if (x->info == kNegationToken) {
      x->r = top_;
    } else {
      x->l = top_;
      ++open_;
    }
    top_ = x;
    ++waiting_;
  }

  static bool waitsForLeft(const node* x) { return x->r == s_z; }

  // How many operands the operator has: only a binary one that waits for
  // its right has one.
  static std::uint64_t operandsOf(const node* x) {
    return waitsForLeft(x) || x->info == kNegationToken ? 0 : 1;
  }

  // x is complete: it fills the innermost waiting operator's next place,
  // and each operator that that completes fills the next one's.
  void complete(node* x) {
    --open_;
    while (top_ != nullptr) {
      node* const w = top_;
      if (waitsForLeft(w)) {
        w->r = w->l;
        w->l = x;
        watch_.filledLeft();
        return;
      }
      prefetch(behind(w));
      top_ = w->r;
      w->r = x;
      w->info = operatorAt(w);
      x = w;
      --waiting_;
      if (!replaying_) {
        places_.pop();
      }
      watch_.filledRight();
    }
    done_ = x;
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
    std::size_t leaf = 0;
    const auto flush = [this, &word] {
      if (!word.empty()) {
        node* const x = makeNode(word, 0, nodes_);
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
              if (!joins_[leaf]) {
                flush();
              }
              word += x->info;
              ++leaf;
            } else {
              flush();
              const char op = x->l == s_z ? kNegationToken : x->info;
              wait(nodes_.make(op, s_z, s_z), Token{});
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
      nodes_.drop(bytes);
      throw;
    }
    replaying_ = false;
    nodes_.drop(bytes);
    // A place for each operator that waits: only the byte reading's errors
    // are told, so none of them is ever shown.
    for (std::uint64_t i = 0; i < waiting_; ++i) {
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

  void releaseWaiting() noexcept {
    // Each waiting operator holds what it has and hangs from nothing yet;
    // the place it waits to fill points up, and is emptied first.
    while (top_ != nullptr) {
      node* const w = top_;
      if (waitsForLeft(w)) {
        top_ = w->l;
        w->l = s_z;
      } else {
        top_ = w->r;
        w->r = s_z;
      }
      nodes_.drop(w);
    }
  }

  Scanner scan_;
  const Operators set_;
  Watch watch_;
  Nodes nodes_;
  char byte_ = '\0';   // the token of one byte being read
  PlaceStack places_;  // of the waiting operators, the innermost on top
  node* top_ = nullptr;
  node* done_ = nullptr;       // the complete expression
  std::uint64_t open_ = 1;     // the places still empty
  std::uint64_t waiting_ = 0;  // operators that wait
  bool words_ = false;         // the tree is the word reading's
  bool replaying_ = false;
  // Of the byte reading, for the word reading's sake: whether each leaf
  // ran on from the one before, and how many did.
  LeafBits joins_;
  std::uint64_t joined_ = 0;
  std::optional<Words> bytesFailed_;  // where the byte reading ended
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_PREFIX_READER_H
