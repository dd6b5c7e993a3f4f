#ifndef TREE_TRAVERSAL_ERRORS_H
#define TREE_TRAVERSAL_ERRORS_H

// The errors that the libraries throw besides std::bad_alloc: an input that
// is not one expression, and a stream that cannot be read or written. Each
// is a standard exception as well, so that a caller may catch it by the
// standard type alone; each copies without throwing.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <system_error>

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

#endif  // TREE_TRAVERSAL_ERRORS_H
