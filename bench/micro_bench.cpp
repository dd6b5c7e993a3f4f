// Micro-benchmarks of the stack in the two patterns the program uses, of
// buildTree over in-memory inputs of each shape, and of every walk and the
// infix form.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "shapes.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/views.h"
#include "tree_support.h"
#include "util/Stack.h"

using namespace tree_traversal;  // the library under test

namespace {

// The benchmark's first argument picks the shape.
std::string shaped(std::int64_t shape, std::int64_t bytes) {
  // The shape indexes this table unchecked, so it must stay within 0 to 3, and the order here must
  // match the one shapeArgs counts through.
  static const char* const kShapes[] = {"left", "right", "balanced", "random"};
  return shapes::named(kShapes[shape], static_cast<std::size_t>(bytes));
}

// Crosses four shapes with two sizes, giving eight runs for each benchmark it is applied to;
// state.range(0) is then the shape and state.range(1) the bytes.
void shapeArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"shape", "bytes"});
  for (const std::int64_t shape : {0, 1, 2, 3}) {  // left, right, balanced, random
    for (const std::int64_t bytes : {100000, 1000000}) {
      b->Args({shape, bytes});
    }
  }
  b->Unit(benchmark::kMillisecond);
}

// Each push is popped at once, so the stack never holds more than one item.
void stackAlternating(benchmark::State& state) {
  int item = 0;
  Stack<int*> s(50);
  for (auto _ : state) {
    s.push(&item);
    benchmark::DoNotOptimize(s.pop());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(stackAlternating);

// The stack is made anew in every iteration, so its construction and destruction are timed along
// with the n pushes and n pops.
void stackFillThenDrain(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  int item = 0;
  for (auto _ : state) {
    Stack<int*> s(50);
    for (std::size_t i = 0; i < n; ++i) {
      s.push(&item);
    }
    for (std::size_t i = 0; i < n; ++i) {
      benchmark::DoNotOptimize(s.pop());
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Runs with n = 16, 256, 4096, 65536 and 1048576.
BENCHMARK(stackFillThenDrain)->RangeMultiplier(16)->Range(16, 1 << 20);

void build(benchmark::State& state) {
  const std::string input = shaped(state.range(0), state.range(1));
  for (auto _ : state) {
    node* const root = support::buildFrom(input);
    // Each iteration's tree must be released before the next is built, or memory would mount up;
    // the pause keeps that out of the build's time.
    state.PauseTiming();
    releaseTree(root);
    state.ResumeTiming();
  }
  // Counts the input's actual length, which may differ from the size asked for.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(build)->Apply(shapeArgs);

// The tree is built once, before timing starts, and every iteration walks that same tree.
template <View walk>
void traverse(benchmark::State& state) {
  const std::string input = shaped(state.range(0), state.range(1));
  node* const root = support::buildFrom(input);
  support::Discarded out;
  for (auto _ : state) {
    walk(root, out);
  }
  releaseTree(root);
  // An item here is a byte of input, not a call of the walk.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(traverse<traversePostorder>)->Name("postorder")->Apply(shapeArgs);
BENCHMARK(traverse<traversePreorder>)->Name("preorder")->Apply(shapeArgs);
BENCHMARK(traverse<traverseInorder>)->Name("inorder")->Apply(shapeArgs);
BENCHMARK(traverse<traverseLevelorder>)->Name("levelorder")->Apply(shapeArgs);

BENCHMARK(traverse<writeInfix>)->Name("infix")->Apply(shapeArgs);

}  // namespace

BENCHMARK_MAIN();
