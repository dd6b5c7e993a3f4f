// The stream helpers that the readers and the writers share: how a failure
// becomes the stream's state and a StreamError.
#include "lib/stream_access.h"

#include <cerrno>
#include <ios>
#include <string>
#include <system_error>

#include "tree-traversal/errors.h"

namespace tree_traversal {

void setQuietly(std::ios& stream, std::ios_base::iostate bits) noexcept {
  try {
    stream.setstate(bits);
  } catch (const std::ios_base::failure&) {
    // The bits are set before the stream throws, and the caller has its own
    // way on from here.
  }
}

void markBad(std::ios& stream) noexcept { setQuietly(stream, std::ios_base::badbit); }

int systemErrorOf(const std::ios_base::failure& e) noexcept {
  return e.code().category() == std::iostream_category() ? 0 : e.code().value();
}

void failStream(std::ios& stream, const char* what, int err) {
  markBad(stream);
  const int reason = err != 0 ? err : EIO;
  // Appended piece by piece, so that no copy of unknown length is inlined
  // here, unchecked by the fortified build.
  std::string message;
  message.append(what).append(": ").append(std::system_category().message(reason)).append(".");
  throw StreamError(reason, message);
}

}  // namespace tree_traversal
