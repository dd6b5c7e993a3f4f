// The helpers that the in-process tests share.
#include "tree_support.h"

#include <pthread.h>

#include <cerrno>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "tree-traversal/tree-traversal.h"

using namespace tree_traversal;  // the library under test

namespace support {

BytesBuffer::BytesBuffer(const std::string& bytes) {
  // A get area is never written through, whatever its pointers' type says.
  char* const begin = const_cast<char*>(bytes.data());
  // The whole string is the get area and underflow is not overridden, so a read past the last byte
  // meets the base class's end of file.
  setg(begin, begin, begin + bytes.size());
}

// The base is built before bytes_, so it starts with no buffer, which sets badbit. Handing it
// bytes_ in the body clears that state again.
BytesIn::BytesIn(const std::string& bytes) : std::istream(nullptr), bytes_(bytes) {
  rdbuf(&bytes_);
}

// input_ is declared before saved_, so the buffer is ready by the time std::cin is switched to it.
StdinFrom::StdinFrom(const std::string& bytes) : input_(bytes), saved_(std::cin.rdbuf(&input_)) {
  std::cin.clear();
}

StdinFrom::~StdinFrom() {
  std::cin.rdbuf(saved_);
  std::cin.clear();
}

Discarded::Sink::Sink() { setp(buf_.data(), buf_.data() + buf_.size()); }

// Starting the put area over drops what it held, and c is dropped with it. The result must differ
// from eof, or the stream would go bad.
Discarded::Sink::int_type Discarded::Sink::overflow(int_type c) {
  setp(buf_.data(), buf_.data() + buf_.size());
  return traits_type::not_eof(c);
}

Discarded::Discarded() : std::ostream(nullptr) { rdbuf(&sink_); }

void ThrowingBuffer::fail() const {
  if (err_ != 0) {
    throw std::ios_base::failure("failed", std::error_code(err_, std::system_category()));
  }
  throw std::logic_error("the buffer's own");
}

FailingOutput::FailingOutput(std::size_t budget, Fails fails, Errno err)
    : budget_(budget), fails_(fails), errno_(err) {
  // Room for a short listing up front, so that taking it allocates nothing
  // while a test counts the walk's allocations.
  taken_.reserve(4096);
}

void FailingOutput::failWith(int err) {
  failed_ = true;
  if (errno_ == Errno::kSet) {
    errno = err;
  }
}

FailingOutput::int_type FailingOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return traits_type::not_eof(c);  // nothing to write
  }
  // No put area is ever set, so each byte written arrives here singly and the counts are exact.
  ++offered_;
  // Tested before this byte can fail, so the first failing byte is not counted. With a budget of 3
  // and five bytes written, 3 are taken, 5 offered and 1 handed over after the failure.
  if (failed_) {
    ++handedAfterFailure_;
  }
  if (fails_ == Fails::kWrite && taken_.size() == budget_) {
    failWith(ENOSPC);
    return traits_type::eof();
  }
  taken_ += traits_type::to_char_type(c);
  return c;
}

int FailingOutput::sync() {
  if (fails_ == Fails::kFlush) {
    failWith(EIO);
    return -1;
  }
  return 0;
}

// The thread gets only a pointer to f, which stays valid because the join comes before the return.
// f must not throw, as an exception cannot cross to the waiting thread.
void onSmallStack(std::size_t stackBytes, const std::function<void()>& f) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, stackBytes) != 0) {
    throw std::runtime_error("cannot ask for a thread's stack size");
  }
  pthread_t thread{};
  const auto run = [](void* p) -> void* {
    (*static_cast<const std::function<void()>*>(p))();
    return nullptr;
  };
  const int made = pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&f));
  // A thread already made does not depend on the attributes, and releasing them here also covers a
  // failed create.
  pthread_attr_destroy(&attr);
  if (made != 0 || pthread_join(thread, nullptr) != 0) {
    throw std::runtime_error("cannot run a thread");
  }
}

