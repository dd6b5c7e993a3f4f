// The postfix builder, the sentinel that every tree shares and the release
// of a built tree.
#include "tree-traversal/tree.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ios>
#include <iostream>
#include <istream>
#include <streambuf>
#include <string>
#include <system_error>

#include "tree-traversal/stream_access.h"
#include "util/Stack.h"

#if defined(__GLIBCXX__)
#include <ext/stdio_sync_filebuf.h>
#endif

node* s_z = nullptr;

namespace {

using traits = std::char_traits<char>;

// The C stream under a buffer that reads through C stdio, as std::cin's does
// while it is synchronised with it, or null. Such a buffer reports a failed
// read as the end of the input; only the C stream's error flag tells them
// apart.
std::FILE* stdioFileOf(std::streambuf* buf) {
#if defined(__GLIBCXX__)
  if (auto* const sync = dynamic_cast<__gnu_cxx::stdio_sync_filebuf<char>*>(buf)) {
    return sync->file();
  }
#endif
  static_cast<void>(buf);
  return nullptr;
}

// Reads a stream one byte at a time straight from its buffer, counting the
// bytes, and never takes a failed read for the end of the input.
class Input {
 public:
  explicit Input(std::istream& in)
      : access_(in,
                std::cin,
                "Cannot read standard input",
                "Cannot read input",
                std::ios_base::badbit | std::ios_base::failbit),
        file_(stdioFileOf(in.rdbuf())) {
    if (file_ != nullptr && std::ferror(file_) != 0) {
      access_.fail(0);
    }
  }

  // The next byte, or eof at the end of the input, which sets the stream's
  // eofbit.
  int next() {
    const int ch = access_.call([](std::streambuf& b) { return b.sbumpc(); });
    if (traits::eq_int_type(ch, traits::eof())) {
      if (file_ != nullptr && std::ferror(file_) != 0) {
        access_.failLastCall();
      }
      tree_traversal::setQuietly(access_.stream(), std::ios_base::eofbit);
    } else {
      ++read_;
    }
    return ch;
  }

  // Bytes read so far.
  std::uint64_t read() const { return read_; }

 private:
  tree_traversal::BufferAccess access_;
  std::FILE* const file_;
  std::uint64_t read_ = 0;
};

bool isOperator(char c) { return c == '+' || c == '*'; }

// Makes the sentinel the first time that any thread asks, and only then;
// a thread that asks meanwhile waits for it. A failed allocation leaves it
// to the next call.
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

using Kind = ExpressionError::Kind;

}  // namespace

node* buildTree(std::istream& in) {
  Input input(in);
  // The subtrees built so far, the newest on top. They are this call's until
  // one of them is returned, so every way out but the return releases them.
  Stack<node*> pending(50);
  makeSentinel();

  try {
    for (int ch = input.next(); ch != traits::eof(); ch = input.next()) {
      const char c = traits::to_char_type(ch);
      if (c == ' ' || c == '\n') {
        continue;
      }
      node* const x = new node{c, s_z, s_z};
      try {
        if (isOperator(c)) {
          // Operands come off in reverse: the second one is on top.
          if (pending.empty() != 0) {
            throw MissingOperands(Kind::kTooFewOperands, input.read(), c, 0);
          }
          x->r = pending.pop();
          if (pending.empty() != 0) {
            throw MissingOperands(Kind::kTooFewOperands, input.read(), c, 1);
          }
          x->l = pending.pop();
        }
        pending.push(x);
      } catch (...) {
        releaseTree(x);  // with the operand it may hold already
        throw;
      }
    }
    if (pending.empty() != 0) {
      throw MissingOperands(Kind::kNothingToBuild, input.read(), '\0', 0);
    }
    node* const root = pending.pop();
    if (pending.empty() == 0) {
      std::uint64_t trees = 1;
      for (; pending.empty() == 0; ++trees) {
        releaseTree(pending.pop());
      }
      releaseTree(root);
      throw OperandsLeftOver(input.read(), trees);
    }
    return root;
  } catch (...) {
    while (pending.empty() == 0) {
      releaseTree(pending.pop());
    }
    throw;
  }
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
