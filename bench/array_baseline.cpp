// The yardstick for the whole-program benchmark: the same job done the
// fastest plain way, with none of the program's design. One bulk read of
// the whole input, the nodes in one array linked by index, arrays for both
// work stacks, and the listing written in large blocks. Its listing and
// error lines match the program's on every input the benchmark gives it.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Node {
  std::int32_t l;  // -1: none
  std::int32_t r;
  char info;
};

int fail(const char* message) {
  std::fprintf(stderr, "Error: %s\n", message);
  return 0;
}

// Fills a buffer and writes it out whole, checking every write.
class Out {
 public:
  Out() : buf_(new char[kSize]) {}
  bool put3(char c) {
    if (used_ + 3 > kSize && !flush()) {
      return false;
    }
    char* const p = buf_.get() + used_;
    p[0] = ' ';
    p[1] = c;
    p[2] = ' ';
    used_ += 3;
    return true;
  }
  bool put(char c) {
    if (used_ == kSize && !flush()) {
      return false;
    }
    buf_[used_++] = c;
    return true;
  }
  bool flush() {
    for (std::size_t done = 0; done < used_;) {
      const ssize_t n = write(1, buf_.get() + done, used_ - done);
      if (n < 0 && errno != EINTR) {
        return false;
      }
      done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    used_ = 0;
    return true;
  }

 private:
  static constexpr std::size_t kSize = 1 << 16;
  std::unique_ptr<char[]> buf_;
  std::size_t used_ = 0;
};

}  // namespace

int main() {
  std::vector<char> in(1 << 20);
  std::size_t n = 0;
  for (;;) {
    if (n == in.size()) {
      in.resize(2 * in.size());
    }
    const ssize_t got = read(0, in.data() + n, in.size() - n);
    if (got == 0) {
      break;
    }
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return fail(std::strerror(errno));
    }
    n += static_cast<std::size_t>(got);
  }

  std::vector<Node> nodes(n);
  std::vector<std::int32_t> pending(n);
  std::size_t count = 0;
  std::size_t top = 0;  // items on pending
  for (std::size_t i = 0; i < n; ++i) {
    const char c = in[i];
    if (c == ' ' || c == '\n') {
      continue;
    }
    Node x{-1, -1, c};
    if (c == '+' || c == '*') {
      if (top < 2) {
        return fail("Pop from an empty stack.");
      }
      x.r = pending[--top];
      x.l = pending[--top];
    }
    pending[top++] = static_cast<std::int32_t>(count);
    nodes[count++] = x;
  }
  if (top == 0) {
    return fail("Pop from an empty stack.");
  }
  if (top > 1) {
    return fail("Operands left over at end of input.");
  }

  // Postorder on an array stack: a node goes on once with its sign bit
  // clear, to be expanded, and once more flipped, to be written.
  Out out;
  std::vector<std::int32_t>& work = pending;  // holds the root alone by now
  while (top > 0) {
    const std::int32_t i = work[--top];
    if (i < 0) {
      const std::int32_t parent = ~i;
      if (!out.put3(nodes[static_cast<std::size_t>(parent)].info)) {
        return fail(std::strerror(errno));
      }
      continue;
    }
    const Node& t = nodes[static_cast<std::size_t>(i)];
    if (t.l < 0) {
      if (!out.put3(t.info)) {
        return fail(std::strerror(errno));
      }
      continue;
    }
    if (top + 3 > work.size()) {
      work.resize(2 * work.size());
    }
    work[top++] = ~i;
    work[top++] = t.r;
    work[top++] = t.l;
  }
  if (!out.put('\n') || !out.flush()) {
    return fail(std::strerror(errno));
  }
  return 0;
}
