#ifndef TREE_TRAVERSAL_READER_INPUT_H
#define TREE_TRAVERSAL_READER_INPUT_H

// How every reader of an expression takes its bytes: one at a time straight
// from the stream's buffer, with the place of each. Internal to the
// libraries: never installed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "lib/bytes.h"
#include "lib/nodes.h"
#include "lib/spill_stack.h"
#include "lib/stream_access.h"
#include "tree-traversal/errors.h"
#include "tree-traversal/tokens.h"
#include "tree-traversal/tree.h"
#include "util/Stack.h"

#if defined(__GLIBCXX__)
#include <ext/stdio_sync_filebuf.h>
#endif

struct node;  // tree.h

namespace tree_traversal {

// Makes the sentinel, once in the process, before the first tree is read.
void makeSentinel();

// What an error shows of the operands left over: the first trees, and each
// one's first and last bytes in infix.
constexpr std::uint64_t kRemainingShown = 5;
constexpr std::size_t kRemainingHead = 20;
constexpr std::size_t kRemainingTail = 20;

// A tree that remains, in infix, shortened in the middle.
std::string remainingText(const node* t);

// Lets go of the trees on `pending` (any stack of node*), `trees` of them,
// as `nodes` lets go (nodes.h), keeping the first kRemainingShown as
// remainingText writes them, for an error to show.
template <class Pending, class Nodes = HeapNodes>
std::shared_ptr<const std::vector<std::string>> remainingOf(Pending& pending,
                                                            std::uint64_t trees,
                                                            const Nodes& nodes = Nodes{}) {
  auto shown = std::make_shared<std::vector<std::string>>(
      static_cast<std::size_t>(std::min<std::uint64_t>(trees, kRemainingShown)));
  // They come off right to left.
  for (std::uint64_t index = trees; index-- > 0;) {
    node* const t = pending.pop();
    if (index < kRemainingShown) {
      try {
        (*shown)[static_cast<std::size_t>(index)] = remainingText(t);
      } catch (...) {
        nodes.drop(t);
        throw;
      }
    }
    nodes.drop(t);
  }
  return shown;
}

// No more than the place.
struct NoExtra {};

// A stack of places, as a reader reads them, each with what the reader
// keeps beside it: each place its offset alone, and each run of places on
// one line their line and where it starts, once. A place of an input on one
// line thus costs 8 bytes and its extra where the stack is as shallow as a
// balanced tree's depth, and a cell of them deeper.
template <class Extra>
class PlaceStackWith {
 public:
  // Throws std::bad_alloc, with the stack as it was, where memory is due and
  // cannot be had.
  void push(Place p, Extra extra = {}) { push(p.offset, p.line, p.offset - p.column, extra); }

  // The same, of the byte at `offset` on `line`, which starts after the
  // offset `lineStart`.
  void push(std::uint64_t offset, std::uint64_t line, std::uint64_t lineStart, Extra extra = {}) {
    entries_.push(Entry{extra, offset});
    if (size_ == 0 || line != line_.line) {
      try {
        newLine(line, lineStart);
      } catch (...) {
        entries_.pop();
        throw;
      }
    }
    ++size_;
  }

  // The place on top, and its extra where asked. The stack must not be
  // empty.
  Place pop(Extra* extra = nullptr) {
    const Entry e = entries_.pop();
    if (extra != nullptr) {
      *extra = static_cast<const Extra&>(e);
    }
    const Place p{e.offset, line_.line, e.offset - line_.start};
    if (--size_ == line_.first && size_ != 0) {
      line_ = lines_.pop();
    }
    return p;
  }

  int empty() const { return size_ == 0 ? 1 : 0; }

 private:
  // The extra as a base, so that an empty one takes no byte.
  struct Entry : Extra {
    std::uint64_t offset;
  };
  struct Line {
    std::uint64_t line;
    std::uint64_t start;  // the offset before the line's first byte
    std::uint64_t first;  // the places below the line's first
  };

  [[gnu::noinline]] void newLine(std::uint64_t line, std::uint64_t start) {
    if (size_ != 0) {
      lines_.push(line_);
    }
    line_ = {line, start, size_};
  }

  SpillStack<Entry, 64> entries_;
  SpillStack<Line, 4> lines_;  // those below the top one
  Line line_{};                // of the place on top
  std::uint64_t size_ = 0;
};

using PlaceStack = PlaceStackWith<NoExtra>;

// The C stream under a buffer that reads through C stdio, as std::cin's does
// while it is synchronised with it, or null. Such a buffer reports a failed
// read as the end of the input; only the C stream's error flag tells them
// apart.
inline std::FILE* stdioFileOf(std::streambuf* buf) {
#if defined(__GLIBCXX__)
  if (auto* const sync = dynamic_cast<__gnu_cxx::stdio_sync_filebuf<char>*>(buf)) {
    return sync->file();
  }
#endif
  static_cast<void>(buf);
  return nullptr;
}

// Reads a stream one byte at a time straight from its buffer, counting the
// bytes and the lines, and never takes a failed read for the end of the
// input.
class ReaderInput {
 public:
  using traits = std::char_traits<char>;

