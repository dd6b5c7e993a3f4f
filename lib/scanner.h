#ifndef TREE_TRAVERSAL_LIB_SCANNER_H
#define TREE_TRAVERSAL_LIB_SCANNER_H

// The tokens of an expression, as the readers of words take them: blanks,
// operators, parentheses in infix, and operands, each run of letters,
// digits, '_' and '.' one operand where words are read, every other byte
// an operand of its own. Internal: never installed.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "lib/operators.h"
#include "lib/reader_input.h"
#include "tree-traversal/errors.h"
#include "tree-traversal/kinds.h"
#include "tree-traversal/tokens.h"

namespace tree_traversal {

enum class TokenType { kOperand, kBinary, kUnary, kOpen, kClose, kEnd };

struct Token {
  TokenType type;
  std::string_view text;  // valid until the next token
  Place place;            // of its first byte
};

// The textbook's reading treats a tab, a carriage return and a no-break
// space (U+00A0, in UTF-8) as blanks too, and skips a byte-order mark at
// the start, so that a file from any editor reads as it looks; the
// program's reading takes every byte but a space and a newline as a token.
// Places count the bytes as they are.
class Scanner {
 public:
  // `negation`: the byte of the unary minus, or '\0' for none (infix, where
  // the reader tells it by its place). `parentheses`: whether '(' and ')'
  // are tokens. Words are read in the textbook's operators alone.
  Scanner(std::istream& in, Operators set, char negation, bool parentheses)
      : input_(in),
        set_(set),
        negation_(set == Operators::kTextbook ? negation : '\0'),
        parentheses_(parentheses),
        words_(set == Operators::kTextbook) {}

  // Stops reading runs as words: from here on every byte is a token.
  void readBytes() { words_ = false; }
  bool readsWords() const { return words_; }

  const ReaderInput& input() const { return input_; }

  Token next() {
    for (;;) {
      int ch = 0;
      Place at{};
      if (pending_ > 0) {
        ch = held_[0];
        at = heldAt_[0];
        held_[0] = held_[1];
        heldAt_[0] = heldAt_[1];
        --pending_;
      } else {
        // Never past the end: a terminal would wait for more.
        ch = atEnd_ ? std::char_traits<char>::eof() : input_.next();
        if (ch == std::char_traits<char>::eof()) {
          atEnd_ = true;
          if (!run_.empty()) {
            return takeRun();
          }
          return {TokenType::kEnd, {}, input_.end()};
        }
        at = input_.last();
      }
      const char c = std::char_traits<char>::to_char_type(ch);
      if (words_ && isWordByte(c)) {
        if (run_.empty()) {
          runAt_ = at;
        }
        run_ += c;
        input_.markNode();
        continue;
      }
      if (!run_.empty()) {
        hold(ch, at);
        return takeRun();
      }
      if (c == ' ' || c == '\n') {
        continue;
      }
      if (set_ == Operators::kTextbook) {
        if (c == '\t' || c == '\r') {
          continue;
        }
        if (static_cast<unsigned char>(c) == 0xc2 && followedBy("\xa0")) {
          continue;  // a no-break space
        }
        if (static_cast<unsigned char>(c) == 0xef && at.offset == 1 && followedBy("\xbb\xbf")) {
          continue;  // a byte-order mark
        }
      }
      input_.markNode();
      byte_ = c;
      const std::string_view text(&byte_, 1);
      if (parentheses_ && c == '(') {
        return {TokenType::kOpen, text, at};
      }
      if (parentheses_ && c == ')') {
        return {TokenType::kClose, text, at};
      }
      if (binaryOf(c, set_) != nullptr) {
        return {TokenType::kBinary, text, at};
      }
      if (c == negation_ && c != '\0') {
        return {TokenType::kUnary, text, at};
      }
      return {TokenType::kOperand, text, at};
    }
  }

 private:
  // Reads on to see whether the bytes after the one at `at` are `rest`;
  // where they are not, the bytes read stay to be read as tokens.
  bool followedBy(std::string_view rest) {
    if (pending_ > 0 || atEnd_) {
      return false;  // never so in the bytes that these start
    }
    std::size_t matched = 0;
    for (const char want : rest) {
      const int ch = input_.next();
      if (ch == std::char_traits<char>::eof()) {
        atEnd_ = true;
        break;
      }
      const Place p = input_.last();
      if (std::char_traits<char>::to_char_type(ch) != want) {
        hold(ch, p);
        break;
      }
      hold(ch, p);
      ++matched;
    }
    if (matched == rest.size()) {
      pending_ = 0;
      return true;
    }
    return false;
  }

  void hold(int ch, Place at) {
    held_[pending_] = ch;
    heldAt_[pending_] = at;
    ++pending_;
  }

  Token takeRun() {
    runText_.swap(run_);
    run_.clear();
    return {TokenType::kOperand, runText_, runAt_};
  }

  ReaderInput input_;
  const Operators set_;
  const char negation_;
  const bool parentheses_;
  bool words_;
  bool atEnd_ = false;
  char byte_ = '\0';
  std::string run_;
  std::string runText_;
  Place runAt_{};
  int held_[2]{};
  Place heldAt_[2]{};
  int pending_ = 0;
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_SCANNER_H
