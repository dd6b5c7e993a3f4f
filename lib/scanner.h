#ifndef TREE_TRAVERSAL_LIB_SCANNER_H
#define TREE_TRAVERSAL_LIB_SCANNER_H

// The tokens of an expression, as the readers of words take them: blanks,
// operators, parentheses in infix, and operands, each run of letters,
// digits, '_' and '.' one operand where words are read, every other byte
// an operand of its own. Internal: never installed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "lib/blanks.h"
#include "lib/bytes.h"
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
  // The bytes that may be read at text's start, where more than its own.
  std::size_t readable = 0;
};

// What a byte is to the textbook's reading, before it is read on: a
// blank, a byte of a word, an operator, a parenthesis (in infix), or a byte
// that may begin a blank of several bytes (a no-break space, a byte-order
// mark) or a typeset operator (operators.h), which only the scanner reads;
// every other byte is an operand of its own.
enum class ByteClass : unsigned char {
  kOther,
  kBlank,
  kWord,
  kBinary,
  kUnary,
  kOpen,
  kClose,
  kLead
};

constexpr ByteClass textbookClassOf(unsigned char b) {
  const char c = static_cast<char>(b);
  if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
    return ByteClass::kBlank;
  }
  if (isWordByte(c)) {
    return ByteClass::kWord;
  }
  if (isBinary(c, Operators::kTextbook)) {
    return ByteClass::kBinary;
  }
  if (c == kNegationToken) {
    return ByteClass::kUnary;
  }
  if (c == '(' || c == ')') {
    return c == '(' ? ByteClass::kOpen : ByteClass::kClose;
  }
  return beginsWideBlank(b) || beginsTypeset(b) ? ByteClass::kLead : ByteClass::kOther;
}

struct ByteClasses {
  ByteClass of[256];
};
constexpr ByteClasses kTextbookBytes = [] {
  ByteClasses t{};
  for (unsigned b = 0; b < 256; ++b) {
    t.of[b] = textbookClassOf(static_cast<unsigned char>(b));
  }
  return t;
}();

// What the byte loop (eachByte) does with a byte, in one of the readings:
// hands it on as a token of its own, skips it, counts a line, gives it
// back to the scanner as a byte that may begin a blank of several, or
// reads the run of word bytes that it begins. Looked up with its class,
// so that the loop takes one branch for most bytes.
enum class Step : unsigned char { kByte, kSkip, kNewline, kLead, kWord };

struct ByteStep {
  Step step;
  ByteClass kind;  // in the textbook's reading
};

struct ByteSteps {
  ByteStep of[256];
};

constexpr ByteSteps stepsOf(bool textbook, bool words) {
  ByteSteps t{};
  for (unsigned b = 0; b < 256; ++b) {
    const ByteClass kind = textbookClassOf(static_cast<unsigned char>(b));
    Step step = Step::kByte;
    if (b == '\n') {
      step = Step::kNewline;
    } else if (b == ' ' || (textbook && kind == ByteClass::kBlank)) {
      step = Step::kSkip;
    } else if (textbook && kind == ByteClass::kLead) {
      step = Step::kLead;
    } else if (words && kind == ByteClass::kWord) {
      step = Step::kWord;
    }
    t.of[b] = ByteStep{step, kind};
  }
  return t;
}

inline constexpr ByteSteps kProgramSteps = stepsOf(false, false);
inline constexpr ByteSteps kByteSteps = stepsOf(true, false);
inline constexpr ByteSteps kWordSteps = stepsOf(true, true);

// Bytes put one at a time with no call but where they outgrow their room.
class RunBytes {
 public:
  void push(char c) {
    if (size_ == bytes_.size()) {
      grow();
    }
    bytes_[size_++] = c;
  }
  void clear() { size_ = 0; }
  std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  [[gnu::noinline]] void grow() { bytes_.resize(bytes_.empty() ? 64 : 2 * bytes_.size()); }

  std::vector<char> bytes_;
  std::size_t size_ = 0;
};

