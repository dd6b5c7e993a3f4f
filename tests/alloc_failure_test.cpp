// Every allocation of a run failing in turn: the failure reaches the caller
// from the builder, each walk and each view, nothing that the call made
// outlives it, and what it wrote is exactly what came before the failure.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <new>
#include <ostream>
#include <set>
#include <string>

#include "alloc_counter.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/views.h"
#include "tree_support.h"

using namespace tree_traversal;  // the library under test

namespace {

enum class Stage {
  kBuild,
  kPostorder,
  kPreorder,
  kInorder,
  kLevelorder,
  kInfix,
  kPicture,
  kOutline,
  kDot,
  kNone
};

struct Outcome {
  Stage failed;        // where std::bad_alloc came out, if it did
  long allocations;    // operator new calls, the failed one included
  long leaked;         // blocks made by the run and live after it
  std::string output;  // of every walk and view, in turn
  std::size_t writtenBefore(long call) const { return recorder->writtenBefore(start, call); }
  std::shared_ptr<const alloc::Recorder> recorder;
  long start;  // alloc::calls() as the run began
};

// Builds the tree of the input, walks it every way and shows it in every
// view, with the n-th allocation failing (none if n is 0), then releases
// the tree. Input and output allocate nothing, so every allocation an armed
// failure can hit belongs to the code under test.
Outcome runFailingAt(const std::string& input, long n) {
  support::BytesIn in(input);
  auto recorder = std::make_shared<alloc::Recorder>(1 << 16);
  std::ostream out(recorder.get());
  Stage failed = Stage::kNone;
  // Runs one stage unless an earlier one has failed, noting a failure.
  const auto stage = [&failed](Stage which, const auto& step) {
    if (failed != Stage::kNone) {
      return;
    }
    try {
      step();
    } catch (const std::bad_alloc&) {
      failed = which;
    }
  };
  node* root = nullptr;
  const alloc::Mark before = alloc::mark();
  const long start = alloc::calls();
  alloc::failAt(n);
  stage(Stage::kBuild, [&root, &in] { root = buildTree(in); });
  stage(Stage::kPostorder, [&root, &out] { traversePostorder(root, out); });
  stage(Stage::kPreorder, [&root, &out] { traversePreorder(root, out); });
  stage(Stage::kInorder, [&root, &out] { traverseInorder(root, out); });
  stage(Stage::kLevelorder, [&root, &out] { traverseLevelorder(root, out); });
  stage(Stage::kInfix, [&root, &out] { writeInfix(root, out); });
  stage(Stage::kPicture, [&root, &out] { drawTree(root, out); });
  stage(Stage::kOutline, [&root, &out] { writeOutline(root, out); });
  stage(Stage::kDot, [&root, &out] { writeDot(root, out); });
  alloc::disarm();
  const long allocations = alloc::calls() - start;
  releaseTree(root);
  const long leaked = alloc::liveSince(before);
  return {failed, allocations, leaked, recorder->bytes(), recorder, start};
}

struct Input {
  const char* name;
  const char* bytes;
};

void PrintTo(const Input& input, std::ostream* os) { *os << input.name; }

class NoMemory : public testing::TestWithParam<Input> {
 protected:
  void SetUp() override { support::ensureSentinel(); }
};

// Reaches the caller from every stage and leaves nothing behind.
TEST_P(NoMemory, AtEach) {
  const std::string input = GetParam().bytes;
  const Outcome clean = runFailingAt(input, 0);
  ASSERT_EQ(clean.failed, Stage::kNone);

  std::set<Stage> failedIn;
  for (long n = 1; n <= clean.allocations; ++n) {
    SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << clean.allocations);
    const Outcome failing = runFailingAt(input, n);
    EXPECT_EQ(failing.leaked, 0) << "a node or list cell outlived the failure";
    EXPECT_NE(failing.failed, Stage::kNone) << "an allocation failed and nobody heard of it";
    // Exactly what came before the failed allocation: nothing lost, nothing
    // half-written or written twice.
    EXPECT_EQ(failing.output, clean.output.substr(0, clean.writtenBefore(n)));
    failedIn.insert(failing.failed);
  }
  EXPECT_EQ(failedIn,
            (std::set<Stage>{Stage::kBuild,
                             Stage::kPostorder,
                             Stage::kPreorder,
                             Stage::kInorder,
                             Stage::kLevelorder,
                             Stage::kInfix,
                             Stage::kPicture,
                             Stage::kOutline,
                             Stage::kDot}));
}

INSTANTIATE_TEST_SUITE_P(,
                         NoMemory,
                         testing::Values(Input{"WorkedExample", "ab+c*\n"},
                                         Input{"RightNested", "abc+*"},
                                         Input{"TwoSums", "ab+cd+*"},
                                         Input{"Leaf", "a"},
                                         Input{"ProductsOfSums", "ab*c+de+*"}),
                         [](const testing::TestParamInfo<Input>& p) { return p.param.name; });

}  // namespace
