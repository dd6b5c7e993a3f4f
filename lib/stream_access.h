#ifndef TREE_TRAVERSAL_STREAM_ACCESS_H
#define TREE_TRAVERSAL_STREAM_ACCESS_H

// How the readers and the writers reach a stream's buffer and report its
// failure (stream_access.cpp). Internal to the libraries: never installed.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <ios>
#include <streambuf>
#include <string_view>

#include "lib/bytes.h"

namespace tree_traversal {

// Sets the given state bits, without the exception that the stream's
// exception mask may ask for.
void setQuietly(std::ios& stream, std::ios_base::iostate bits) noexcept;

// Sets the stream's badbit, without the exception that its exception mask
// may ask for: the caller has an error of its own to throw.
void markBad(std::ios& stream) noexcept;

// The system error behind a failure that a stream buffer threw, or 0 where
// there was none: the stream library's own category names no system call.
int systemErrorOf(const std::ios_base::failure& e) noexcept;

// Marks the stream bad, then throws StreamError: `what`, ": ", the system's
// text for err, and a full stop. An err of 0, where no system call failed,
// reads as EIO ("Input/output error").
[[noreturn]] void failStream(std::ios& stream, const char* what, int err);

// The get and put areas of any stream buffer: a class derived from it may
// name those members, and so take them from any buffer through a pointer to
// member. Reading or writing an area runs none of the buffer's code: where
// an area has room, that is all that sbumpc and sputc do.
class BufferAreas : public std::streambuf {
 public:
  // The next byte of the get area, taken, or eof where the area is empty.
  static int_type take(std::streambuf& b) {
    char* const p = (b.*&BufferAreas::gptr)();
    if (p == (b.*&BufferAreas::egptr)()) {
      return traits_type::eof();
    }
    (b.*&BufferAreas::gbump)(1);
    return traits_type::to_int_type(*p);
  }

  // The get area's bytes not yet taken: from the next one to its end.
  static std::string_view unread(std::streambuf& b) {
    char* const p = (b.*&BufferAreas::gptr)();
    return {p, static_cast<std::size_t>((b.*&BufferAreas::egptr)() - p)};
  }

  // Takes the get area's bytes before `next`, which lies in it (and is
  // made the area's own pointer again from the one that the area holds).
  static void takeTo(std::streambuf& b, const char* next) {
    char* const p = (b.*&BufferAreas::gptr)();
    (b.*&BufferAreas::setg)((b.*&BufferAreas::eback)(), p + (next - p), (b.*&BufferAreas::egptr)());
  }

  // Puts " c " into the put area where it has room for it.
  static bool putFramed(std::streambuf& b, char c) {
    char* const p = (b.*&BufferAreas::pptr)();
    if ((b.*&BufferAreas::epptr)() - p < 3) {
      return false;
    }
    p[0] = ' ';
    p[1] = c;
    p[2] = ' ';
    (b.*&BufferAreas::pbump)(3);
    return true;
  }

  // The same for a token of several bytes, of which `readable` bytes may
  // be read, its own and more: a token of up to 8 bytes with 8 to read is
  // copied as 8 where the area has room for them, with no branch on its
  // length; the bytes past the put pointer are not output, and the next
  // ones written go over them.
  static bool putFramed(std::streambuf& b, std::string_view token, std::size_t readable) {
    char* const p = (b.*&BufferAreas::pptr)();
    const auto room = static_cast<std::size_t>((b.*&BufferAreas::epptr)() - p);
    if (token.size() <= 8 && readable >= 8 && room >= 10) {
      p[0] = ' ';
      std::memcpy(p + 1, token.data(), 8);
      p[token.size() + 1] = ' ';
      (b.*&BufferAreas::pbump)(static_cast<int>(token.size() + 2));
      return true;
    }
    if (room < token.size() + 2 || token.size() > INT_MAX - 2) {
      return false;
    }
    p[0] = ' ';
    copyBytes(p + 1, token.data(), token.size());
    p[token.size() + 1] = ' ';
    (b.*&BufferAreas::pbump)(static_cast<int>(token.size() + 2));
    return true;
  }
};

// One call's access to a stream's buffer. A stream that has failed already
// is refused at once. Each call into the buffer runs with errno cleared, so
// that a failure's reason is never an earlier call's; a failure that the
// buffer throws becomes the stream's error, and anything else that it
// throws goes on unchanged with the stream marked bad. The caller's errno
// is given back when the access ends.
class BufferAccess {
 public:
  // `standardWords` name the failure on the standard stream `standard`,
  // `otherWords` on any other stream.
  BufferAccess(std::ios& stream,
               const std::ios& standard,
               const char* standardWords,
               const char* otherWords,
               std::ios_base::iostate refused)
      : stream_(stream),
        buf_(stream.rdbuf()),
        words_(&stream == &standard ? standardWords : otherWords),
        err_(errno),
        saved_(err_) {
    if ((stream.rdstate() & refused) != 0 || buf_ == nullptr) {
      fail(0);
    }
  }

  ~BufferAccess() { err_ = saved_; }

  BufferAccess(const BufferAccess&) = delete;
  BufferAccess& operator=(const BufferAccess&) = delete;

  std::ios& stream() const { return stream_; }

  // The buffer, for BufferAreas, which call none of its code.
  std::streambuf& buffer() const { return *buf_; }

  // Returns f(buffer).
  template <class F>
  auto call(F f) {
    err_ = 0;
    try {
      return f(*buf_);
    } catch (const std::ios_base::failure& e) {
      fail(systemErrorOf(e));
    } catch (...) {
      markBad(stream_);
      throw;
    }
  }

  // Fails with the reason that the last call left in errno.
  [[noreturn]] void failLastCall() { fail(err_); }

  [[noreturn]] void fail(int err) { failStream(stream_, words_, err); }

 private:
  std::ios& stream_;
  std::streambuf* const buf_;
  const char* const words_;
  int& err_;  // errno, found once
  const int saved_;
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_STREAM_ACCESS_H
