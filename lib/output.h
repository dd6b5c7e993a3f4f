#ifndef TREE_TRAVERSAL_OUTPUT_H
#define TREE_TRAVERSAL_OUTPUT_H

// What every writer of a tree shares: the checked writer into a stream's
// buffer and the test for the empty tree. Internal to the libraries: never
// installed.
#include <iostream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "lib/stream_access.h"
#include "lib/tokens.h"
#include "tree-traversal/tree.h"

namespace tree_traversal {

// A null root or the sentinel: the tree with no nodes.
inline bool isEmpty(const node* t) { return t == nullptr || t == s_z; }

// Writes straight into a stream's buffer: no per-character stream
// bookkeeping, only the check that each byte was taken. A stream that is bad
// or has failed already is offered nothing, as the readers refuse one.
class Output {
 public:
  explicit Output(std::ostream& out)
      : access_(out,
                std::cout,
                "Cannot write standard output",
                "Cannot write output",
                std::ios_base::badbit | std::ios_base::failbit) {}

  void put(char c) {
    using traits = std::char_traits<char>;
    if (traits::eq_int_type(access_.call([c](std::streambuf& b) { return b.sputc(c); }),
                            traits::eof())) {
      access_.failLastCall();
    }
  }

  void put(std::string_view s) {
    for (const char c : s) {
      put(c);
    }
  }

  // A node as the listings show it: a space, its token (listedToken), a
  // space. A byte's in one step where the buffer has room for all three,
  // as it has but at the end of each block; else a byte at a time, each
  // checked.
  void framed(const node* t) {
    const char c = t->info;
    if (c != kLongToken && c != kNegation.token && BufferAreas::putFramed(access_.buffer(), c)) {
      return;
    }
    framedSlowly(t);
  }

  void flush() {
    if (access_.call([](std::streambuf& b) { return b.pubsync(); }) == -1) {
      access_.failLastCall();
    }
  }

  // A newline, then a flush.
  void endLine() {
    put('\n');
    flush();
  }

 private:
  // A token of several bytes, a '-' (which may be the unary minus), or a
  // byte where the buffer lacks room: apart, so that the walks inline the
  // rest.
  [[gnu::noinline]] void framedSlowly(const node* t) {
    const std::string_view token = listedToken(t);
    if (t->info == kLongToken &&
        BufferAreas::putFramed(access_.buffer(), token, readableAt(t, token))) {
      return;
    }
    if (token.size() == 1 && BufferAreas::putFramed(access_.buffer(), token[0])) {
      return;
    }
    put(' ');
    put(token);
    put(' ');
  }

  BufferAccess access_;
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_OUTPUT_H
