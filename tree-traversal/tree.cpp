// The postfix builder, the sentinel that every tree shares and the release
// of a built tree.
#include "tree-traversal/tree.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "tree-traversal/abridged.h"
#include "tree-traversal/infix_form.h"
#include "tree-traversal/read_watch.h"
#include "tree-traversal/reader_input.h"
#include "util/Stack.h"

node* s_z = nullptr;

namespace tree_traversal {

// Made the first time that any thread asks, and only then; a thread that
// asks meanwhile waits for it. A failed allocation leaves it to the next
// call.
void makeSentinel() {
  static const bool made = [] {
    node* const z = new node{'\0', nullptr, nullptr};
    z->l = z;
    z->r = z;
    s_z = z;
    return true;
  }();
  static_cast<void>(made);
}

std::shared_ptr<const std::vector<std::string>> remainingOf(Stack<node*>& pending,
                                                            std::uint64_t trees) {
  auto shown = std::make_shared<std::vector<std::string>>(
      static_cast<std::size_t>(std::min<std::uint64_t>(trees, kRemainingShown)));
  // They come off right to left.
  for (std::uint64_t index = trees; index-- > 0;) {
    node* const t = pending.pop();
    if (index < kRemainingShown) {
      try {
        Abridged text(kRemainingHead, kRemainingTail);
        writeInfixTo(t, text);
        (*shown)[static_cast<std::size_t>(index)] = text.text();
      } catch (...) {
        releaseTree(t);
        throw;
      }
    }
    releaseTree(t);
  }
  return shown;
}

}  // namespace tree_traversal

namespace {

using traits = std::char_traits<char>;
using Kind = ExpressionError::Kind;
using tree_traversal::Forwarding;
using tree_traversal::ReaderInput;
using tree_traversal::ReadWatch;

bool isOperator(char c) { return c == '+' || c == '*'; }

}  // namespace

namespace {

// The watcher is taken by value: an empty one then costs the loop no
// register.
template <class Watch>
node* buildPostfix(std::istream& in, Watch watch) {
  ReaderInput input(in);
  // The subtrees built so far, the newest on top, and how many. They are
  // this call's until one of them is returned, so every way out but the
  // return releases them.
  Stack<node*> pending(50);
  std::uint64_t trees = 0;
  tree_traversal::makeSentinel();

  try {
    for (int ch = input.next(); ch != traits::eof(); ch = input.next()) {
      const char c = traits::to_char_type(ch);
      if (c == ' ' || c == '\n') {
        continue;
      }
      input.markNode();
      watch.byte(input, c);
      node* const x = new node{c, s_z, s_z};
      try {
        if (isOperator(c)) {
          // Operands come off in reverse: the second one is on top.
          if (trees < 2) {
            const Place at = input.last();
            throw MissingOperands(Kind::kTooFewOperands, at.offset, at, c, trees);
          }
          x->r = pending.pop();
          x->l = pending.pop();
          --trees;
        } else {
          ++trees;
        }
        pending.push(x);
      } catch (...) {
        releaseTree(x);  // with the operands it may hold already
        throw;
      }
      if (isOperator(c)) {
        watch.madeOperator(c);
      } else {
        watch.pushedOperand(c);
      }
    }
    watch.end();
    if (trees == 0) {
      throw MissingOperands(
          Kind::kNothingToBuild, input.read(), Place{input.read(), 1, 1}, '\0', 0);
    }
    if (trees > 1) {
      throw OperandsLeftOver(Kind::kOperandsLeftOver,
                             input.read(),
                             input.end(),
                             '\0',
                             trees,
                             tree_traversal::remainingOf(pending, trees));
    }
    node* const root = pending.pop();
    watch.poppedResult();
    return root;
  } catch (...) {
    while (pending.empty() == 0) {
      releaseTree(pending.pop());
    }
    throw;
  }
}

}  // namespace

node* buildTree(std::istream& in) { return buildPostfix(in, tree_traversal::Quiet{}); }

node* tree_traversal::buildPostfixWatched(std::istream& in, ReadWatch& watch) {
  return buildPostfix(in, Forwarding{watch});
}

node* buildTree() { return buildTree(std::cin); }

// Without a stack: each left child is rotated up in turn, until the node on
// top has none; then it goes, and its right subtree takes its place. Every
// node is rotated at most once, so the whole takes linear time.
void releaseTree(node* t) noexcept {
  if (t == nullptr) {
    return;
  }
  while (t != s_z) {
    if (t->l == s_z) {
      node* const rest = t->r;
      delete t;
      t = rest;
    } else {
      node* const l = t->l;
      t->l = l->r;
      l->r = t;
      t = l;
    }
  }
}
