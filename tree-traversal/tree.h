#ifndef TREE_TRAVERSAL_TREE_H
#define TREE_TRAVERSAL_TREE_H

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <system_error>

// A node of an expression's parse tree. An operator ('+' or '*') has two real
// children; every other character is an operand, a leaf. A missing child is
// never null: it is s_z.
struct node {
  char info;
  node* l;
  node* r;
};

// The sentinel that stands for every missing child; its own l and r point to
// itself and its info is '\0', never shown. Null until the first buildTree
// makes it, exactly once however many threads build their first trees at
// the same time; every later buildTree uses the same one, so every tree
// built through this copy of the library stays valid input to every walk.
// It is never released.
extern node* s_z;

// Where and why an input is not one postfix expression. buildTree throws it
// as one of the two types below, so that a caller may catch it by this type
// or by the standard type that it is as well.
class ExpressionError {
 public:
  enum class Kind {
    kTooFewOperands,    // an operator found fewer than two operands
    kNothingToBuild,    // the input held nothing but spaces and newlines
    kOperandsLeftOver,  // more than one tree remained at the end
  };

  ExpressionError(Kind kind, std::uint64_t offset, char byte, std::uint64_t count) noexcept
      : kind_(kind), offset_(offset), byte_(byte), count_(count) {}
  virtual ~ExpressionError() = default;
  ExpressionError(const ExpressionError&) = default;
  ExpressionError& operator=(const ExpressionError&) = default;
  ExpressionError(ExpressionError&&) = default;
  ExpressionError& operator=(ExpressionError&&) = default;

  Kind kind() const noexcept { return kind_; }

  // For kTooFewOperands, the operator's 1-based offset among the bytes read;
  // otherwise the number of bytes read in all.
  std::uint64_t offset() const noexcept { return offset_; }

  // For kTooFewOperands, the operator ('+' or '*'); otherwise '\0'.
  char byte() const noexcept { return byte_; }

  // For kTooFewOperands, the operands that the operator found (0 or 1); for
  // kOperandsLeftOver, the trees that remained (2 or more); otherwise 0.
  std::uint64_t count() const noexcept { return count_; }

  // The message, as the standard type has it.
  virtual const char* what() const noexcept = 0;

 private:
  Kind kind_;
  std::uint64_t offset_;
  char byte_;
  std::uint64_t count_;
};

// Too few operands, or nothing to build: "Pop from an empty stack.".
class MissingOperands : public std::underflow_error, public ExpressionError {
 public:
  MissingOperands(Kind kind, std::uint64_t offset, char byte, std::uint64_t found)
      : std::underflow_error("Pop from an empty stack."),
        ExpressionError(kind, offset, byte, found) {}
  const char* what() const noexcept override { return std::underflow_error::what(); }
};

// Operands left beside the finished tree: "Operands left over at end of
// input.".
class OperandsLeftOver : public std::runtime_error, public ExpressionError {
 public:
  OperandsLeftOver(std::uint64_t offset, std::uint64_t trees)
      : std::runtime_error("Operands left over at end of input."),
        ExpressionError(Kind::kOperandsLeftOver, offset, '\0', trees) {}
  const char* what() const noexcept override { return std::runtime_error::what(); }
};

// A stream that could not be read or written. what() is the message in full,
// such as "Cannot read input: Is a directory."; code() is the system's
// error, EIO where no system call failed.
class StreamError : public std::system_error {
 public:
  StreamError(int err, const std::string& message)
      : std::system_error(err, std::system_category()), message_(message) {}
  const char* what() const noexcept override { return message_.what(); }

 private:
  // The text, held as the standard exceptions hold theirs, so that copying
  // the error cannot throw.
  std::runtime_error message_;
};

// Reads a postfix expression from `in` to its end and returns the root of
// its parse tree, always a real node, which the caller owns (releaseTree).
// Spaces and newlines are skipped; every other character is an operator or
// a one-character operand. Reads the stream's buffer directly, one character
// at a time, and leaves the stream at its end with eofbit set. Throws,
// after releasing every node it made:
//  - MissingOperands, a std::underflow_error ("Pop from an empty stack."),
//    when an operator lacks operands or there is nothing to build;
//  - OperandsLeftOver, a std::runtime_error ("Operands left over at end of
//    input."), when operands remain besides the root;
//  - StreamError, a std::system_error ("Cannot read input: " and the reason,
//    a full stop; "standard input" in place of "input" for std::cin), when
//    a read fails or `in` has failed already (badbit or failbit). The reason
//    is the failed call's, or "Input/output error" where no system call
//    failed; `in` is then left bad. A stdio buffer's error (std::cin
//    synchronised with C stdio) counts as well. Whatever else the stream's
//    buffer throws goes on unchanged, and `in` is left bad;
//  - std::bad_alloc when memory runs out.
// A call that succeeds leaves errno as it found it. Distinct trees may be
// built on different threads at the same time, from distinct streams.
node* buildTree(std::istream& in);

// The same from std::cin.
node* buildTree();

// Releases every node of a tree that buildTree returned, but never the
// sentinel; null and s_z are empty trees. Takes constant extra space and no
// recursion, so it works at any depth and cannot fail.
void releaseTree(node* t) noexcept;

#endif  // TREE_TRAVERSAL_TREE_H
