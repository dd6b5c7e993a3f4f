#ifndef TREE_TRAVERSAL_EXPRESSION_INPUT_H
#define TREE_TRAVERSAL_EXPRESSION_INPUT_H

// tree-walk's input from a file descriptor, an expression at a time: the
// whole input, or each line of it. Internal to the programs: never
// installed.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

#include "programs/fd_buffers.h"

namespace tree_traversal {

// What is known of the line that holds a fault: bytes around it, from the
// column `from`, and whether they run to the line's end.
struct LineAround {
  std::string line;
  std::uint64_t from = 1;
  bool toEnd = false;
};

// Reads in blocks and keeps the last two, so that the bytes just before a
// fault are still there to be shown beside it. As a stream buffer it gives
// one expression: to the end of the input, or in line mode to the end of
// the line, whose newline it takes and leaves out. It keeps each
// expression's first kHead bytes too. A failed read throws, with its system
// error, so that the reader reports it rather than taking it for the end.
class ExpressionInput : public std::streambuf {
 public:
  static constexpr std::size_t kBlock = std::size_t{64} << 10;
  static constexpr std::size_t kHead = std::size_t{64} << 10;
  // The most that is read on past a fault, without waiting, to show its
  // line: however wide the terminal, no error waits for more than that.
  static constexpr std::size_t kReadOn = std::size_t{4} << 10;

  ExpressionInput(int fd, bool lines) : fd_(fd), lines_(lines) {}

  // Starts the next expression, skipping what is left of the last one;
  // false at the end of the input.
  bool next() {
    if (started_) {
      // The whole input was the one expression.
      if (!lines_) {
        return false;
      }
      skipRest();
      if (atInputEnd()) {
        return false;
      }
      ++line_;
    }
    started_ = true;
    ended_ = false;
    start_ = position();
    head_.clear();
    bytes_ = 0;
    return true;
  }

  // The current expression's first bytes, as many as kHead.
  std::string_view head() const { return head_; }

  // The whole of the current expression, where every byte of it is known
  // and it is no longer than kHead: read to its end, or found to end in
  // what was read on past a fault. Empty where it is not.
  bool wholeKnown(std::string& whole) const {
    std::uint64_t end = 0;
    if (lines_) {
      std::uint64_t at = std::max(start_, knownStart());
      while (at < knownEnd() && byteAt(at) != '\n') {
        ++at;
      }
      if (at == knownEnd() && !atEnd_) {
        return false;
      }
      end = at;
    } else if (atEnd_) {
      end = knownEnd();
    } else {
      return false;
    }
    if (start_ < knownStart() || end - start_ > kHead) {
      return false;
    }
    whole.clear();
    for (std::uint64_t at = start_; at < end; ++at) {
      whole += byteAt(at);
    }
    return true;
  }

  // The line of the input that the current expression starts on.
  std::uint64_t firstLine() const { return line_; }

  // After a fault at byte `offset` of the current expression (from 1), in
  // column `column` of its line: reads on, only as far as bytes are there
  // without waiting, to the end of that line or kReadOn bytes past the
  // fault, and gives what is known of the line around the fault.
  LineAround lineAround(std::uint64_t offset, std::uint64_t column) {
    LineAround around;
    if (offset == 0) {
      return around;  // no byte is at fault
    }
    const std::uint64_t fault = start_ + offset - 1;
    readOnAround(fault);
    const std::uint64_t knownFrom = knownStart();
    const std::uint64_t knownTo = knownEnd();
    if (fault < knownFrom || fault > knownTo) {
      return around;
    }
    // Back to the line's start, forward to its end, within what is known.
    const std::uint64_t floor = std::max(knownFrom, fault >= kReadOn ? fault - kReadOn : 0);
    std::uint64_t from = fault;
    while (from > floor && byteAt(from - 1) != '\n' && from > start_) {
      --from;
    }
    std::uint64_t to = fault;
    const std::uint64_t ceiling = std::min(knownTo, fault + kReadOn);
    while (to < ceiling && byteAt(to) != '\n') {
      ++to;
    }
    around.toEnd = (to < knownTo && byteAt(to) == '\n') || (to == knownTo && atEnd_);
    for (std::uint64_t at = from; at < to; ++at) {
      around.line += byteAt(at);
    }
    around.from = column - (fault - from);
    return around;
  }