// The textbook's reading treats a tab, a carriage return and the blanks of
// several bytes (blanks.h: a no-break space, the zero-width ones, a
// byte-order mark) as blanks too, and reads a typeset operator
// (operators.h) as the one it stands for, so that a file from any editor
// reads as it looks; the program's
// reading takes every byte but a space and a newline as a token. Places
// count the bytes as they are.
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
        steps_(set == Operators::kTextbook ? &kWordSteps : &kProgramSteps) {}

  bool textbook() const { return set_ == Operators::kTextbook; }

  // Stops reading runs as words: from here on every byte is a token.
  void readBytes() {
    if (readsWords()) {
      steps_ = &kByteSteps;
    }
  }
  bool readsWords() const { return steps_ == &kWordSteps; }
  // What the byte loop does with each byte, as the reading stands.
  const ByteSteps& steps() const { return *steps_; }

  const ReaderInput& input() const { return input_; }
  ReaderInput& input() { return input_; }

  // A token's place: its own, or where it has none (offset 0, as the byte
  // loop gives them), that of the bytes just read.
  Place placeOf(const Token& t) const {
    return t.place.offset != 0 ? t.place : input_.lastRun(t.text.size());
  }

  // The same, pushed on `places` with `extra`.
  template <class Extra>
  void pushPlaceOf(const Token& t, PlaceStackWith<Extra>& places, Extra extra = {}) const {
    if (t.place.offset != 0) {
      places.push(t.place, extra);
    } else {
      input_.pushLast(places, t.text.size(), extra);
    }
  }

  // For a reader that reads bytes itself while no token is under way: the
  // next byte, never past the end; and a byte given back, which next()
  // reads first.
  bool holding() const { return pending_ > 0 || inRun_; }
  int nextByte() {
    if (atEnd_) {
      return std::char_traits<char>::eof();
    }
    const int ch = input_.next();
    atEnd_ = ch == std::char_traits<char>::eof();
    return ch;
  }
  void giveBack(int ch, Place at) { hold(ch, at); }
  // The input is read to its end by such a reader.
  void ended() { atEnd_ = true; }

  // The next token. A byte's place is made only for a token's first byte:
  // made for every byte, it would wait on the count of the byte just read.
  Token next() {
    for (;;) {
      int ch = 0;
      Place held{};  // a byte given back with its place; offset 0: the last read
      if (pending_ > 0) {
        ch = held_[0];
        held = heldAt_[0];
        held_[0] = held_[1];
        heldAt_[0] = heldAt_[1];
        --pending_;
      } else {
        // Never past the end: a terminal would wait for more.
        ch = atEnd_ ? std::char_traits<char>::eof() : input_.next();
        if (ch == std::char_traits<char>::eof()) {
          atEnd_ = true;
          if (inRun_) {
            return takeRun();
          }
          return {TokenType::kEnd, {}, input_.end()};
        }
      }
      // No byte is read from here until the place is made.
      const auto place = [this, held] { return held.offset != 0 ? held : input_.last(); };
      const char c = std::char_traits<char>::to_char_type(ch);
      if (readsWords() && isWordByte(c)) {
        if (!inRun_) {
          run_.clear();
          inRun_ = true;
          runAt_ = place();
        }
        run_.push(c);
        input_.markNode();
        // The rest of the run straight from the input.
        while (pending_ == 0 && !atEnd_) {
          const int next = input_.next();
          if (next == std::char_traits<char>::eof()) {
            atEnd_ = true;
            break;
          }
          const char d = std::char_traits<char>::to_char_type(next);
          if (!isWordByte(d)) {
            hold(next, Place{});
            break;
          }
          run_.push(d);
          input_.markNode();
        }
        continue;
      }
      if (inRun_) {
        hold(ch, held);
        return takeRun();
      }
      if (c == ' ' || c == '\n') {
        continue;
      }
      // Made before reading on past a lead byte.
      const Place at = place();
      if (set_ == Operators::kTextbook) {
        if (c == '\t' || c == '\r') {
          continue;
        }
        if (const unsigned char b = static_cast<unsigned char>(c);
            beginsWideBlank(b) || beginsTypeset(b)) {
          const char spelled = spelledFrom(c);
          if (spelled == ' ') {
            continue;  // a blank of several bytes
          }
          if (spelled != '\0') {
            input_.markNode();
            byte_ = spelled;
            return {TokenType::kBinary, std::string_view(&byte_, 1), at};
          }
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
  // Reads on to see whether the bytes after the lead byte `lead` spell a
  // blank of several bytes (' ') or a typeset operator (the byte it stands
  // for);
  // '\0' where they spell neither, and the bytes read stay to be read as
  // tokens. No byte is read past one that no spelling goes on with: a
  // terminal would wait for it.
  char spelledFrom(char lead) {
    if (pending_ > 0 || atEnd_) {
      return '\0';  // never so in the bytes that these start
    }
    char got[2]{};
    Place gotAt[2]{};
    std::size_t n = 0;
    const auto spells = [&](std::string_view bytes) {
      if (bytes.size() > 3 || bytes[0] != lead) {
        return false;
      }
      for (std::size_t i = 1; i < bytes.size(); ++i) {
        if (i > n) {
          const int ch = atEnd_ ? std::char_traits<char>::eof() : input_.next();
          if (ch == std::char_traits<char>::eof()) {
            atEnd_ = true;
            return false;
          }
          got[n] = std::char_traits<char>::to_char_type(ch);
          gotAt[n] = input_.last();
          ++n;
        }
        if (got[i - 1] != bytes[i]) {
          return false;
        }
      }
      return n == bytes.size() - 1;  // no byte of another read past it
    };
    char spelled = '\0';
    for (const char* const blank : kWideBlanks) {
      if (spelled == '\0' && spells(blank)) {
        spelled = ' ';
      }
    }
    for (const Typeset& o : kTypeset) {
      if (spelled == '\0' && spells(o.bytes)) {
        spelled = o.typed;
      }
    }
    if (spelled == '\0') {
      for (std::size_t i = 0; i < n; ++i) {
        hold(std::char_traits<char>::to_int_type(got[i]), gotAt[i]);
      }
    }
    return spelled;
  }

  void hold(int ch, Place at) {
    held_[pending_] = ch;
    heldAt_[pending_] = at;
    ++pending_;
  }

  // The run as a token; its bytes stay until the next one begins.
  Token takeRun() {
    inRun_ = false;
    return {TokenType::kOperand, run_.view(), runAt_};
  }

  ReaderInput input_;
  const Operators set_;
  const char negation_;
  const bool parentheses_;
  const ByteSteps* steps_;  // and so whether words are read
  bool atEnd_ = false;
  char byte_ = '\0';
  RunBytes run_;
  bool inRun_ = false;
  Place runAt_{};
  int held_[2]{};
  Place heldAt_[2]{};
  int pending_ = 0;
};

// The first byte at or after `from`, before `end`, that is not a byte of a
// word; `end` where all are. Eight bytes at a time, without a branch on
// each, as a run's end, which comes after any number of them, would be
// mispredicted.
inline const char* wordEnd(const char* from, const char* end) {
  if (from != end && !isWordByte(*from)) {
    return from;  // a run of one byte, as every operand of most inputs
  }
  while (end - from >= 8) {
    const unsigned n = leadingWordBytes(from);
    from += n;
    if (n < 8) {
      return from;
    }
  }
  while (from != end && isWordByte(*from)) {
    ++from;
  }
  return from;
}

// Drives a reader that reads bytes itself, where nobody watches: each run
// of word bytes, while the scanner reads words, handed to `run` whole (but
// a run of one byte that ends in the area, handed on as a byte), with
// its first byte's place, or a place of offset 0 where the run's last byte
// is the byte just read, so that ReaderInput::lastRun gives it, and the
// bytes that may be read at its start (0 for its own alone); the blanks of
// the reading skipped, and a byte that may begin a blank of several given
// back to the scanner; each other byte, marked as one that makes a node, to
// `byte` with its class in the textbook's reading; and where a token of the
// scanner's is under way, that token to `token`. The bytes are read from
// the buffer's area (ReaderInput::area), and a byte's place is made only
// where it is asked for. Where a reader throws, the input is left after
// the byte that it was given.
template <class Run, class Byte, class TokenOf>
void eachByte(Scanner& scan, Run run, Byte byte, TokenOf token) {
  ReaderInput& input = scan.input();
  RunBytes bytes;  // of a run that goes on past an area
  bool inRun = false;
  Place at{};
  const auto endRun = [&] {
    if (inRun) {
      inRun = false;
      run(bytes.view(), at, 0);
    }
  };
  for (;;) {
    if (scan.holding()) {
      endRun();
      const Token t = scan.next();
      if (t.type == TokenType::kEnd) {
        return;
      }
      token(t);
      continue;
    }
    bool ended = false;
    const std::string_view area = input.area(ended);
    if (ended) {
      scan.ended();
      endRun();
      return;
    }
    const char* const end = area.data() + area.size();
    const char* p = area.data();
    if (inRun) {
      // The run from the area before goes on here.
      const char* const runEnd = wordEnd(p, end);
      try {
        for (; p != runEnd; ++p) {
          bytes.push(*p);
        }
        if (p != area.data()) {
          input.readThrough(p - 1);
          input.markNode();
        }
        if (p == end) {
          input.leave(end);
          continue;
        }
        endRun();
      } catch (...) {
        input.leave(p);
        throw;
      }
    }
    try {
      for (; p != end; ++p) {
        const char c = *p;
        const ByteSteps& steps = scan.steps();
        const ByteStep s = steps.of[static_cast<unsigned char>(c)];
        // A run of one byte, as most operands are, is a byte like any other.
        if (s.step == Step::kByte ||
            (s.step == Step::kWord && p + 1 != end &&
             steps.of[static_cast<unsigned char>(p[1])].step != Step::kWord)) {
          input.readThrough(p);
          input.markNode();
          byte(c, s.kind);
          continue;
        }
        if (s.step == Step::kSkip) {
          continue;
        }
        if (s.step == Step::kNewline) {
          input.newlineAt(p);
          continue;
        }
        if (s.step == Step::kLead) {
          input.leave(p + 1);
          scan.giveBack(std::char_traits<char>::to_int_type(c), input.last());
          break;
        }
        const char* const first = p;
        p = wordEnd(p + 1, end) - 1;  // the run's last byte
        const std::string_view whole(first, static_cast<std::size_t>(p - first) + 1);
        input.readThrough(p);
        input.markNode();
        if (p + 1 != end) {
          // Most runs lie whole in the area, and are handed on from there.
          run(whole, Place{}, static_cast<std::size_t>(end - first));
        } else {
          // The run may go on past the area: its place now.
          at = input.lastRun(whole.size());
          inRun = true;
          bytes.clear();
          for (const char d : whole) {
            bytes.push(d);
          }
        }
      }
    } catch (...) {
      input.leave(p + 1);
      throw;
    }
    if (p == end) {
      input.leave(end);
    }
  }
}

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_SCANNER_H
