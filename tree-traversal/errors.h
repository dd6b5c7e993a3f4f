#ifndef TREE_TRAVERSAL_ERRORS_H
#define TREE_TRAVERSAL_ERRORS_H

// The errors that the libraries throw besides std::bad_alloc: an input that
// is not one expression, and a stream that cannot be read or written. Each
// is a standard exception as well, so that a caller may catch it by the
// standard type alone; each copies without throwing.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace tree_traversal {

// A place in an input: a byte's offset among the bytes read, its line and
// its column, each counted from 1. Columns count bytes, as compilers count
// them, and a newline ends its line.
struct Place {
  std::uint64_t offset;
  std::uint64_t line;
  std::uint64_t column;
};

// Where and why an input is not one expression. The readers throw it as one
// of the three types below, so that a caller may catch it by this type or
// by the standard type that it is as well.
class ExpressionError {
 public:
  enum class Kind {
    // Postfix (buildTree), and prefix at the end of the input.
    kTooFewOperands,    // an operator found fewer than two operands
    kNothingToBuild,    // the input held nothing but spaces and newlines
    kOperandsLeftOver,  // more than one tree remained at the end
    // Infix (buildTreeFromInfix).
    kOperandMissing,       // an operator or ')' came, or the input ended, where an operand was due
    kOperatorMissing,      // an operand or '(' came straight after an operand or ')'
    kUnclosedParenthesis,  // a '(' was never closed
    kUnopenedParenthesis,  // a ')' closed no '('
    // Prefix (buildTreeFromPrefix).
    kTrailingInput,  // a byte came after a complete expression
    // Any notation read with a set of operators (readers.h).
    kOperatorNotInSet,  // an operator that the set leaves out
  };

  // The fault at `place`; for a fault at the end, the place just after the
  // last byte that made a node (1:1 when there was none).
  ExpressionError(
      Kind kind, std::uint64_t offset, Place place, char byte, std::uint64_t count) noexcept
      : kind_(kind), offset_(offset), place_(place), byte_(byte), count_(count) {}
  // The same, on line 1 at column `offset`.
  ExpressionError(Kind kind, std::uint64_t offset, char byte, std::uint64_t count) noexcept
      : ExpressionError(kind, offset, Place{offset, 1, offset}, byte, count) {}
  virtual ~ExpressionError() = default;
  ExpressionError(const ExpressionError&) = default;
  ExpressionError& operator=(const ExpressionError&) = default;
  ExpressionError(ExpressionError&&) = default;
  ExpressionError& operator=(ExpressionError&&) = default;

  Kind kind() const noexcept { return kind_; }

  // The 1-based offset among the bytes read of the byte at fault; for a
  // fault at the end (kNothingToBuild, kOperandsLeftOver, and the others
  // where the input ended too soon), the number of bytes read in all.
  std::uint64_t offset() const noexcept { return offset_; }

  // Where the fault is shown: the byte at fault, or for a fault at the end
  // the place just after the last byte that made a node.
  Place place() const noexcept { return place_; }
  std::uint64_t line() const noexcept { return place_.line; }
  std::uint64_t column() const noexcept { return place_.column; }

  // The byte at fault: the operator short of operands, the byte that came
  // where another was due, or the parenthesis; '\0' at the end.
  char byte() const noexcept { return byte_; }

  // For kTooFewOperands, the operands that the operator found (0 or 1); for
  // kOperandsLeftOver, the trees that remained (2 or more); otherwise 0.
  std::uint64_t count() const noexcept { return count_; }

  // For kOperandsLeftOver, the first trees that remained, left to right, at
  // most five, each as writeInfix writes it, shortened in the middle to
  // 20 bytes, "...", and 20 when longer; otherwise none.
  const std::vector<std::string>& remaining() const noexcept {
    static const std::vector<std::string> none;
    return remaining_ != nullptr ? *remaining_ : none;
  }

  // The whole token at fault, where it is longer than its first byte: a
  // number or a name that the readers of words read (readers.h); otherwise
  // the byte alone, or nothing at the end.
  std::string token() const {
    if (token_ != nullptr) {
      return *token_;
    }
    return byte_ == '\0' ? std::string() : std::string(1, byte_);
  }
  void setToken(const std::string& token) { token_ = std::make_shared<const std::string>(token); }

