// A peer for the whole-program benchmark: the same job written the way it
// usually is. Each node is its own allocation, a std::stack holds the
// pending operands while building, and a recursive postorder walk collects
// the listing in one string that is written at the end. On a deep enough
// tree the recursion runs out of stack and the process dies, which the
// benchmark shows as a crash.
#include <iostream>
#include <iterator>
#include <stack>
#include <string>

namespace {

struct Node {
  char info;
  Node* l;
  Node* r;
};

void postorder(const Node* t, std::string& out) {
  if (t->l != nullptr) {
    postorder(t->l, out);
    postorder(t->r, out);
  }
  out += ' ';
  out += t->info;
  out += ' ';
}

int fail(const char* message) {
  std::cerr << "Error: " << message << '\n';
  return 0;
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  std::stack<Node*> pending;
  for (std::istreambuf_iterator<char> it(std::cin), end; it != end; ++it) {
    const char c = *it;
    if (c == ' ' || c == '\n') {
      continue;
    }
    Node* const x = new Node{c, nullptr, nullptr};
    if (c == '+' || c == '*') {
      if (pending.size() < 2) {
        return fail("Pop from an empty stack.");
      }
      x->r = pending.top();
      pending.pop();
      x->l = pending.top();
      pending.pop();
    }
    pending.push(x);
  }
  if (pending.empty()) {
    return fail("Pop from an empty stack.");
  }
  if (pending.size() > 1) {
    return fail("Operands left over at end of input.");
  }
  std::string out;
  postorder(pending.top(), out);
  out += '\n';
  std::cout << out << std::flush;
  return 0;
}
