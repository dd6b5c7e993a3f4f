#include "tree_support.h"

#include <cerrno>
#include <iostream>
#include <sstream>
#include <vector>

#include "tree-traversal/tree-traversal.h"

namespace support {

StdinFrom::Bytes::Bytes(const std::string& bytes) {
  // A get area is never written through, whatever its pointers' type says.
  char* const begin = const_cast<char*>(bytes.data());
  setg(begin, begin, begin + bytes.size());
}

StdinFrom::StdinFrom(const std::string& bytes) : input_(bytes), saved_(std::cin.rdbuf(&input_)) {
  std::cin.clear();
}

StdinFrom::~StdinFrom() {
  std::cin.rdbuf(saved_);
  std::cin.clear();
}

StdoutDiscarded::Sink::Sink() { setp(buf_.data(), buf_.data() + buf_.size()); }

StdoutDiscarded::Sink::int_type StdoutDiscarded::Sink::overflow(int_type c) {
  setp(buf_.data(), buf_.data() + buf_.size());
  return traits_type::not_eof(c);
}

StdoutDiscarded::StdoutDiscarded() : saved_(std::cout.rdbuf(&sink_)) {}

StdoutDiscarded::~StdoutDiscarded() {
  std::cout.rdbuf(saved_);
  std::cout.clear();
}

FailingOutput::FailingOutput(std::size_t budget, Fails fails) : budget_(budget), fails_(fails) {
  // Room for a short listing up front, so that taking it allocates nothing
  // while a test counts the walk's allocations.
  taken_.reserve(256);
}

FailingOutput::int_type FailingOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return traits_type::not_eof(c);  // nothing to write
  }
  if (failed_) {
    ++handedAfterFailure_;
  }
  if (fails_ == Fails::kWrite && taken_.size() == budget_) {
    failed_ = true;
    errno = ENOSPC;
    return traits_type::eof();
  }
  taken_ += traits_type::to_char_type(c);
  return c;
}

int FailingOutput::sync() {
  if (fails_ == Fails::kFlush) {
    failed_ = true;
    errno = EIO;
    return -1;
  }
  return 0;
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
  const StdinFrom in(bytes);
  return buildTree();
}

std::string captureStdout(const std::function<void()>& f) {
  std::stringbuf out;
  redirect(std::cout, out, f);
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

void freeNodes(node* root) {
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
}

void freeTree(node* root) {
  freeNodes(root);
  delete s_z;
  s_z = nullptr;
}

namespace {

bool isOperator(char c) { return c == '+' || c == '*'; }

}  // namespace

Expected expectedBuild(const std::string& bytes) {
  std::size_t pending = 0;
  std::size_t nodes = 0;
  for (const char c : nodeBytes(bytes)) {
    ++nodes;
    if (!isOperator(c)) {
      ++pending;
    } else if (pending < 2) {
      return {Expected::kTooFewOperands, nodes};
    } else {
      --pending;  // two taken, one given back
    }
  }
  if (pending == 0) {
    return {Expected::kTooFewOperands, nodes};
  }
  return {pending == 1 ? Expected::kTree : Expected::kLeftOver, nodes};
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
  if (listing.size() % 3 != 1 || listing.back() != '\n') {
    return nullptr;
  }
  // Children still to be read, the next one on top. An unread child stays
  // s_z, so a tree abandoned half-way can still be released.
  node* root = nullptr;
  std::vector<node**> holes{&root};
  bool wellFormed = true;
  for (std::size_t i = 0; i + 1 < listing.size() && wellFormed; i += 3) {
    wellFormed = listing[i] == ' ' && listing[i + 2] == ' ' && !holes.empty();
    if (wellFormed) {
      node** const hole = holes.back();
      holes.pop_back();
      *hole = new node{listing[i + 1], s_z, s_z};
      if (isOperator(listing[i + 1])) {
        holes.push_back(&(*hole)->r);
        holes.push_back(&(*hole)->l);
      }
    }
  }
  if (!wellFormed || !holes.empty()) {
    if (root != nullptr) {
      freeNodes(root);
    }
    return nullptr;
  }
  return root;
}

}  // namespace support
