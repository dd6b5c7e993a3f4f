#ifndef TREE_TRAVERSAL_VALUES_H
#define TREE_TRAVERSAL_VALUES_H

// The value of an expression, exact: integers and fractions in lowest
// terms, each numerator and denominator a signed 64-bit integer, so that
// every value whose terms lie within +-(2^63 - 1) is exact and any step
// beyond is an error, never a wrong value.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tree-traversal/errors.h"
#include "tree-traversal/kinds.h"
#include "tree-traversal/tree.h"

namespace tree_traversal {

// A fraction in lowest terms, its denominator positive: 7/2, -1/3, 37/1.
struct Fraction {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
  friend bool operator==(const Fraction& a, const Fraction& b) {
    return a.numerator == b.numerator && a.denominator == b.denominator;
  }
};

// The value of a number's token, as tokens.h reads one (12, 3.5, .5,
// 1.000), and where `sign` is allowed, as --let takes it, with a '-'
// before it, or a fraction of such a number over a whole one (1/2, -3/8):
// none where it is no number or too big.
std::optional<Fraction> numberOf(std::string_view text, bool sign = false);

// A value as a line shows it: an integer, or the fraction, and where it has
// a finite decimal form, " = " and the decimal: "37", "7/2 = 3.5", "-1/3".
std::string shownValue(const Fraction& v);

// The values of names, as --let gives them; a later one for the same name
// stands.
using Names = std::vector<std::pair<std::string, Fraction>>;

// Why an expression has no value, at the node where it fails.
class ValueError : public std::runtime_error {
 public:
  enum class Kind {
    kDivisionByZero,  // '/' or '%' by a zero
    kZeroToZero,      // 0^0
    kZeroToNegative,  // 0 to a negative power
    kWholeExponent,   // '^' with an exponent that is not whole
    kWholeOperands,   // '%' with an operand that is not whole
    kTooBig,          // a step beyond +-(2^63 - 1)
    kNoValue,         // a name that no --let gives a value
    kNotANumber,      // an operand that is neither a number nor a name
  };
  ValueError(Kind kind, const node* at, const std::string& message)
      : std::runtime_error(message), kind_(kind), at_(at) {}
  Kind kind() const noexcept { return kind_; }
  // The node at fault: the operator, or the operand; valid while its tree
  // is.
  const node* at() const noexcept { return at_; }

 private:
  Kind kind_;
  const node* at_;
};

// The value of a tree that a reader made, computed in postorder on a work
// stack, without recursion, so in time linear in the tree at any depth.
// It is exact, in lowest terms, wherever the value of each subexpression
// fits in terms within +-(2^63 - 1): a sum is reduced in 128 bits before
// it is narrowed, and a product cross-cancels first; only a step whose
// value does not fit is too big.
// '%' gives the remainder with the sign of the dividend, as C's does:
// -7 % 3 is -1. Throws ValueError, and std::bad_alloc.
Fraction evaluate(const node* t, const Names& names = {});

// The same, writing a header and then a line for each node in postorder:
// the node, what it pushed, popped and computed, and the stack of values
// after it, bottom to top, in lines of at most `width` columns. Where a
// step fails, the lines up to it are written, and the error thrown.
Fraction traceEvaluation(const node* t, const Names& names, std::ostream& out, std::size_t width);

// Where a node's token lies in the text that `from` and `operators` read
// into the tree `root` (readers.h): the tokens of the notation, in its
// order (postorder, preorder, or in-order for infix), each word one token
// where the tree has tokens of several bytes and else each byte. None
// where the node is not in the tree or the text holds too few tokens.
std::optional<Place> placeOf(
    const node* root, const node* x, std::string_view text, Notation from, Operators operators);

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_VALUES_H
