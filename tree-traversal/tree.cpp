#include "tree-traversal/tree.h"

#include <ios>
#include <iostream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include "util/Stack.h"

node* s_z = nullptr;

namespace {

// The next byte of standard input, straight from the stream's buffer, or eof
// at its end. A failed read must not pass for the end of the expression, so
// it is reported, in the program's own words.
int nextByte(std::streambuf& in) {
  try {
    return in.sbumpc();
  } catch (const std::ios_base::failure& e) {
    throw std::runtime_error("Cannot read standard input: " + e.code().message() + ".");
  }
}

}  // namespace

node* buildTree() {
  Stack<node*> pending(50);

  s_z = new node;
  s_z->l = s_z;
  s_z->r = s_z;

  // One character at a time, white space included, up to the end of input.
  std::streambuf& in = *std::cin.rdbuf();
  for (int ch = nextByte(in); ch != std::char_traits<char>::eof(); ch = nextByte(in)) {
    const char c = std::char_traits<char>::to_char_type(ch);
    if (c == ' ' || c == '\n') {
      continue;
    }
    node* const x = new node{c, s_z, s_z};
    if (c == '+' || c == '*') {
      // Operands come off in reverse: the second one is on top.
      x->r = pending.pop();
      x->l = pending.pop();
    }
    pending.push(x);
  }

  node* const root = pending.pop();
  if (pending.empty() == 0) {
    throw std::runtime_error("Operands left over at end of input.");
  }
  return root;
}
