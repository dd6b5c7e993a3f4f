// A text file's lines as people write them.
#include "tree-traversal/lines.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/blanks.h"
#include "lib/reader_input.h"

namespace tree_traversal {

namespace {

// Where the first byte that is not a blank stands, or the line's end.
std::size_t firstNonBlank(std::string_view line) {
  // A blank can be several bytes, so the scan steps by whole blanks and stops at the first place
  // where blankAt gives 0. An empty line gives 0, which is also its size.
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t blank = blankAt(line, at);
    if (blank == 0) {
      break;
    }
    at += blank;
  }
  return at;
}

}  // namespace

// Gives the blank's length in bytes, or 0 for no blank. The caller must keep `at` below the line's
// size, since line[at] is read unchecked.
std::size_t blankAt(std::string_view line, std::size_t at) {
  const char c = line[at];
  if (c == ' ' || c == '\t' || c == '\r') {
    return 1;
  }
  for (const std::string_view blank : kWideBlanks) {
    // The comparison takes no more than what is left of the line, so a wide blank cut short by the
    // line's end does not match.
    if (line.compare(at, blank.size(), blank) == 0) {
      return blank.size();
    }
  }
  return 0;
}

bool isBlankLine(std::string_view line) { return firstNonBlank(line) == line.size(); }

bool isCommentLine(std::string_view line) {
  const std::size_t at = firstNonBlank(line);
  // The bound comes first: in a blank line `at` is the size, and there is no byte to read.
  return at < line.size() && line[at] == '#';
}

// The file's bytes, or where it begins with UTF-16's byte-order mark, as
// older Windows editors save "Unicode", its text as UTF-8; a unit that
// UTF-16 cannot hold (a lone surrogate) as U+FFFD.
class LineReader::Input {
 public:
  using traits = std::char_traits<char>;
  explicit Input(std::istream& in) : reader_(in) {}

  // Gives one byte as 0 to 255, or eof, as a stream's get does. Bytes in pending_ go out before
  // anything more is read.
  int next() {
    if (!started_) {
      start();
    }
    if (at_ < pending_.size()) {
      return traits::to_int_type(pending_[at_++]);
    }
    if (order_ == Order::kBytes) {
      return reader_.next();
    }
    pending_.clear();
    at_ = 0;
    const int unit = unitOf();
    if (unit < 0) {
      return traits::eof();
    }
    std::uint32_t code = static_cast<std::uint32_t>(unit);
    if (code >= 0xD800 && code < 0xDC00) {
      const int low = unitOf();
      if (low >= 0xDC00 && low < 0xE000) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
      } else {
        code = 0xFFFD;
        held_ = low;  // not the low half: a unit of its own
      }
    } else if (code >= 0xDC00 && code < 0xE000) {
      code = 0xFFFD;
    }
    encode(code);
    return traits::to_int_type(pending_[at_++]);
  }

 private:
  enum class Order { kBytes, kLittle, kBig };

  void start() {
    started_ = true;
    const int a = reader_.next();
    if (traits::eq_int_type(a, traits::eof())) {
      return;
    }
    const int b = reader_.next();
    if ((a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF)) {
      order_ = a == 0xFF ? Order::kLittle : Order::kBig;
      return;
    }
    // No mark, so the two bytes are text and have to be handed out before the reader's next one. A
    // mark is dropped instead.
    pending_ += traits::to_char_type(a);
    if (!traits::eq_int_type(b, traits::eof())) {
      pending_ += traits::to_char_type(b);
    }
  }

  // The next UTF-16 unit, or -1 at the end; a last odd byte is U+FFFD.
  int unitOf() {
    if (held_ >= 0) {
      const int unit = held_;
      held_ = -1;
      return unit;
    }
    const int a = reader_.next();
    if (traits::eq_int_type(a, traits::eof())) {
      return -1;
    }
    const int b = reader_.next();
    if (traits::eq_int_type(b, traits::eof())) {
      return 0xFFFD;
    }
    return order_ == Order::kLittle ? a | (b << 8) : (a << 8) | b;
  }

  void encode(std::uint32_t code) {
    const auto put = [this](std::uint32_t byte) { pending_ += static_cast<char>(byte); };
    if (code < 0x80) {
      put(code);
    } else if (code < 0x800) {
      // U+00E9 becomes C3 A9: the top bits 3 go into the lead byte, the low six bits 0x29 into the
      // second.
      put(0xC0 | (code >> 6));
      put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      put(0xE0 | (code >> 12));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    } else {
      put(0xF0 | (code >> 18));
      put(0x80 | ((code >> 12) & 0x3F));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    }
  }

  ReaderInput reader_;
  bool started_ = false;
  Order order_ = Order::kBytes;
  std::string pending_;
  std::size_t at_ = 0;
  // A unit read too early by next(), or -1 for none. At the end of the input the -1 from unitOf
  // lands here and rightly holds nothing.
  int held_ = -1;
};

