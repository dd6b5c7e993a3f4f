#ifndef TESTS_SHAPES_H
#define TESTS_SHAPES_H

// Well-formed postfix expressions of known shapes, for the tests and the
// benchmarks.
#include <cstddef>
#include <cstdint>
#include <string>

// Well-formed postfix expressions of known shapes, for tests and benchmarks.
// Operands cycle through the lower-case letters and operators alternate
// between '+' and '*'. A well-formed expression's postorder listing is its
// own bytes in order, which is what makes these easy to check.
namespace shapes {

// ab+c*d+...: each operator takes the tree so far as its left operand, so
// the tree leans left and is as deep as it has operators.
std::string leftChain(std::size_t operators);

// abc...*+*: all operands first, then the operators, so the tree leans right.
std::string rightChain(std::size_t operators);

// A complete binary tree of the given number of nodes (rounded up to odd),
// filled level by level: depth about log2 of the size.
std::string balanced(std::size_t nodes);

// A tree of the given number of nodes (rounded up to odd) whose shape is
// drawn at random from the given seed; the same seed gives the same bytes.
std::string random(std::size_t nodes, std::uint32_t seed);

// One of the above by name, "left", "right", "balanced" or "random", of
// about the given number of bytes; throws std::invalid_argument for any
// other name.
std::string named(const std::string& shape, std::size_t bytes, std::uint32_t seed = 1);

}  // namespace shapes

#endif  // TESTS_SHAPES_H
