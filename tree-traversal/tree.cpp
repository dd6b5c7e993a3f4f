#include "tree-traversal/tree.h"

#include <cerrno>
#include <cstdio>
#include <ios>
#include <iostream>
#include <istream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <system_error>

#include "tree-traversal/stream_failure.h"
#include "util/Stack.h"

#if defined(__GLIBCXX__)
#include <ext/stdio_sync_filebuf.h>
#endif

node* s_z = nullptr;

namespace tree_traversal {

void markBad(std::ios& stream) noexcept {
  try {
    stream.setstate(std::ios_base::badbit);
  } catch (const std::ios_base::failure&) {
    // The bit is set before the stream throws, and our own error says more.
  }
}

int systemErrorOf(const std::ios_base::failure& e) noexcept {
  return e.code().category() == std::iostream_category() ? 0 : e.code().value();
}

void failStream(std::ios& stream, const char* what, int err) {
  markBad(stream);
  // Appended piece by piece, so that no copy of unknown length is inlined
  // here, unchecked by the fortified build.
  std::string message;
  message.append(what)
      .append(": ")
      .append(std::system_category().message(err != 0 ? err : EIO))
      .append(".");
  throw std::runtime_error(message);
}

}  // namespace tree_traversal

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

// Reads a stream one byte at a time straight from its buffer, and never
// takes a failed read for the end of the input.
class Input {
 public:
  explicit Input(std::istream& in)
      : in_(in), buf_(in.rdbuf()), file_(stdioFileOf(buf_)), err_(errno) {
    // A stream that has failed already is not read again.
    if (in.bad() || buf_ == nullptr || (file_ != nullptr && std::ferror(file_) != 0)) {
      fail(0);
    }
  }

  // The next byte, or eof at the end of the input.
  int next() {
    // Cleared first, so that a failure's reason is never an earlier call's.
    err_ = 0;
    int ch = traits::eof();
    try {
      ch = buf_->sbumpc();
    } catch (const std::ios_base::failure& e) {
      fail(tree_traversal::systemErrorOf(e));
    } catch (...) {
      // Whatever else the buffer throws goes on as it is, as from the stream.
      tree_traversal::markBad(in_);
      throw;
    }
    if (ch == traits::eof() && file_ != nullptr && std::ferror(file_) != 0) {
      fail(err_);
    }
    return ch;
  }

 private:
  [[noreturn]] void fail(int err) {
    tree_traversal::failStream(
        in_, &in_ == &std::cin ? "Cannot read standard input" : "Cannot read input", err);
  }

  std::istream& in_;
  std::streambuf* const buf_;
  std::FILE* const file_;
  int& err_;  // errno, found once
};

bool isOperator(char c) { return c == '+' || c == '*'; }

}  // namespace

node* buildTree(std::istream& in) {
  Input input(in);
  // The subtrees built so far, the newest on top. They are this call's until
  // one of them is returned, so every way out but the return releases them.
  Stack<node*> pending(50);

  if (s_z == nullptr) {
    s_z = new node;
    s_z->l = s_z;
    s_z->r = s_z;
  }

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
          x->r = pending.pop();
          x->l = pending.pop();
        }
        pending.push(x);
      } catch (...) {
        releaseTree(x);  // with the operand it may hold already
        throw;
      }
    }
    node* const root = pending.pop();
    if (pending.empty() == 0) {
      releaseTree(root);
      throw std::runtime_error("Operands left over at end of input.");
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