 protected:
  int_type underflow() override {
    if (ended_) {
      return traits_type::eof();
    }
    if (used_ == filled_[current_] && !refill()) {
      ended_ = true;
      return traits_type::eof();
    }
    char* const block = blocks_[current_].data();
    std::size_t end = filled_[current_];
    if (lines_) {
      const void* const newline = std::memchr(block + used_, '\n', end - used_);
      if (newline == block + used_) {
        ++used_;  // the newline ends the line, and is no byte of it
        ended_ = true;
        return traits_type::eof();
      }
      if (newline != nullptr) {
        end = static_cast<std::size_t>(static_cast<const char*>(newline) - block);
      }
    }
    if (head_.size() < kHead) {
      head_.append(block + used_, std::min(end - used_, kHead - head_.size()));
    }
    setg(block + used_, block + used_, block + end);
    bytes_ += end - used_;
    used_ = end;
    return traits_type::to_int_type(block[gptr() - block]);
  }

 private:
  // Bytes of the input given out by the get area so far, and read.
  std::uint64_t position() const {
    return blockStart_[current_] + used_ - static_cast<std::uint64_t>(egptr() - gptr());
  }
  bool atInputEnd() { return used_ == filled_[current_] && !refill(); }
  std::uint64_t knownStart() const {
    const std::size_t other = 1 - current_;
    return filled_[other] > 0 && blockStart_[other] + filled_[other] == blockStart_[current_]
               ? blockStart_[other]
               : blockStart_[current_];
  }
  std::uint64_t knownEnd() const { return blockStart_[current_] + filled_[current_]; }
  char byteAt(std::uint64_t at) const {
    const std::size_t block = at >= blockStart_[current_] ? current_ : 1 - current_;
    return blocks_[block][static_cast<std::size_t>(at - blockStart_[block])];
  }

  // Skips what is left of the current expression.
  void skipRest() {
    while (!ended_) {
      setg(nullptr, nullptr, nullptr);
      if (traits_type::eq_int_type(underflow(), traits_type::eof())) {
        break;
      }
    }
    setg(nullptr, nullptr, nullptr);
  }

  // Reads the next block into the other buffer; false at the end.
  bool refill() {
    if (atEnd_) {
      return false;
    }
    const std::size_t next = 1 - current_;
    const std::size_t got = readInto(blocks_[next].data(), kBlock, true);
    if (got == 0) {
      atEnd_ = true;
      return false;
    }
    blockStart_[next] = blockStart_[current_] + filled_[current_];
    filled_[next] = got;
    current_ = next;
    used_ = 0;
    return true;
  }

  // Reads on past a fault, where the current block has room: what is there
  // without waiting, kReadOn bytes past the fault at most; in line mode to
  // the line's end. (In a whole input, a byte or none past the line's end
  // tells whether the expression ends with it.)
  void readOnAround(std::uint64_t fault) {
    for (;;) {
      const std::uint64_t end = knownEnd();
      const char* const block = blocks_[current_].data();
      const std::uint64_t at = std::max(fault, blockStart_[current_]) - blockStart_[current_];
      if (at > filled_[current_]) {
        return;  // past what was read: the reader has not got there
      }
      const auto from = static_cast<std::size_t>(at);
      const bool lineDone = std::memchr(block + from, '\n', filled_[current_] - from) != nullptr;
      if (atEnd_ || (lines_ && lineDone) || end >= fault + kReadOn || filled_[current_] == kBlock) {
        return;
      }
      const std::size_t got = readInto(blocks_[current_].data() + filled_[current_],
                                       std::min(kBlock - filled_[current_], kReadOn),
                                       false);
      if (got == 0) {
        return;
      }
      // The get area ends where it did: the rest is given out later.
      filled_[current_] += got;
    }
  }

  // Reads into buf, waiting for bytes or not; 0 at the end, or where none
  // are there without waiting.
  std::size_t readInto(char* buf, std::size_t size, bool wait) {
    if (!wait) {
      pollfd p{fd_, POLLIN, 0};
      int ready = 0;
      do {
        ready = poll(&p, 1, 0);
      } while (ready < 0 && errno == EINTR);
      if (ready <= 0 || (p.revents & (POLLIN | POLLHUP)) == 0) {
        return 0;
      }
    }
    const std::size_t n = readRetried(fd_, buf, size);
    if (n == 0) {
      atEnd_ = true;
    }
    return n;
  }

  int fd_;
  bool lines_;
  bool started_ = false;
  bool ended_ = false;  // the current expression has been read to its end
  bool atEnd_ = false;  // the input has
  std::uint64_t line_ = 1;
  std::uint64_t start_ = 0;  // the input's bytes before the current expression
  std::string head_;
  std::array<std::array<char, kBlock>, 2> blocks_;  // never read before it is written
  std::array<std::uint64_t, 2> blockStart_{};       // each block's first byte's offset
  std::array<std::size_t, 2> filled_{};
  std::size_t current_ = 0;
  std::size_t used_ = 0;     // the current block's bytes given to get areas
  std::uint64_t bytes_ = 0;  // the current expression's bytes given out
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_EXPRESSION_INPUT_H