void redirect(std::ios& stream, std::streambuf& buffer, const std::function<void()>& f) {
  std::streambuf* const saved = stream.rdbuf(&buffer);
  const auto restore = [&stream, saved] {
    stream.rdbuf(saved);
    stream.clear();
  };
  try {
    f();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

node* buildFrom(const std::string& bytes) {
  BytesIn in(bytes);
  return buildTree(in);
}

node* buildFrom(const std::string& bytes, Notation from) {
  BytesIn in(bytes);
  return buildTree(in, from);
}

std::string captureStdout(const std::function<void()>& f) {
  std::stringbuf out;
  redirect(std::cout, out, f);
  return out.str();
}

std::string postorderOf(const node* root) {
  std::ostringstream out;
  traversePostorder(root, out);
  return out.str();
}

std::string preorderOf(const node* root) {
  std::ostringstream out;
  traversePreorder(root, out);
  return out.str();
}

std::string inorderOf(const node* root) {
  std::ostringstream out;
  traverseInorder(root, out);
  return out.str();
}

std::string levelorderOf(const node* root) {
  std::ostringstream out;
  traverseLevelorder(root, out);
  return out.str();
}

std::string framed(const std::string& nodes) {
  std::string listing;
  // Three bytes a node and the line end: "ab" becomes " a  b \n", 7 bytes.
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
  // The sentinel's children are itself, so it would pass the leaf test below if it were not caught
  // first.
  if (t == nullptr || t == s_z) {
    return "?";
  }
  if (t->l == s_z && t->r == s_z) {
    return std::string(1, t->info);
  }
  return std::string("(") + t->info + ' ' + describe(t->l) + ' ' + describe(t->r) + ')';
}

void ensureSentinel() {
  if (s_z == nullptr) {
    // The sentinel comes into being as a side effect of a build, and releasing the tree leaves it
    // in place.
    releaseTree(buildFrom("a"));
  }
}

namespace {

bool isOperator(char c) { return c == '+' || c == '*'; }

}  // namespace

// For "ab+*" the count goes 1, 2, 1, and '*' then finds one subtree where it needs two. "abc+"
// ends at 2, so operands are left over.
Expected expectedBuild(const std::string& bytes) {
  std::size_t pending = 0;
  for (const char c : nodeBytes(bytes)) {
    if (!isOperator(c)) {
      ++pending;
    } else if (pending < 2) {
      return {Expected::kTooFewOperands};
    } else {
      --pending;  // two taken, one given back
    }
  }
  // Reached only when there are no nodes: once an operand is counted, the count never drops below
  // 1.
  if (pending == 0) {
    return {Expected::kTooFewOperands};
  }
  return {pending == 1 ? Expected::kTree : Expected::kLeftOver};
}

std::string nodeBytes(const std::string& bytes) {
  std::string kept;
  kept.reserve(bytes.size());
  for (const char c : bytes) {
    if (c != ' ' && c != '\n') {
      kept += c;
    }
  }
  return kept;
}

node* rebuildFromPreorder(const std::string& listing) {
  // The remainder test also turns away an empty listing, so back() always has a byte to read.
  if (listing.size() % 3 != 1 || listing.back() != '\n') {
    return nullptr;
  }
  // Children still to be read, the next one on top. An unread child stays
  // s_z, so a tree abandoned half-way can still be released.
  node* root = nullptr;
  std::vector<node**> holes{&root};
  bool wellFormed = true;
  for (std::size_t i = 0; i + 1 < listing.size() && wellFormed; i += 3) {
    // No hole left means that the tree is already complete and this node is one too many.
    wellFormed = listing[i] == ' ' && listing[i + 2] == ' ' && !holes.empty();
    if (wellFormed) {
      node** const hole = holes.back();
      holes.pop_back();
      *hole = new node{listing[i + 1], s_z, s_z};
      if (isOperator(listing[i + 1])) {
        // Right goes on first so that left is on top and filled next, as preorder lists it.
        holes.push_back(&(*hole)->r);
        holes.push_back(&(*hole)->l);
      }
    }
  }
  // Holes left over mean that operands are missing: after '+' and 'a' alone, the right child's is
  // still open.
  if (!wellFormed || !holes.empty()) {
    releaseTree(root);
    return nullptr;
  }
  return root;
}

}  // namespace support
