#ifndef TREE_TRAVERSAL_FD_BUFFERS_H
#define TREE_TRAVERSAL_FD_BUFFERS_H

// The programs' stream buffers over a file descriptor.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <streambuf>
#include <string>
#include <system_error>

// Stream buffers over a file descriptor, for the programs: their storage is
// their own, so setting them up allocates nothing. Internal to the
// programs: never installed.
namespace tree_traversal {

// One read(2) of at most `size` bytes into `buf`, tried again when a signal
// interrupts it before it reads anything: what every reader of the
// programs reads through. A failure throws, with its system error, so that
// the reader reports it rather than taking it for the end of the input.
inline std::size_t readRetried(int fd, char* buf, std::size_t size) {
  ssize_t n = 0;
  do {
    n = ::read(fd, buf, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    throw std::ios_base::failure("read", std::error_code(errno, std::system_category()));
  }
  return static_cast<std::size_t>(n);
}

// Reads in large blocks, through readRetried.
class FdInput : public std::streambuf {
 public:
  explicit FdInput(int fd) : fd_(fd) {}

 protected:
  int_type underflow() override {
    const std::size_t got = readRetried(fd_, buf_.data(), buf_.size());
    if (got == 0) {
      return traits_type::eof();
    }
    setg(buf_.data(), buf_.data(), buf_.data() + got);
    return traits_type::to_int_type(buf_[0]);
  }

 private:
  int fd_;
  std::array<char, 1 << 16> buf_;  // never read before it is written
};

// Writes in large blocks. A failed write is refused, as a file's buffer
// refuses it, with errno saying why.
class FdOutput : public std::streambuf {
 public:
  explicit FdOutput(int fd) : fd_(fd) { setp(buf_.data(), buf_.data() + buf_.size()); }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) {
      return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override { return drain() ? 0 : -1; }

 private:
  // Writes out what the buffer holds; false, with errno set, if a write
  // fails, leaving what was not written.
  bool drain() {
    const char* from = pbase();
    while (from < pptr()) {
      const ssize_t n = ::write(fd_, from, static_cast<std::size_t>(pptr() - from));
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        return false;
      }
      from += n;
    }
    setp(buf_.data(), buf_.data() + buf_.size());
    return true;
  }

  int fd_;
  std::array<char, 1 << 16> buf_;  // never read before it is written
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_FD_BUFFERS_H
