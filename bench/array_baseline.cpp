// The yardstick for the whole-program benchmark: the same job done the
// fastest plain way, with none of the program's design. One bulk read, the
// nodes in one array linked by index, an array for a work stack, and block
// writes. Its listing and error lines match the program's.
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

struct Node {
  char info;
  std::int32_t l;  // -1: none
  std::int32_t r;
};

class Out {
 public:
  Out() : used_(0) {}
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;
  ~Out() { flush(); }
  void put(char c) {
    if (used_ == sizeof buf_) {
      flush();
    }
    buf_[used_++] = c;
  }
  void flush() {
    std::fwrite(buf_, 1, used_, stdout);
    used_ = 0;
  }

 private:
  char buf_[1 << 16];
  std::size_t used_;
};

int fail(const char* message) {
  std::fprintf(stderr, "Error: %s\n", message);
  return 0;
}

}  // namespace

int main() {
  std::vector<char> in;
  std::size_t n = 0;
  for (in.resize(1 << 20);; in.resize(2 * in.size())) {
    n += std::fread(in.data() + n, 1, in.size() - n, stdin);
    if (n < in.size()) {
      break;
    }
  }

  std::vector<Node> nodes;
  nodes.reserve(n);
  std::vector<std::int32_t> pending;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = in[i];
    if (c == ' ' || c == '\n') {
      continue;
    }
    Node x{c, -1, -1};
    if (c == '+' || c == '*') {
      if (pending.size() < 2) {
        return fail("Pop from an empty stack.");
      }
      x.r = pending.back();
      pending.pop_back();
      x.l = pending.back();
      pending.pop_back();
    }
    pending.push_back(static_cast<std::int32_t>(nodes.size()));
    nodes.push_back(x);
  }
  if (pending.empty()) {
    return fail("Pop from an empty stack.");
  }
  if (pending.size() > 1) {
    return fail("Operands left over at end of input.");
  }

  Out out;
  std::vector<std::pair<std::int32_t, bool>> work{{pending.back(), false}};
  while (!work.empty()) {
    const auto [i, expanded] = work.back();
    work.pop_back();
    const Node& t = nodes[static_cast<std::size_t>(i)];
    if (expanded || t.l < 0) {
      out.put(' ');
      out.put(t.info);
      out.put(' ');
    } else {
      work.emplace_back(i, true);
      work.emplace_back(t.r, false);
      work.emplace_back(t.l, false);
    }
  }
  out.put('\n');
  return 0;
}
