#include "tree_support.h"

#include <iostream>
#include <vector>

#include "tree-traversal/tree-traversal.h"

namespace support {

StdinFrom::StdinFrom(const std::string& bytes)
    : input_(bytes), saved_(std::cin.rdbuf(input_.rdbuf())) {
  std::cin.clear();
}

StdinFrom::~StdinFrom() {
  std::cin.rdbuf(saved_);
  std::cin.clear();
}

node* buildFrom(const std::string& bytes) {
  const StdinFrom in(bytes);
  return buildTree();
}

std::string captureStdout(const std::function<void()>& f) {
  std::ostringstream out;
  struct Restore {
    std::streambuf* saved;
    ~Restore() { std::cout.rdbuf(saved); }
  } const restore{std::cout.rdbuf(out.rdbuf())};
  f();
  return out.str();
}

std::string postorderOf(node* root) {
  return captureStdout([root] { traversePostorder(root); });
}

std::string preorderOf(node* root) {
  return captureStdout([root] { traversePreorder(root); });
}

std::string framed(const std::string& nodes) {
  std::string listing;
  listing.reserve(3 * nodes.size() + 1);
  for (const char c : nodes) {
    listing += ' ';
    listing += c;
    listing += ' ';
  }
  listing += '\n';
  return listing;
}

std::string describe(const node* t) {
  if (t == nullptr || t == s_z) {
    return "?";
  }
  if (t->l == s_z && t->r == s_z) {
    return std::string(1, t->info);
  }
  return std::string("(") + t->info + ' ' + describe(t->l) + ' ' + describe(t->r) + ')';
}

void freeTree(node* root) {
  std::vector<node*> pending{root};
  while (!pending.empty()) {
    node* const t = pending.back();
    pending.pop_back();
    if (t->l != s_z) {
      pending.push_back(t->l);
    }
    if (t->r != s_z) {
      pending.push_back(t->r);
    }
    delete t;
  }
  delete s_z;
  s_z = nullptr;
}

}  // namespace support
