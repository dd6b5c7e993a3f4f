// What every writer of a tree promises, the walks, the views, the figures
// and the traces alike, as one table of writers: a refused byte or flush stops it there with one
// error and leaves nothing behind, a stream that has failed already is
// offered nothing, the caller's errno is kept, the empty tree has its own
// output, and no depth is too deep.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ios>
#include <iostream>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

#include "alloc_counter.h"
#include "shapes.h"
#include "tree-traversal/figures.h"
#include "tree-traversal/trace.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/views.h"
#include "tree_support.h"

using namespace tree_traversal;  // the library under test

namespace {

using support::buildFrom;
using support::FailingOutput;

struct WriterCase {
  const char* name;
  View write;
  void (*toStdout)(const node*);  // the form on std::cout, for the walks
  std::string empty;              // what it writes of the empty tree
  std::size_t deepest;            // the operators of the chains that it is shown
};

void PrintTo(const WriterCase& w, std::ostream* os) { *os << w.name; }

// The drawing of no nodes: its frame and style alone.
const std::string kEmptySvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 48 48\" width=\"48\" height=\"48\" "
    "class=\"tree\">\n<style>.edge{stroke:#444;stroke-width:2}.node circle,.node "
    "rect{fill:#fff;stroke:#222;stroke-width:2}.node text,.cut{font:16px monospace;text-anchor:"
    "middle;dominant-baseline:central}</style>\n</svg>\n";

const WriterCase kWriters[] = {
    {"Post", traversePostorder, traversePostorder, "\n", 100000},
    {"Pre", traversePreorder, traversePreorder, "\n", 100000},
    {"In", traverseInorder, traverseInorder, "\n", 100000},
    {"Level", traverseLevelorder, traverseLevelorder, "\n", 100000},
    {"Infix", writeInfix, nullptr, "\n", 100000},
    // The pictures are as wide as the tree is deep, so they get chains of a
    // thousand operators, which still no recursion of that depth fits.
    {"Draw", drawTree, nullptr, "", 1000},
    {"Outline", writeOutline, nullptr, "", 1000},
    {"Dot",
     writeDot,
     nullptr,
     "digraph expression {\n  ordering=out;\n  node [shape=circle];\n  edge [arrowhead=none];\n}\n",
     100000},
    {"Svg", writeSvg, nullptr, kEmptySvg, 1000},
    {"SvgCut",
     [](const node* t, std::ostream& out) { writeSvg(t, out, 2); },
     nullptr,
     kEmptySvg,
     100000},
    {"Postfix", writePostfix, nullptr, "\n", 100000},
    {"Prefix", writePrefix, nullptr, "\n", 100000},
    {"Levels", writeLevels, nullptr, "", 100000},
    {"Stats",
     writeStats,
     nullptr,
     "nodes: 0\noperators: 0\noperands: 0\nheight: 0 levels, 0 edges\nwidth: 0\nperfect: "
     "yes\ncomplete: yes\n"
     "balanced: yes\n",
     100000},
    // Cut to two levels, the pictures are small however deep the tree.
    {"DrawCut", [](const node* t, std::ostream& out) { drawTree(t, out, 2); }, nullptr, "", 100000},
    {"OutlineCut",
     [](const node* t, std::ostream& out) { writeOutline(t, out, 2); },
     nullptr,
     "",
     100000},
    {"DotCut",
     [](const node* t, std::ostream& out) { writeDot(t, out, 2); },
     nullptr,
     "digraph expression {\n  ordering=out;\n  node [shape=circle];\n  edge [arrowhead=none];\n}\n",
     100000},
    {"TracePost",
     [](const node* t, std::ostream& out) { traceWalk(t, Walk::kPostorder, out, 80); },
     nullptr,
     "step     what it did                           stack, bottom to top\n",
     100000},
    {"TracePre",
     [](const node* t, std::ostream& out) { traceWalk(t, Walk::kPreorder, out, 80); },
     nullptr,
     "step     what it did                           stack, bottom to top\n",
     100000},
    {"TraceIn",
     [](const node* t, std::ostream& out) { traceWalk(t, Walk::kInorder, out, 80); },
     nullptr,
     "step     what it did                           stack, bottom to top\n",
     100000},
    {"TraceLevel",
     [](const node* t, std::ostream& out) { traceWalk(t, Walk::kLevelorder, out, 80); },
     nullptr,
     "step     what it did                           queue, first to last\n",
     100000},
};

std::string shown(const WriterCase& w, const node* t) {
  std::ostringstream out;
  w.write(t, out);
  return out.str();
}

class Writer : public testing::TestWithParam<WriterCase> {
 protected:
  void SetUp() override {
    root_ = buildFrom("ab+cd+*");
    full_ = shown(GetParam(), root_);
  }
  void TearDown() override { releaseTree(root_); }

  // The error that writing the tree of ab+cd+* into `out` ends with, noting
  // whether anything that the writer made outlived it.
  std::string errorOf(std::ostream& out) {
    std::string error;
    error.reserve(100);  // so that keeping the message allocates nothing
    const alloc::Mark before = alloc::mark();
    try {
      GetParam().write(root_, out);
      ADD_FAILURE() << "the write did not fail";
    } catch (const StreamError& e) {
      error = e.what();
    }
    left_ = alloc::liveSince(before);
    return error;
  }

