#ifndef TREE_TRAVERSAL_STREAM_FAILURE_H
#define TREE_TRAVERSAL_STREAM_FAILURE_H

#include <ios>

// How the builder and the walks report a stream that has failed. Internal to
// the libraries: never installed.
namespace tree_traversal {

// Sets the stream's badbit, without the exception that its exception mask
// may ask for: the caller has an error of its own to throw.
void markBad(std::ios& stream) noexcept;

// The system error behind a failure that a stream buffer threw, or 0 where
// there was none: the stream library's own category names no system call.
int systemErrorOf(const std::ios_base::failure& e) noexcept;

// Marks the stream bad, then throws std::runtime_error: `what`, ": ", the
// system's text for err, and a full stop. An err of 0, where no system call
// failed, reads as EIO ("Input/output error").
[[noreturn]] void failStream(std::ios& stream, const char* what, int err);

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_STREAM_FAILURE_H
