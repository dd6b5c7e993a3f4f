#ifndef TREE_TRAVERSAL_EXERCISES_H
#define TREE_TRAVERSAL_EXERCISES_H

// Random expressions for exercise sheets, the same from the same seed on
// every machine and build.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tree-traversal/kinds.h"
#include "tree-traversal/readers.h"
#include "tree-traversal/tree.h"

namespace tree_traversal {

// A generator of pseudo-random numbers (SplitMix64), its sequence fixed by
// its seed alone.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  // A number from 0 to n - 1, each as likely, for n of 1 or more.
  std::uint64_t below(std::uint64_t n);

 private:
  std::uint64_t state_;
};

// The most operators that a random tree is asked for.
inline constexpr std::size_t kMostRandomOperators = std::size_t{1} << 20;

// A random tree of `operators` binary operators (at most
// kMostRandomOperators) and one operand more, each operand a letter from a
// to z, each operator one of the set's (kinds.h: + and * for the
// program's, + - * / % ^ for the textbook's). Grown from one leaf, each
// step turns a leaf chosen at random into an operator over two new leaves,
// so that every shape may come. The caller owns the tree (releaseTree).
// Throws std::bad_alloc, having released what it made, and
// std::length_error beyond the most operators.
node* randomTree(Random& random, std::size_t operators, Operators set);

// What a random tree is made of, beyond its count of operators.
struct Ingredients {
  // The binary operators drawn from, each as likely: a set of + * - / %
  // and ^ in that order, each once (operatorSetNamed).
  std::string operators = "+*-/%^";
  // Letters from a to z; or digits from 1 to 9, drawn again until the
  // tree has a value (values.h), so that every exercise can be evaluated.
  enum class Operands { kLetters, kDigits };
  Operands operands = Operands::kLetters;
};

// operatorSetNamed, which names a set of operators, is readers.h's.

// The most trees drawn for one of digits before giving up on a value.
inline constexpr int kMostValueDraws = 10000;

// A random tree as above, of the given ingredients. With all six operators
// and letters it is the tree of the textbook's set, and with + and * that
// of the program's, draw for draw. Throws as above, std::invalid_argument
// for a set that operatorSetNamed refuses, and std::range_error where no
// tree of digits out of kMostValueDraws has a value (a tower of ^ too
// high, say).
node* randomTree(Random& random, std::size_t operators, const Ingredients& made);

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_EXERCISES_H