  // Where a reader of words read the input both ways (readers.h), and this
  // is the error of reading every byte as a token: what reading each word
  // as one operand found, for a note. Null where it was not tried, or
  // where it agrees.
  struct Words {
    Kind kind;
    Place place;
    std::string token;
    std::uint64_t count;
  };
  const Words* words() const noexcept { return words_.get(); }
  void setWords(const Words& words) { words_ = std::make_shared<const Words>(words); }

  // The message, as the standard type has it.
  virtual const char* what() const noexcept = 0;

 protected:
  void setRemaining(std::shared_ptr<const std::vector<std::string>> trees) noexcept {
    remaining_ = std::move(trees);
  }

 private:
  Kind kind_;
  std::uint64_t offset_;
  Place place_;
  char byte_;
  std::uint64_t count_;
  // Shared, so that copying the error cannot throw.
  std::shared_ptr<const std::vector<std::string>> remaining_;
  std::shared_ptr<const std::string> token_;
  std::shared_ptr<const Words> words_;
};

// Too few operands, or nothing to build ("Pop from an empty stack."), or an
// operand missing in infix ("Operand missing.").
class MissingOperands : public std::underflow_error, public ExpressionError {
 public:
  MissingOperands(Kind kind, std::uint64_t offset, Place place, char byte, std::uint64_t found)
      : std::underflow_error(kind == Kind::kOperandMissing ? "Operand missing."
                                                           : "Pop from an empty stack."),
        ExpressionError(kind, offset, place, byte, found) {}
  MissingOperands(Kind kind, std::uint64_t offset, char byte, std::uint64_t found)
      : MissingOperands(kind, offset, Place{offset, 1, offset}, byte, found) {}
  const char* what() const noexcept override { return std::underflow_error::what(); }
};

// More than the expression: operands left beside the finished tree
// ("Operands left over at end of input."), an operator missing between
// two operands in infix ("Operator missing."), or bytes after a complete
// prefix expression ("Input after a complete expression.").
class OperandsLeftOver : public std::runtime_error, public ExpressionError {
 public:
  OperandsLeftOver(Kind kind,
                   std::uint64_t offset,
                   Place place,
                   char byte,
                   std::uint64_t count,
                   std::shared_ptr<const std::vector<std::string>> remaining = nullptr)
      : std::runtime_error(kind == Kind::kOperatorMissing ? "Operator missing."
                           : kind == Kind::kTrailingInput ? "Input after a complete expression."
                                                          : "Operands left over at end of input."),
        ExpressionError(kind, offset, place, byte, count) {
    setRemaining(std::move(remaining));
  }
  OperandsLeftOver(std::uint64_t offset, std::uint64_t trees)
      : OperandsLeftOver(Kind::kOperandsLeftOver, offset, Place{offset, 1, offset}, '\0', trees) {}
  const char* what() const noexcept override { return std::runtime_error::what(); }
};

// A parenthesis without its partner in infix: "Unclosed parenthesis." or
// "Unopened parenthesis.".
class UnmatchedParenthesis : public std::runtime_error, public ExpressionError {
 public:
  UnmatchedParenthesis(Kind kind, std::uint64_t offset, Place place)
      : std::runtime_error(kind == Kind::kUnclosedParenthesis ? "Unclosed parenthesis."
                                                              : "Unopened parenthesis."),
        ExpressionError(kind, offset, place, kind == Kind::kUnclosedParenthesis ? '(' : ')', 0) {}
  const char* what() const noexcept override { return std::runtime_error::what(); }
};

// An operator that the set of operators read leaves out ("Operator not in
// the set."): set() is the set, such as "+-*/", in the order of the
// textbook's table.
class OperatorNotInSet : public std::runtime_error, public ExpressionError {
 public:
  OperatorNotInSet(Place place, char op, std::shared_ptr<const std::string> set)
      : std::runtime_error("Operator not in the set."),
        ExpressionError(Kind::kOperatorNotInSet, place.offset, place, op, 0),
        set_(std::move(set)) {}
  const char* what() const noexcept override { return std::runtime_error::what(); }
  const std::string& set() const noexcept { return *set_; }

 private:
  std::shared_ptr<const std::string> set_;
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

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_ERRORS_H
