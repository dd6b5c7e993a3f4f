#ifndef TREE_TRAVERSAL_EXPRESSION_INPUT_H
#define TREE_TRAVERSAL_EXPRESSION_INPUT_H

// tree-walk's input from a file descriptor, an expression at a time: the
// whole input, or each line of it. Internal to the programs: never
// installed.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ios>
#include <new>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

#include "programs/fd_buffers.h"
#include "tree-traversal/lines.h"

namespace tree_traversal {

// What is known of the line that holds a fault: bytes around it, from the
// column `from`, and whether they run to the line's end.
struct LineAround {
  std::string line;
  std::uint64_t from = 1;
  bool toEnd = false;
};

// Reads in blocks and keeps the last two, so that the bytes just before a
// fault are still there to be shown beside it. A fault further back, as a
// parenthesis never closed at the start of a long line, is shown from the
// input read again: a file's own bytes, or those of a pipe, which it keeps
// in a temporary file as it reads them, so that memory stays bounded
// however long the line. As a stream buffer it gives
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

  ExpressionInput(int fd, bool lines) : fd_(fd), lines_(lines) { openBack(); }
  ~ExpressionInput() override {
    if (ownsBack_) {
      close(back_);
    }
  }
  ExpressionInput(const ExpressionInput&) = delete;
  ExpressionInput& operator=(const ExpressionInput&) = delete;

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

  // Whether the current line is a comment (lines.h): its first byte that
  // is no blank is '#'. Reads the line's first block, if it has not been,
  // and looks no further: a line of more blanks than a block holds is none.
  bool commentLine() {
    if (!lines_ || traits_type::eq_int_type(sgetc(), traits_type::eof())) {
      return false;
    }
    std::string_view bytes(gptr(), static_cast<std::size_t>(egptr() - gptr()));
    if (start_ == 0 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
      bytes.remove_prefix(3);  // a byte-order mark
    }
    return isCommentLine(bytes);
  }

