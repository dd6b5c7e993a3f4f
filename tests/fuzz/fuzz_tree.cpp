// Runs arbitrary bytes through buildTree and both walks, and checks what
// must hold for every input rather than any expected text:
//  - a built tree's postorder listing is the input's node bytes, framed;
//  - its preorder listing, read back as a prefix expression, rebuilds a tree
//    with that same postorder listing;
//  - a rejected input gets one of the two errors, the one that counting its
//    operands predicts, and nothing on standard output;
//  - written to an output that fails after a number of bytes taken from the
//    input, either walk stops at the failure with the write error, hands
//    the output nothing more, and releases its work stack;
//  - nothing that a call makes outlives it but the tree it returns, which
//    releaseTree releases whole.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <ostream>
#include <stdexcept>
#include <string>

#include "alloc_counter.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree_support.h"

namespace {

void require(bool holds, const char* property) {
  if (!holds) {
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
  }
}

const char* const kWriteFailed = "Cannot write output: No space left on device.";
const char* const kFlushFailed = "Cannot write output: Input/output error.";

enum class Error { kNone, kUnderflow, kLeftOver, kOther };

// Sorted without keeping a copy of the message, which would count as live.
Error errorOf(const std::exception& e) {
  const std::string what = e.what();
  if (what == "Pop from an empty stack.") {
    return Error::kUnderflow;
  }
  return what == "Operands left over at end of input." ? Error::kLeftOver : Error::kOther;
}

// Where the output fails: after a number of bytes that the input's first two
// bytes choose, anywhere in the listing or on the flush at its end.
std::size_t failurePoint(const std::string& bytes, std::size_t listing) {
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < 2 && i < bytes.size(); ++i) {
    chosen = chosen << 8 | static_cast<unsigned char>(bytes[i]);
  }
  return chosen % (listing + 1);
}

// Walks the tree into an output that fails after `budget` bytes of the
// listing, or on the flush when it takes the whole listing.
void walkIntoFailingOutput(void (*walk)(node*, std::ostream&),
                           node* root,
                           const std::string& listing,
                           std::size_t budget) {
  const alloc::Mark before = alloc::mark();
  {
    const bool onFlush = budget == listing.size();
    support::FailingOutput failing(
        budget,
        onFlush ? support::FailingOutput::Fails::kFlush : support::FailingOutput::Fails::kWrite);
    std::ostream out(&failing);
    bool failed = false;
    try {
      walk(root, out);
    } catch (const std::runtime_error& e) {
      failed = std::string(e.what()) == (onFlush ? kFlushFailed : kWriteFailed);
    }
    require(failed, "a failed write ends the walk with the write error");
    require(out.bad(), "a failed write leaves the stream bad");
    require(failing.taken() == listing.substr(0, budget), "the bytes before the failure are kept");
    require(failing.handedAfterFailure() == 0, "nothing is written after the failure");
  }
  require(alloc::liveSince(before) == 0, "no list cell outlives a failed write");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const support::Expected expected = support::expectedBuild(bytes);
  support::ensureSentinel();
  const alloc::Mark before = alloc::mark();

  node* root = nullptr;
  Error error = Error::kNone;
  const bool wroteNothing = support::captureStdout([&] {
                              try {
                                root = support::buildFrom(bytes);
                              } catch (const std::exception& e) {
                                error = errorOf(e);
                              }
                            }).empty();
  require(wroteNothing, "building writes nothing to standard output");

  if (root == nullptr) {
    require(expected.kind != support::Expected::kTree, "a well-formed input is built");
    require(error == (expected.kind == support::Expected::kLeftOver ? Error::kLeftOver
                                                                    : Error::kUnderflow),
            "a rejected input gets the error its operands call for");
    require(alloc::liveSince(before) == 0, "nothing outlives a failed build");
    return 0;
  }

  require(expected.kind == support::Expected::kTree, "only a well-formed input is built");
  {
    const std::string postorder = support::postorderOf(root);
    require(postorder == support::framed(support::nodeBytes(bytes)),
            "postorder lists the input's nodes in input order");
    const std::string preorder = support::preorderOf(root);
    node* const rebuilt = support::rebuildFromPreorder(preorder);
    require(rebuilt != nullptr, "the preorder listing reads back as one prefix expression");
    require(support::postorderOf(rebuilt) == postorder, "the rebuilt tree lists the same");
    releaseTree(rebuilt);
    const std::size_t budget = failurePoint(bytes, postorder.size());
    walkIntoFailingOutput(&traversePostorder, root, postorder, budget);
    walkIntoFailingOutput(&traversePreorder, root, preorder, budget);
  }
  releaseTree(root);
  require(alloc::liveSince(before) == 0, "releasing the tree leaves nothing of the call behind");
  return 0;
}