LineReader::LineReader(std::istream& in, Lines lines)
    : input_(std::make_unique<Input>(in)), given_(lines) {}

// Defined here, where Input is complete, as the unique_ptr needs to destroy it.
LineReader::~LineReader() = default;

// Overwrites a number such as "12." or "3)" with spaces, so the length and the columns of the rest
// stay: "3) 4 + 5" becomes "   4 + 5". True if it did.
bool blankSheetNumber(char* line, std::size_t size) {
  const std::string_view text(line, size);
  const std::size_t start = firstNonBlank(text);
  std::size_t at = start;
  while (at < size && at - start < 9 && text[at] >= '0' && text[at] <= '9') {
    ++at;
  }
  // A blank must follow the mark, so "1.5" is left alone, as is a mark that ends the line. A tenth
  // digit stands where the mark should be and fails too.
  if (at == start || at + 1 >= size || (text[at] != '.' && text[at] != ')') ||
      blankAt(text, at + 1) == 0) {
    return false;
  }
  std::fill(line + start, line + at + 1, ' ');
  return true;
}

bool LineReader::next(TextLine& line) {
  using traits = std::char_traits<char>;
  while (!ended_) {
    line.text.clear();
    int ch = input_->next();
    if (traits::eq_int_type(ch, traits::eof())) {
      ended_ = true;
      break;
    }
    while (!traits::eq_int_type(ch, traits::eof()) && ch != '\n') {
      // Counts bytes after any change to UTF-8, newlines included. Exactly limit_ bytes still
      // pass; the line that goes over is dropped and not counted in lines_.
      if (++bytes_ > limit_) {
        cut_ = true;
        ended_ = true;
        return false;
      }
      line.text += traits::to_char_type(ch);
      ch = input_->next();
    }
    ++bytes_;  // the newline
    // A last line without a newline is still given; the next call then ends at once.
    ended_ = traits::eq_int_type(ch, traits::eof());
    ++lines_;
    if (!line.text.empty() && line.text.back() == '\r') {
      line.text.pop_back();
    }
    if (lines_ == 1 && line.text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      line.text.erase(0, 3);
    }
    if (given_ == Lines::kEvery) {
      // The number counts skipped lines too, so it is the line's place in the file.
      line.number = lines_;
      return true;
    }
    if (!isBlankLine(line.text) && !isCommentLine(line.text)) {
      blankSheetNumber(line.text.data(), line.text.size());
      line.number = lines_;
      return true;
    }
  }
  return false;
}

AnswerLines readAnswerLines(std::istream& in) {
  AnswerLines read;
  LineReader reader(in, LineReader::Lines::kEvery);
  reader.limit(kMostAnswerBytes);
  for (TextLine line; reader.next(line);) {
    read.lines.push_back(line);
  }
  // The line that was cut is not in lines(), hence the 1 added; the shift by 20 turns bytes into
  // MiB.
  if (reader.cut()) {
    read.cut = "stopped at line " + std::to_string(reader.lines() + 1) + ", past " +
               std::to_string(kMostAnswerBytes >> 20) + " MiB";
  }
  return read;
}

}  // namespace tree_traversal
