// Random expressions for exercise sheets.
#include "tree-traversal/exercises.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lib/operators.h"
#include "lib/reader_input.h"
#include "tree-traversal/values.h"

namespace tree_traversal {

std::uint64_t Random::below(std::uint64_t n) {
  // Draws above the last whole multiple of n are drawn again, so that no
  // number is likelier than another.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  std::uint64_t x = next();
  while (x >= limit) {
    x = next();
  }
  return x % n;
}

namespace {

// One tree, its operators drawn from `set` and its operands by `operand`.
template <class Operand>
node* grown(Random& random, std::size_t operators, std::string_view set, Operand operand) {
  Tree root(new node{operand(), s_z, s_z});
  std::vector<node*> leaves{root.get()};
  leaves.reserve(operators + 1);
  for (std::size_t i = 0; i < operators; ++i) {
    const auto at = static_cast<std::size_t>(random.below(leaves.size()));
    node* const x = leaves[at];
    Tree left(new node{operand(), s_z, s_z});
    Tree right(new node{operand(), s_z, s_z});
    x->info = set[static_cast<std::size_t>(random.below(set.size()))];
    x->l = left.get();
    x->r = right.get();
    leaves[at] = left.get();
    leaves.push_back(right.get());
    static_cast<void>(left.release());  // the tree holds them now
    static_cast<void>(right.release());
  }
  return root.release();
}

}  // namespace

node* randomTree(Random& random, std::size_t operators, const Ingredients& made) {
  if (operators > kMostRandomOperators) {
    throw std::length_error("a random tree of more than 2^20 operators");
  }
  const std::optional<std::string> set = operatorSetNamed(made.operators);
  if (!set.has_value()) {
    throw std::invalid_argument("a set of the operators + * - / % ^, each at most once");
  }
  makeSentinel();  // the leaves' children, which no reader may have made yet
  if (made.operands == Ingredients::Operands::kLetters) {
    return grown(
        random, operators, *set, [&random] { return static_cast<char>('a' + random.below(26)); });
  }
  const auto digit = [&random] { return static_cast<char>('1' + random.below(9)); };
  for (int draw = 0; draw < kMostValueDraws; ++draw) {
    Tree tree(grown(random, operators, *set, digit));
    try {
      static_cast<void>(evaluate(tree.get()));
      return tree.release();
    } catch (const ValueError&) {
      // drawn again
    }
  }
  throw std::range_error("no tree of " + std::to_string(operators) + " operators from " + *set +
                         " over the digits 1 to 9 that was drawn had a value");
}

node* randomTree(Random& random, std::size_t operators, Operators set) {
  Ingredients made;
  made.operators = set == Operators::kProgram ? "+*" : "+*-/%^";
  return randomTree(random, operators, made);
}

}  // namespace tree_traversal
