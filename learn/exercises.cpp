// Random expressions for exercise sheets.
#include "tree-traversal/exercises.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "lib/operators.h"
#include "lib/reader_input.h"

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

node* randomTree(Random& random, std::size_t operators, Operators set) {
  if (operators > kMostRandomOperators) {
    throw std::length_error("a random tree of more than 2^20 operators");
  }
  makeSentinel();  // the leaves' children, which no reader may have made yet
  const std::size_t choices =
      set == Operators::kProgram ? kProgramOperators : std::size(kOperators);
  const auto letter = [&random]() { return static_cast<char>('a' + random.below(26)); };
  Tree root(new node{letter(), s_z, s_z});
  std::vector<node*> leaves{root.get()};
  leaves.reserve(operators + 1);
  for (std::size_t i = 0; i < operators; ++i) {
    const auto at = static_cast<std::size_t>(random.below(leaves.size()));
    node* const x = leaves[at];
    Tree left(new node{letter(), s_z, s_z});
    Tree right(new node{letter(), s_z, s_z});
    x->info = kOperators[static_cast<std::size_t>(random.below(choices))].token;
    x->l = left.get();
    x->r = right.get();
    leaves[at] = left.get();
    leaves.push_back(right.get());
    static_cast<void>(left.release());  // the tree holds them now
    static_cast<void>(right.release());
  }
  return root.release();
}

}  // namespace tree_traversal
