// The generators of well-formed expressions of known shapes.
#include "shapes.h"

#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

namespace shapes {

namespace {

char operand(std::size_t i) { return static_cast<char>('a' + i % 26); }
char op(std::size_t i) { return i % 2 == 0 ? '+' : '*'; }
std::size_t odd(std::size_t n) { return n % 2 == 0 ? n + 1 : n; }

}  // namespace

std::string leftChain(std::size_t operators) {
  std::string s;
  s.reserve(2 * operators + 1);
  s += operand(0);
  for (std::size_t i = 0; i < operators; ++i) {
    s += operand(i + 1);
    s += op(i);
  }
  return s;
}

std::string rightChain(std::size_t operators) {
  std::string s;
  s.reserve(2 * operators + 1);
  for (std::size_t i = 0; i <= operators; ++i) {
    s += operand(i);
  }
  for (std::size_t i = 0; i < operators; ++i) {
    s += op(i);
  }
  return s;
}

std::string balanced(std::size_t nodes) {
  const std::size_t n = odd(nodes);
  // Heap order: node i has children 2i+1 and 2i+2. A node is written once
  // both of its children have been, which a stack of (node, expanded) gives.
  std::string s;
  s.reserve(n);
  std::vector<std::pair<std::size_t, bool>> work{{0, false}};
  std::size_t operators = 0;
  std::size_t operands = 0;
  while (!work.empty()) {
    const auto [i, expanded] = work.back();
    work.pop_back();
    if (2 * i + 1 >= n) {
      s += operand(operands++);
    } else if (expanded) {
      s += op(operators++);
    } else {
      work.emplace_back(i, true);
      work.emplace_back(2 * i + 2, false);
      work.emplace_back(2 * i + 1, false);
    }
  }
  return s;
}

std::string random(std::size_t nodes, std::uint32_t seed) {
  const std::size_t operatorsWanted = odd(nodes) / 2;
  std::mt19937 gen(seed);
  std::string s;
  s.reserve(2 * operatorsWanted + 1);
  std::size_t pending = 0;  // subtrees built and not yet taken
  std::size_t operands = 0;
  std::size_t operators = 0;
  while (operators < operatorsWanted) {
    // Close a subtree or open another, with even odds while both are
    // possible; that gives trees of depth around the square root of the size.
    const bool canOpen = operands <= operatorsWanted;
    if (pending >= 2 && (!canOpen || (gen() & 1U) != 0)) {
      s += op(operators++);
      --pending;
    } else {
      s += operand(operands++);
      ++pending;
    }
  }
  if (operatorsWanted == 0) {
    s += operand(0);
  }
  return s;
}

std::string named(const std::string& shape, std::size_t bytes, std::uint32_t seed) {
  if (shape == "left") {
    return leftChain(bytes / 2);
  }
  if (shape == "right") {
    return rightChain(bytes / 2);
  }
  if (shape == "balanced") {
    return balanced(bytes);
  }
  if (shape == "random") {
    return random(bytes, seed);
  }
  throw std::invalid_argument("unknown shape " + shape);
}

}  // namespace shapes