  node* root_ = nullptr;
  std::string full_;
  long left_ = 0;
};

TEST_P(Writer, StopsAtAnyByte) {
  for (std::size_t budget = 0; budget < full_.size(); ++budget) {
    SCOPED_TRACE(testing::Message() << "fails after " << budget << " bytes");
    FailingOutput failing(budget, FailingOutput::Fails::kWrite);
    std::ostream out(&failing);
    EXPECT_EQ(errorOf(out), "Cannot write output: No space left on device.");
    EXPECT_EQ(failing.taken(), full_.substr(0, budget));
    EXPECT_TRUE(out.bad()) << "a flush would try the stream again";
    EXPECT_EQ(left_, 0) << "something the writer made outlived it";
    // The stream stays failed: writing into it again offers it nothing.
    EXPECT_EQ(errorOf(out), "Cannot write output: Input/output error.");
    EXPECT_EQ(failing.handedAfterFailure(), 0U);
  }
}

TEST_P(Writer, FailsOnTheFlush) {
  FailingOutput failing(0, FailingOutput::Fails::kFlush);
  std::ostream out(&failing);
  EXPECT_EQ(errorOf(out), "Cannot write output: Input/output error.");
  EXPECT_EQ(failing.taken(), full_);
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(left_, 0);
}

// The walks have forms on std::cout, whose failures name it.
class Walk : public Writer {};

TEST_P(Walk, NamesStdout) {
  FailingOutput failing(4, FailingOutput::Fails::kWrite);
  std::string error;
  bool markedBad = false;
  support::redirect(std::cout, failing, [&] {
    try {
      GetParam().toStdout(root_);
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    markedBad = std::cout.bad();
  });
  EXPECT_EQ(error, "Cannot write standard output: No space left on device.");
  EXPECT_TRUE(markedBad) << "the flush at exit would try the stream again";
}

// Bad or failed already, as the readers refuse one too.
TEST_P(Writer, RefusesFailed) {
  for (const auto state : {std::ios_base::badbit, std::ios_base::failbit}) {
    FailingOutput failing(100, FailingOutput::Fails::kWrite);
    std::ostream out(&failing);
    out.setstate(state);
    EXPECT_EQ(errorOf(out), "Cannot write output: Input/output error.");
    EXPECT_EQ(failing.offered(), 0U);
    EXPECT_EQ(left_, 0);
  }
}

TEST_P(Writer, NoErrnoIsEIO) {
  for (const auto fails : {FailingOutput::Fails::kWrite, FailingOutput::Fails::kFlush}) {
    FailingOutput failing(4, fails, FailingOutput::Errno::kUntouched);
    std::ostream out(&failing);
    errno = ENOENT;  // left over from some earlier call
    EXPECT_EQ(errorOf(out), "Cannot write output: Input/output error.");
  }
}

// A failed write may leave errno set; what it reports is the failure's own,
// and a write that succeeds leaves errno as the caller had it, however many
// system calls it made meanwhile.
TEST_P(Writer, KeepsErrno) {
  {
    FailingOutput failing(2, FailingOutput::Fails::kWrite);
    std::ostream out(&failing);
    errno = EDOM;
    try {
      GetParam().write(root_, out);
      ADD_FAILURE() << "the write did not fail";
    } catch (const StreamError& e) {
      EXPECT_EQ(e.code().value(), ENOSPC);
    }
  }
  support::Discarded out;
  errno = ERANGE;
  GetParam().write(root_, out);
  EXPECT_EQ(errno, ERANGE);
}

TEST_P(Writer, BufferThrows) {
  for (const int err : {ENOSPC, 0}) {
    SCOPED_TRACE(err == 0 ? "anything else" : "a system error");
    support::ThrowingBuffer buffer(err);
    std::ostream out(&buffer);
    std::string error;
    try {
      GetParam().write(root_, out);
      ADD_FAILURE() << "nothing was thrown";
    } catch (const StreamError& e) {
      EXPECT_EQ(e.code().value(), err);
      error = e.what();
    } catch (const std::logic_error& e) {
      EXPECT_EQ(err, 0) << "a stream failure was passed on as it was";
      error = e.what();
    }
    EXPECT_EQ(error,
              err == 0 ? "the buffer's own" : "Cannot write output: No space left on device.");
    EXPECT_TRUE(out.bad());
  }
}

TEST_P(Writer, EmptyTree) {
  support::ensureSentinel();
  EXPECT_EQ(shown(GetParam(), nullptr), GetParam().empty);
  EXPECT_EQ(shown(GetParam(), s_z), GetParam().empty);
}

// Counts what a writer writes, without keeping it: the operators' bytes,
// the steps of a trace that write a node ("wrote"), and the figure after
// "nodes: ".
class Tally : public std::streambuf {
 public:
  Tally() { setp(buf_, buf_ + sizeof buf_); }

  std::size_t operators = 0;
  std::size_t wrote = 0;
  std::size_t nodes = 0;

 protected:
  int_type overflow(int_type c) override {
    drain();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      take(traits_type::to_char_type(c));
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    drain();
    return 0;
  }

 private:
  void drain() {
    for (const char* p = pbase(); p != pptr(); ++p) {
      take(*p);
    }
    setp(buf_, buf_ + sizeof buf_);
  }

  void take(char c) {
    operators += c == '+' || c == '*' ? 1 : 0;
    std::memmove(recent_, recent_ + 1, sizeof recent_ - 1);
    recent_[sizeof recent_ - 1] = c;
    const std::string_view last(recent_, sizeof recent_);
    wrote += last.substr(2) == "wrote" ? 1U : 0U;
    const bool digit = c >= '0' && c <= '9';
    if (digit && counting_) {
      nodes = nodes * 10 + static_cast<std::size_t>(c - '0');
    }
    counting_ = (counting_ && digit) || last == "nodes: ";
  }
  char buf_[4096];
  char recent_[7] = {};  // the last bytes written
  bool counting_ = false;
};

// Each writer writes the whole of a deep chain on a small stack: every
// operator once where it shows tokens, every node's step where it traces,
// every node in its figures, and two levels where it is cut to two.
TEST_P(Writer, HasNoDepthLimit) {
  const WriterCase& w = GetParam();
  const std::size_t operators = w.deepest;
  for (const std::string& input : {shapes::leftChain(operators), shapes::rightChain(operators)}) {
    const Tree tree(buildFrom(input));
    const node* const root = tree.get();
    // Off the stack: the buffer alone would fill it.
    const auto tally = std::make_unique<Tally>();
    support::onSmallStack(std::size_t{64} << 10, [root, &w, &tally] {
      std::ostream out(tally.get());
      w.write(root, out);
      out.flush();
    });
    const std::string name = w.name;
    if (name == "Stats") {
      EXPECT_EQ(tally->nodes, 2 * operators + 1);
    } else if (name.rfind("Trace", 0) == 0) {
      EXPECT_EQ(tally->wrote, 2 * operators + 1);
    } else if (name.size() > 3 && name.compare(name.size() - 3, 3, "Cut") == 0) {
      EXPECT_EQ(tally->operators, 2U) << "two levels of a chain hold two operators";
    } else {
      EXPECT_EQ(tally->operators, operators);
    }
  }
}

std::string nameOf(const testing::TestParamInfo<WriterCase>& p) { return p.param.name; }

INSTANTIATE_TEST_SUITE_P(, Writer, testing::ValuesIn(kWriters), nameOf);
// The walks come first in the table.
INSTANTIATE_TEST_SUITE_P(, Walk, testing::ValuesIn(kWriters, kWriters + 4), nameOf);

}  // namespace

namespace {

// A failure names the standard stream where it is one, and only there: a
// stream that only shares its buffer is another stream. And marking a
// stream bad keeps the bits that it had.
TEST(StreamWords, NameStandardOnes) {
  const Tree tree(support::buildFrom("ab+"));
  FailingOutput failing(0, FailingOutput::Fails::kWrite);
  std::string own;
  std::string shared;
  support::redirect(std::cout, failing, [&] {
    std::ostream sharing(std::cout.rdbuf());
    try {
      traversePostorder(tree.get(), sharing);
    } catch (const StreamError& e) {
      shared = e.what();
    }
    try {
      traversePostorder(tree.get(), std::cout);
    } catch (const StreamError& e) {
      own = e.what();
    }
  });
  EXPECT_EQ(own, "Cannot write standard output: No space left on device.");
  EXPECT_EQ(shared, "Cannot write output: No space left on device.");

  support::ThrowingBuffer throwing(EIO);
  std::string in;
  std::string sharedIn;
  support::redirect(std::cin, throwing, [&] {
    std::istream sharing(std::cin.rdbuf());
    try {
      releaseTree(buildTree(sharing));
    } catch (const StreamError& e) {
      sharedIn = e.what();
    }
    try {
      releaseTree(buildTree(std::cin));
    } catch (const StreamError& e) {
      in = e.what();
    }
    std::cin.clear();
  });
  EXPECT_EQ(in, "Cannot read standard input: Input/output error.");
  EXPECT_EQ(sharedIn, "Cannot read input: Input/output error.");
}

TEST(StreamWords, BadKeepsTheBits) {
  const Tree tree(support::buildFrom("ab+"));
  FailingOutput failing(0, FailingOutput::Fails::kWrite);
  std::ostream out(&failing);
  out.setstate(std::ios_base::eofbit);
  EXPECT_THROW(traversePostorder(tree.get(), out), StreamError);
  EXPECT_EQ(out.rdstate(), std::ios_base::eofbit | std::ios_base::badbit);

  support::ThrowingBuffer throwing(EIO);
  std::istream in(&throwing);
  in.setstate(std::ios_base::eofbit);
  // A stream at its end has not failed: the reader still reads, and fails.
  EXPECT_THROW(releaseTree(buildTree(in)), StreamError);
  EXPECT_TRUE(in.eof() && in.bad());
}

}  // namespace
