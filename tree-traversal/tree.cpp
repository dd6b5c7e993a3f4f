#include "tree-traversal/tree.h"

#include <iostream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include "util/Stack.h"

node* s_z = nullptr;

node* buildTree() {
  Stack<node*> pending(50);

  s_z = new node;
  s_z->l = s_z;
  s_z->r = s_z;

  // One character at a time straight from the stream's buffer, white space
  // included. End of input and a read error both end the loop.
  std::streambuf& in = *std::cin.rdbuf();
  for (int ch = in.sbumpc(); ch != std::char_traits<char>::eof(); ch = in.sbumpc()) {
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
