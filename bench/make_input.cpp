// Writes a well-formed postfix expression of a given shape and about a given
// size to standard output, for the whole-program benchmark.
//
//   make-input left|right|balanced|random BYTES [SEED]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "shapes.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make-input left|right|balanced|random BYTES [SEED]\n";
    return 2;
  }
  const std::string shape = argv[1];
  const std::size_t bytes = std::strtoull(argv[2], nullptr, 10);
  const auto seed = static_cast<std::uint32_t>(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1);
  std::string s;
  try {
    s = shapes::named(shape, bytes, seed);
  } catch (const std::invalid_argument& e) {
    std::cerr << "make-input: " << e.what() << '\n';
    return 2;
  }
  s += '\n';
  return std::fwrite(s.data(), 1, s.size(), stdout) == s.size() ? 0 : 1;
}