  explicit ReaderInput(std::istream& in)
      : access_(in,
                std::cin,
                "Cannot read standard input",
                "Cannot read input",
                std::ios_base::badbit | std::ios_base::failbit),
        file_(stdioFileOf(in.rdbuf())) {
    if (file_ != nullptr && std::ferror(file_) != 0) {
      access_.fail(0);
    }
  }

  // The next byte, or eof at the end of the input, which sets the stream's
  // eofbit. A newline ends its line.
  int next() {
    // From the get area where it holds a byte; else through the buffer's
    // own code, which may read, and so fail.
    int ch = BufferAreas::take(access_.buffer());
    if (traits::eq_int_type(ch, traits::eof())) {
      ch = access_.call([](std::streambuf& b) { return b.sbumpc(); });
    }
    if (traits::eq_int_type(ch, traits::eof())) {
      atEnd();
    } else {
      ++read_;
      if (ch == '\n') {
        newline();
      }
    }
    return ch;
  }

  // For a loop that reads the buffer's bytes itself, its place in a
  // register: a store for each byte of the buffer's pointer and of the
  // count, each waiting on the one before, would cost more than the rest
  // of the loop. The bytes that the buffer holds, filled first where it
  // holds none, as next() fills it; a buffer that keeps no area gives one
  // byte at a time, held here. The loop reads them from the first on and,
  // having read the byte at p, calls readThrough(p) before it asks for a
  // place or marks a node, newlineAt(p) where that byte is a newline, and
  // leave(q), q the first byte it has not read, before anything else
  // reads the input. Empty at the end of the input, with `ended` set, and
  // eofbit as next() sets it.
  std::string_view area(bool& ended) {
    ended = false;
    std::streambuf& b = access_.buffer();
    std::string_view bytes = BufferAreas::unread(b);
    if (bytes.empty()) {
      const int ch = access_.call([](std::streambuf& s) { return s.sbumpc(); });
      if (traits::eq_int_type(ch, traits::eof())) {
        atEnd();
        ended = true;
        return {};
      }
      // Its first byte taken already, the rest of the area follows.
      single_ = traits::to_char_type(ch);
      bytes = {&single_, 1};
    }
    areaStart_ = bytes.data();
    areaRead_ = read_;
    return bytes;
  }

  void readThrough(const char* p) {
    read_ = areaRead_ + static_cast<std::uint64_t>(p - areaStart_) + 1;
  }

  void newlineAt(const char* p) {
    readThrough(p);
    newline();
  }

  void leave(const char* next) {
    if (areaStart_ != &single_) {
      BufferAreas::takeTo(access_.buffer(), next);
    }
    read_ = areaRead_ + static_cast<std::uint64_t>(next - areaStart_);
  }

  // Bytes read so far.
  std::uint64_t read() const { return read_; }

  // The place of the byte read last, which is not a newline.
  Place last() const { return {read_, line_, read_ - lineStart_}; }

  // The place of the run of `size` bytes, on one line, that ends with the
  // byte read last.
  Place lastRun(std::size_t size) const {
    return {read_ - (size - 1), line_, read_ - lineStart_ - (size - 1)};
  }

  // Pushes the place of the byte read last, or of the run of `size` bytes
  // that ends with it, without making it: made whole, its fields would be
  // read in one load that waits on the store of the count.
  template <class Extra>
  void pushLast(PlaceStackWith<Extra>& places, std::size_t size, Extra extra) const {
    places.push(read_ - (size - 1), line_, lineStart_, extra);
  }

  // Notes the byte read last as the last one that made a node, for end().
  // Its line is noted only as the line ends, so that a node costs a store.
  void markNode() { markRead_ = read_; }

  // The place just after the last byte that made a node, on its line; 1:1
  // where none has.
  Place end() const {
    if (markRead_ == 0) {
      return {0, 1, 1};
    }
    const bool onThisLine = markRead_ > lineStart_;
    const std::uint64_t start = onThisLine ? lineStart_ : markLineStart_;
    return {markRead_ + 1, onThisLine ? line_ : markLine_, markRead_ - start + 1};
  }

 private:
  void newline() {
    if (markRead_ > lineStart_) {
      markLine_ = line_;
      markLineStart_ = lineStart_;
    }
    ++line_;
    lineStart_ = read_;
  }

  [[gnu::noinline]] void atEnd() {
    if (file_ != nullptr && std::ferror(file_) != 0) {
      access_.failLastCall();
    }
    setQuietly(access_.stream(), std::ios_base::eofbit);
  }

  BufferAccess access_;
  std::FILE* const file_;
  // The count of bytes is stored for every byte, and lies apart from the
  // line: a read of both at once, as the place is made, would wait on that
  // store.
  std::uint64_t read_ = 0;
  std::uint64_t markRead_ = 0;  // the last byte that made a node
  std::uint64_t line_ = 1;
  std::uint64_t lineStart_ = 0;  // the bytes read before the current line
  std::uint64_t markLine_ = 1;   // where the marked byte's line was left
  std::uint64_t markLineStart_ = 0;
  // The area that a loop reads (area()): where it starts, the bytes read
  // before it, and the byte taken to fill it where it is not the buffer's.
  const char* areaStart_ = nullptr;
  std::uint64_t areaRead_ = 0;
  char single_ = '\0';
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_READER_INPUT_H
