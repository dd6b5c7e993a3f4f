#ifndef TESTS_TREE_SUPPORT_H
#define TESTS_TREE_SUPPORT_H

// What the in-process tests share: streams over bytes, outputs that fail on
// cue, small stacks, and expectations worked out without the code under
// test.
#include <array>
#include <cstddef>
#include <functional>
#include <ios>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>

#include "tree-traversal/readers.h"
#include "tree-traversal/tree.h"

namespace support {

// The given bytes, read in place; they must outlive it. Allocates nothing.
class BytesBuffer : public std::streambuf {
 public:
  explicit BytesBuffer(const std::string& bytes);
  explicit BytesBuffer(std::string&& bytes) = delete;  // would not outlive it
};

// An input stream over the given bytes, read in place; they must outlive it.
// Allocates nothing.
class BytesIn : public std::istream {
 public:
  explicit BytesIn(const std::string& bytes);
  explicit BytesIn(std::string&& bytes) = delete;  // would not outlive it

 private:
  BytesBuffer bytes_;
};

// Feeds standard input from the given bytes, read in place, for as long as
// it lives; the bytes must outlive it. Allocates nothing.
class StdinFrom {
 public:
  explicit StdinFrom(const std::string& bytes);
  explicit StdinFrom(std::string&& bytes) = delete;  // would not outlive it
  ~StdinFrom();
  StdinFrom(const StdinFrom&) = delete;
  StdinFrom& operator=(const StdinFrom&) = delete;

 private:
  BytesBuffer input_;
  std::streambuf* saved_;
};

// An output stream that throws away what is written to it, through a buffer
// of its own, so it costs a full buffer's worth at a time and allocates
// nothing.
class Discarded : public std::ostream {
 public:
  Discarded();

 private:
  class Sink : public std::streambuf {
   public:
    Sink();

   protected:
    int_type overflow(int_type c) override;

   private:
    std::array<char, 1 << 16> buf_{};
  };
  Sink sink_;
};

// A buffer that throws from its first read and its first write: a stream
// failure with the system error `err`, as a file's buffer may throw, or,
// where `err` is 0, anything else (std::logic_error "the buffer's own").
class ThrowingBuffer : public std::streambuf {
 public:
  explicit ThrowingBuffer(int err) : err_(err) {}

 protected:
  int_type underflow() override { fail(); }
  int_type overflow(int_type /*c*/) override { fail(); }

 private:
  [[noreturn]] void fail() const;

  int err_;
};

// An unbuffered output that takes the first `budget` bytes and fails every
// write after them as a full device does (errno ENOSPC); one that takes
// every byte can fail the flush instead (errno EIO). Quietly, it fails the
// same way without setting errno, as a buffer of the caller's own may. It
// notes what it took, how many bytes it was offered in all, and how many
// after its first failure.
class FailingOutput : public std::streambuf {
 public:
  enum class Fails { kWrite, kFlush };
  enum class Errno { kSet, kUntouched };
  FailingOutput(std::size_t budget, Fails fails, Errno err = Errno::kSet);

  const std::string& taken() const { return taken_; }
  std::size_t offered() const { return offered_; }
  std::size_t handedAfterFailure() const { return handedAfterFailure_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  void failWith(int err);

  std::size_t budget_;
  Fails fails_;
  Errno errno_;
  bool failed_ = false;
  std::string taken_;
  std::size_t offered_ = 0;
  std::size_t handedAfterFailure_ = 0;
};

// Runs f on a thread of its own whose stack is the given size, far too
// small for a recursion as deep as the trees that the tests walk, and waits
// for it.
void onSmallStack(std::size_t stackBytes, const std::function<void()>& f);

// Runs f with the stream (std::cin or std::cout) on the given buffer.
// Afterwards the stream has its own buffer back and a clear state, even if
// f throws.
void redirect(std::ios& stream, std::streambuf& buffer, const std::function<void()>& f);

// Runs buildTree over the given bytes, in postfix or the notation given.
node* buildFrom(const std::string& bytes);
node* buildFrom(const std::string& bytes, tree_traversal::Notation from);

// What f writes to standard output.
std::string captureStdout(const std::function<void()>& f);

// A tree's listings in each order.
std::string postorderOf(const node* root);
std::string preorderOf(const node* root);
std::string inorderOf(const node* root);
std::string levelorderOf(const node* root);

// The expected listing of the given nodes in order: each one framed by
// spaces, then a line end.
std::string framed(const std::string& nodes);

// A small tree written as a prefix term: a leaf is its character, an
// operator "(+ left right)". A child that is neither s_z nor a real node
// shows as "?". Recursive: meant for the few levels a test writes by hand.
std::string describe(const node* t);

// Makes sure that the sentinel exists, so that what a test counts from here
// on is the code under test's alone.
void ensureSentinel();

// What buildTree must make of the given bytes, worked out by counting the
// subtrees pending rather than by building anything.
struct Expected {
  enum Kind { kTree, kTooFewOperands, kLeftOver } kind;
};
Expected expectedBuild(const std::string& bytes);

// The bytes that become nodes: all but spaces and newlines.
std::string nodeBytes(const std::string& bytes);

// Reads a preorder listing back as a prefix expression ('+' and '*' take two
// operands, every other byte is one) and builds its tree over the current
// s_z. Null unless the listing is framed as visit frames nodes and its
// nodes make exactly one tree.
node* rebuildFromPreorder(const std::string& listing);

}  // namespace support

#endif  // TESTS_TREE_SUPPORT_H