  // Makes the exercise's number that begins the current line blanks, as
  // --sheet writes it (blankSheetNumber, lines.h), so that the line reads
  // as its expression with the places of the line. Looks in the line's
  // first block alone, as commentLine does.
  void blankSheetNumber() {
    if (!lines_ || traits_type::eq_int_type(sgetc(), traits_type::eof())) {
      return;
    }
    char* from = gptr();
    if (start_ == 0 &&
        std::string_view(from, static_cast<std::size_t>(egptr() - from)).substr(0, 3) ==
            "\xEF\xBB\xBF") {
      from += 3;  // a byte-order mark
    }
    if (tree_traversal::blankSheetNumber(from, static_cast<std::size_t>(egptr() - from))) {
      // The head holds the same bytes, from the line's start.
      const std::size_t at = static_cast<std::size_t>(from - gptr());
      if (head_.size() > at) {
        tree_traversal::blankSheetNumber(head_.data() + at, head_.size() - at);
      }
    }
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

  // The whole of the current expression read again, where the input can
  // be read again (a file, or a pipe kept in a temporary file) and it holds
  // at most `most` bytes: for a fault found once it is read whole, as a
  // value's, whose place takes every byte before it. False where it cannot
  // be, memory for it too.
  bool readAgain(std::string& whole, std::uint64_t most) const {
    if (bytes_ > most) {
      return false;
    }
    try {
      return readBack(start_, start_ + bytes_, whole);
    } catch (const std::bad_alloc&) {
      return false;
    }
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
    if (fault > knownTo) {
      return around;
    }
    // What lies before the blocks, read again where the input can be.
    const std::uint64_t lowest = std::max(start_, fault >= kReadOn ? fault - kReadOn : 0);
    std::string back;
    std::uint64_t backFrom = knownFrom;
    if (lowest < knownFrom && readBack(lowest, std::min(knownFrom, fault + kReadOn + 1), back)) {
      backFrom = lowest;
    }
    if (fault < backFrom) {
      return around;
    }
    const auto byte = [&](std::uint64_t at) {
      return at >= knownFrom ? byteAt(at) : back[static_cast<std::size_t>(at - backFrom)];
    };
    // Back to the line's start, forward to its end, within what is known.
    const std::uint64_t floor = std::max(backFrom, fault >= kReadOn ? fault - kReadOn : 0);
    std::uint64_t from = fault;
    while (from > floor && byte(from - 1) != '\n' && from > start_) {
      --from;
    }
    std::uint64_t to = fault;
    const std::uint64_t ceiling = std::min(knownTo, fault + kReadOn);
    while (to < ceiling && byte(to) != '\n') {
      ++to;
    }
    around.toEnd = (to < knownTo && byte(to) == '\n') || (to == knownTo && atEnd_);
    for (std::uint64_t at = from; at < to; ++at) {
      around.line += byte(at);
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
    keep(blocks_[next].data(), got, knownEnd());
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
      keep(blocks_[current_].data() + filled_[current_], got, end);
      // The get area ends where it did: the rest is given out later.
      filled_[current_] += got;
    }
  }

  // Where the bytes already read can be read again: a regular file itself,
  // from where its reading began; for a pipe or a device, an unnamed
  // temporary file that holds them; nothing at a terminal, whose lines are
  // short and all kept, or where no temporary file can be made.
  void openBack() {
    struct stat st {};
    if (fstat(fd_, &st) != 0) {
      return;  // a closed input: its read will say so
    }
    if (S_ISREG(st.st_mode)) {
      const off_t at = lseek(fd_, 0, SEEK_CUR);
      if (at >= 0) {
        back_ = fd_;
        backBase_ = static_cast<std::uint64_t>(at);
      }
      return;
    }
    if (isatty(fd_) != 0) {
      return;
    }
    const char* dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0') {
      dir = "/tmp";
    }
    const int saved = errno;  // no file to keep the bytes in is no error
    const int made = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Never as a standard stream that the caller has closed: moved above
    // them.
    back_ =
        made >= 0 && made <= STDERR_FILENO ? fcntl(made, F_DUPFD_CLOEXEC, STDERR_FILENO + 1) : made;
    if (made >= 0 && made != back_) {
      close(made);
    }
    ownsBack_ = back_ >= 0;
    errno = saved;
  }

  // Keeps `n` bytes read from a pipe, the input's from `at`, where they can
  // be read again; a write that fails ends the keeping, and only costs the
  // faults far back their excerpt.
  void keep(const char* buf, std::size_t n, std::uint64_t at) {
    if (!ownsBack_) {
      return;
    }
    const int saved = errno;
    while (n > 0) {
      const ssize_t w = pwrite(back_, buf, n, static_cast<off_t>(at));
      if (w < 0 && errno == EINTR) {
        continue;
      }
      if (w <= 0) {
        close(back_);
        back_ = -1;
        ownsBack_ = false;
        break;
      }
      buf += w;
      n -= static_cast<std::size_t>(w);
      at += static_cast<std::uint64_t>(w);
    }
    errno = saved;
  }

  // The input's bytes [from, to), read again; false where they cannot be.
  bool readBack(std::uint64_t from, std::uint64_t to, std::string& bytes) const {
    if (back_ < 0) {
      return false;
    }
    const int saved = errno;
    bytes.assign(static_cast<std::size_t>(to - from), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t r = pread(back_,
                              bytes.data() + got,
                              bytes.size() - got,
                              static_cast<off_t>(backBase_ + from + got));
      if (r < 0 && errno == EINTR) {
        continue;
      }
      if (r <= 0) {
        break;
      }
      got += static_cast<std::size_t>(r);
    }
    errno = saved;
    return got == bytes.size();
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
  int back_ = -1;               // where the bytes read can be read again
  bool ownsBack_ = false;       // a temporary file of ours
  std::uint64_t backBase_ = 0;  // the input's first byte's offset there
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
