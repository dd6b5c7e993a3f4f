#include "tree-traversal/tree.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ios>
#include <iostream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

#include <ext/stdio_sync_filebuf.h>

#include "alloc_counter.h"
#include "shapes.h"
#include "tree-traversal/tree-traversal.h"
#include "tree_support.h"

namespace {

// An exception is copied as it is thrown and caught: a copy that could
// throw would end the program.
static_assert(std::is_nothrow_copy_constructible_v<StreamError> &&
                  std::is_nothrow_copy_constructible_v<MissingOperands> &&
                  std::is_nothrow_copy_constructible_v<OperandsLeftOver>,
              "the errors copy without throwing");

using support::buildFrom;
using support::describe;
using support::framed;

struct ShapeCase {
  std::string input;
  std::string tree;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class BuildTree : public testing::TestWithParam<ShapeCase> {};

TEST_P(BuildTree, BuildsTheParseTreeOverTheSharedSentinel) {
  node* const root = buildFrom(GetParam().input);
  ASSERT_NE(s_z, nullptr);
  EXPECT_EQ(s_z->l, s_z);
  EXPECT_EQ(s_z->r, s_z);
  EXPECT_EQ(s_z->info, '\0') << "the sentinel's byte is set, if never shown";
  EXPECT_NE(root, s_z);
  EXPECT_EQ(describe(root), GetParam().tree);
  releaseTree(root);
}

INSTANTIATE_TEST_SUITE_P(
    Postfix,
    BuildTree,
    testing::Values(ShapeCase{"ab+", "(+ a b)"},
                    ShapeCase{"ab+\n", "(+ a b)"},
                    ShapeCase{"ab+c*", "(* (+ a b) c)"},
                    ShapeCase{"abc+*", "(* a (+ b c))"},
                    ShapeCase{"ab+cd+*", "(* (+ a b) (+ c d))"},
                    ShapeCase{"a b +\n\n", "(+ a b)"},
                    ShapeCase{"a", "a"},
                    ShapeCase{"\n a \n", "a"},
                    // Only space and newline are skipped: the rest are operands.
                    ShapeCase{"a-+", "(+ a -)"},
                    ShapeCase{"\tb+", "(+ \t b)"},
                    ShapeCase{"a\r*", "(* a \r)"},
                    ShapeCase{std::string("\0\xff+", 3), std::string("(+ \0 \xff)", 7)}));

using Kind = ExpressionError::Kind;

struct ErrorCase {
  std::string input;
  Kind kind;
  std::uint64_t offset;  // of the operator, or the bytes read in all
  char byte;
  std::uint64_t count;  // operands found, or trees left
};

const char* const kUnderflow = "Pop from an empty stack.";
const char* const kLeftOver = "Operands left over at end of input.";

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class BuildTreeRejects : public testing::TestWithParam<ErrorCase> {
 protected:
  void SetUp() override { support::ensureSentinel(); }
};

// Each error is the standard type that callers have always caught, with
// its message, and says where and why as well.
TEST_P(BuildTreeRejects, MalformedInputSayingWhereAndWhyReleasingAllItMade) {
  const ErrorCase& c = GetParam();
  const alloc::Mark before = alloc::mark();
  try {
    buildFrom(c.input);
    ADD_FAILURE() << "built a tree";
  } catch (const ExpressionError& e) {
    EXPECT_EQ(e.kind(), c.kind);
    EXPECT_EQ(e.offset(), c.offset);
    EXPECT_EQ(e.byte(), c.byte);
    EXPECT_EQ(e.count(), c.count);
    const auto* const standard = dynamic_cast<const std::runtime_error*>(&e);
    ASSERT_NE(standard, nullptr) << "not a std::runtime_error";
    EXPECT_STREQ(e.what(), standard->what());
    if (c.kind == Kind::kOperandsLeftOver) {
      EXPECT_STREQ(e.what(), kLeftOver);
      EXPECT_EQ(dynamic_cast<const std::underflow_error*>(&e), nullptr);
    } else {
      EXPECT_STREQ(e.what(), kUnderflow);
      EXPECT_NE(dynamic_cast<const std::underflow_error*>(&e), nullptr);
    }
  }
  EXPECT_EQ(alloc::liveSince(before), 0) << "a node or list cell outlived the build";
}

INSTANTIATE_TEST_SUITE_P(TooFewOperands,
                         BuildTreeRejects,
                         testing::Values(ErrorCase{"", Kind::kNothingToBuild, 0, '\0', 0},
                                         ErrorCase{" \n \n", Kind::kNothingToBuild, 4, '\0', 0},
                                         ErrorCase{"+", Kind::kTooFewOperands, 1, '+', 0},
                                         ErrorCase{"a+", Kind::kTooFewOperands, 2, '+', 1},
                                         ErrorCase{"ab+*", Kind::kTooFewOperands, 4, '*', 1},
                                         ErrorCase{"ab+*c", Kind::kTooFewOperands, 4, '*', 1},
                                         // Skipped bytes count towards the offset.
                                         ErrorCase{"a \n+", Kind::kTooFewOperands, 4, '+', 1}));

INSTANTIATE_TEST_SUITE_P(TooManyOperands,
                         BuildTreeRejects,
                         testing::Values(ErrorCase{"ab+c", Kind::kOperandsLeftOver, 4, '\0', 2},
                                         ErrorCase{"abc+", Kind::kOperandsLeftOver, 4, '\0', 2},
                                         ErrorCase{"abc", Kind::kOperandsLeftOver, 3, '\0', 3},
                                         ErrorCase{"ab-", Kind::kOperandsLeftOver, 3, '\0', 3},
                                         ErrorCase{"a\tb+", Kind::kOperandsLeftOver, 4, '\0', 2},
                                         ErrorCase{
                                             "ab+\r\n", Kind::kOperandsLeftOver, 5, '\0', 2}));

struct ListingCase {
  std::string input;
  std::string postorder;  // nodes in order, before framing
  std::string preorder;
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class Traversal : public testing::TestWithParam<ListingCase> {};

TEST_P(Traversal, PostorderListsEveryNodeChildrenFirst) {
  node* const root = buildFrom(GetParam().input);
  EXPECT_EQ(support::postorderOf(root), framed(GetParam().postorder));
  releaseTree(root);
}

TEST_P(Traversal, PreorderListsEveryNodeParentFirst) {
  node* const root = buildFrom(GetParam().input);
  EXPECT_EQ(support::preorderOf(root), framed(GetParam().preorder));
  releaseTree(root);
}

INSTANTIATE_TEST_SUITE_P(BuiltTrees,
                         Traversal,
                         testing::Values(ListingCase{"ab+", "ab+", "+ab"},
                                         ListingCase{"ab+c*", "ab+c*", "*+abc"},
                                         ListingCase{"abc+*", "abc+*", "*a+bc"},
                                         ListingCase{"ab+cd+*", "ab+cd+*", "*+ab+cd"},
                                         ListingCase{"ab*c+de+*", "ab*c+de+*", "*+*abc+de"},
                                         ListingCase{"a", "a", "a"}));

TEST(Visit, FramesTheNodeInSpacesWithoutALineEnd) {
  const node leaf{'x', nullptr, nullptr};
  std::ostringstream out;
  visit(&leaf, out);
  EXPECT_EQ(out.str(), " x ");
}

TEST(TraversalLineEnd, ExactlyTheTenBytesOfASum) {
  node* const root = buildFrom("ab+\n");
  EXPECT_EQ(support::postorderOf(root), " a  b  + \n");
  EXPECT_EQ(support::preorderOf(root), " +  a  b \n");
  releaseTree(root);
}

TEST(StandardStreams, AreWhatTheFormsWithoutAStreamReadAndWrite) {
  node* root = nullptr;
  {
    const support::StdinFrom in("ab+c*\n");
    root = buildTree();
  }
  const node leaf{'x', nullptr, nullptr};
  EXPECT_EQ(support::captureStdout([&leaf] { visit(&leaf); }), " x ");
  EXPECT_EQ(support::captureStdout([root] { traversePostorder(root); }), framed("ab+c*"));
  EXPECT_EQ(support::captureStdout([root] { traversePreorder(root); }), framed("*+abc"));
  releaseTree(root);
}

// Each build used to bring a sentinel of its own, and a walk of an earlier
// tree then never found its end.
TEST(EveryTree, StaysWalkableWhateverIsBuiltAfterIt) {
  node* const first = buildFrom("ab+c*");
  node* const sentinel = s_z;
  node* const second = buildFrom("abc+*");
  EXPECT_EQ(s_z, sentinel) << "a second build replaced the sentinel";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    EXPECT_EQ(support::preorderOf(second), framed("*a+bc"));
    EXPECT_EQ(support::postorderOf(first), framed("ab+c*"));
    EXPECT_EQ(support::postorderOf(second), framed("abc+*"));
    EXPECT_EQ(support::preorderOf(first), framed("*+abc"));
  }
  releaseTree(first);
  EXPECT_EQ(support::postorderOf(second), framed("abc+*"));
  releaseTree(second);
}

TEST(ReleaseTree, ReleasesEveryNodeButTheSentinel) {
  support::ensureSentinel();
  node* const sentinel = s_z;
  const long before = alloc::live();
  node* const root = buildFrom("ab+cd+*e*");
  releaseTree(root);
  EXPECT_EQ(alloc::live(), before);
  EXPECT_EQ(s_z, sentinel);
  EXPECT_EQ(s_z->l, s_z);
  EXPECT_EQ(s_z->r, s_z);
  releaseTree(nullptr);
  releaseTree(s_z);
  EXPECT_EQ(alloc::live(), before) << "an empty tree released something";
}

class ReleaseChain : public testing::TestWithParam<std::string> {};

TEST_P(ReleaseChain, OfAMillionOperatorsOnASmallStack) {
  support::ensureSentinel();
  const long before = alloc::live();
  node* const root = buildFrom(shapes::named(GetParam(), 2000000));
  support::onSmallStack(std::size_t{256} << 10, [root] { releaseTree(root); });
  EXPECT_EQ(alloc::live(), before);
}

INSTANTIATE_TEST_SUITE_P(LeaningEitherWay, ReleaseChain, testing::Values("left", "right"));

// An input whose bytes run out in a failed read: every read after them
// throws as a file's buffer does, with the given error code.
class FailingInput : public std::streambuf {
 public:
  FailingInput(std::string bytes, std::error_code code) : bytes_(std::move(bytes)), code_(code) {
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  }

 protected:
  int_type underflow() override { throw std::ios_base::failure("read failed", code_); }

 private:
  std::string bytes_;
  std::error_code code_;
};

const std::error_code kEio(EIO, std::system_category());

class ReadFailure : public testing::Test {
 protected:
  void SetUp() override { support::ensureSentinel(); }

  // The error that building from `in` ends with, noting whether anything
  // the build made outlived it.
  std::string errorOf(std::istream& in) {
    std::string error;
    error.reserve(100);  // so that keeping the message allocates nothing
    const alloc::Mark before = alloc::mark();
    try {
      releaseTree(buildTree(in));
      ADD_FAILURE() << "built a tree from a failed read";
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    left_ = alloc::liveSince(before);
    return error;
  }

  long left_ = 0;
};

TEST_F(ReadFailure, IsReportedAsSuchAtAnyPointReleasingAllItMade) {
  const std::string input = "ab+c*";
  for (std::size_t readable = 0; readable <= input.size(); ++readable) {
    SCOPED_TRACE(testing::Message() << readable << " bytes read");
    FailingInput failing(input.substr(0, readable), kEio);
    std::istream in(&failing);
    EXPECT_EQ(errorOf(in), "Cannot read input: Input/output error.");
    EXPECT_TRUE(in.bad()) << "a failed stream was left looking good";
    EXPECT_EQ(left_, 0) << "a node or list cell outlived the build";
  }
}

TEST_F(ReadFailure, OfStandardInputSaysSo) {
  FailingInput failing("ab", kEio);
  std::string error;
  support::redirect(std::cin, failing, [&] {
    try {
      releaseTree(buildTree());
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
  });
  EXPECT_EQ(error, "Cannot read standard input: Input/output error.");
}

TEST_F(ReadFailure, WithoutASystemCallBehindItIsAnInputOutputErrorWhateverErrnoHeld) {
  FailingInput failing("ab", std::make_error_code(std::io_errc::stream));
  std::istream in(&failing);
  errno = ENOENT;  // left over from some earlier call
  EXPECT_EQ(errorOf(in), "Cannot read input: Input/output error.");
}

// A buffer that reads through C stdio, as std::cin's does until the program
// says otherwise, reports a failed read as the end of the input.
TEST_F(ReadFailure, ThroughCStdioIsNotTakenForTheEndOfInput) {
  std::FILE* const directory = std::fopen("/", "r");
  ASSERT_NE(directory, nullptr);
  {
    __gnu_cxx::stdio_sync_filebuf<char> stdio(directory);
    std::istream in(&stdio);
    errno = ENOENT;
    EXPECT_EQ(errorOf(in), "Cannot read input: Is a directory.");
  }
  std::fclose(directory);
}

class FailedAlready : public ReadFailure,
                      public testing::WithParamInterface<std::ios_base::iostate> {};

TEST_P(FailedAlready, IsReportedWithoutReading) {
  const std::string input = "ab+";
  support::BytesIn in(input);
  in.setstate(GetParam());
  EXPECT_EQ(errorOf(in), "Cannot read input: Input/output error.");
  EXPECT_EQ(in.rdbuf()->in_avail(), 3) << "a byte was read from a failed stream";
}

INSTANTIATE_TEST_SUITE_P(BadOrFailed,
                         FailedAlready,
                         testing::Values(std::ios_base::badbit, std::ios_base::failbit));

TEST(ReadToTheEnd, LeavesTheStreamAtItsEndAsTheStandardReadersDo) {
  const std::string input = "ab+c*\n";
  support::BytesIn in(input);
  releaseTree(buildTree(in));
  EXPECT_TRUE(in.eof());
  EXPECT_FALSE(in.fail());
}

// A C stream over a cookie of ours: its reads fail without a word to errno,
// and it counts them.
struct Cookie {
  int reads = 0;
};

std::FILE* failingCStream(Cookie& cookie) {
  cookie_io_functions_t io{};
  io.read = [](void* c, char* /*buf*/, std::size_t /*n*/) -> ssize_t {
    ++static_cast<Cookie*>(c)->reads;
    return -1;  // failed, and errno untouched
  };
  return fopencookie(&cookie, "r", io);
}

TEST_F(ReadFailure, ThroughCStdioWithoutAnErrnoIsAnInputOutputErrorNeverTheOneLeftOver) {
  Cookie cookie;
  std::FILE* const file = failingCStream(cookie);
  ASSERT_NE(file, nullptr);
  {
    __gnu_cxx::stdio_sync_filebuf<char> stdio(file);
    std::istream in(&stdio);
    errno = ENOENT;  // left over from some earlier call
    EXPECT_EQ(errorOf(in), "Cannot read input: Input/output error.");
    EXPECT_GT(cookie.reads, 0);
  }
  std::fclose(file);
}

TEST_F(ReadFailure, OfACStreamWithItsErrorSetAlreadyIsReportedWithoutReading) {
  Cookie cookie;
  std::FILE* const file = failingCStream(cookie);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::fputc('x', file), EOF) << "a read-only stream took a byte";
  ASSERT_NE(std::ferror(file), 0);
  {
    __gnu_cxx::stdio_sync_filebuf<char> stdio(file);
    std::istream in(&stdio);
    EXPECT_EQ(errorOf(in), "Cannot read input: Input/output error.");
  }
  EXPECT_EQ(cookie.reads, 0) << "a failed C stream was read again";
  std::fclose(file);
}

// A buffer that throws from its first read or write: a stream failure with
// a system error, as a file's buffer may throw, or anything else.
class ThrowingBuffer : public std::streambuf {
 public:
  explicit ThrowingBuffer(int err) : err_(err) {}

 protected:
  int_type underflow() override { return fail(); }
  int_type overflow(int_type /*c*/) override { return fail(); }

 private:
  int_type fail() {
    if (err_ != 0) {
      throw std::ios_base::failure("failed", std::error_code(err_, std::system_category()));
    }
    throw std::logic_error("the buffer's own");
  }
  int err_;
};

struct ThrowCase {
  const char* name;
  bool reading;
  int err;              // 0: the buffer throws std::logic_error
  const char* message;  // the error the caller gets
};

void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }

class BufferThrows : public testing::TestWithParam<ThrowCase> {
 protected:
  void SetUp() override { support::ensureSentinel(); }
};

TEST_P(BufferThrows, WithASystemErrorItsReasonOtherwiseUnchangedAndTheStreamIsLeftBad) {
  const ThrowCase& c = GetParam();
  ThrowingBuffer buffer(c.err);
  std::iostream stream(&buffer);
  node* const leaf = support::buildFrom("a");
  std::string error;
  try {
    if (c.reading) {
      releaseTree(buildTree(stream));
    } else {
      traversePreorder(leaf, stream);
    }
    ADD_FAILURE() << "nothing was thrown";
  } catch (const StreamError& e) {
    EXPECT_EQ(e.code().value(), c.err);
    error = e.what();
  } catch (const std::logic_error& e) {
    EXPECT_EQ(c.err, 0) << "a stream failure was passed on as it was";
    error = e.what();
  }
  releaseTree(leaf);
  EXPECT_EQ(error, c.message);
  EXPECT_TRUE(stream.bad());
}

INSTANTIATE_TEST_SUITE_P(
    BothWays,
    BufferThrows,
    testing::Values(
        ThrowCase{"ReadSystemError", true, EISDIR, "Cannot read input: Is a directory."},
        ThrowCase{"ReadOtherError", true, 0, "the buffer's own"},
        ThrowCase{
            "WriteSystemError", false, ENOSPC, "Cannot write output: No space left on device."},
        ThrowCase{"WriteOtherError", false, 0, "the buffer's own"}),
    [](const testing::TestParamInfo<ThrowCase>& p) { return p.param.name; });

// The caller's errno, whatever it held, is there again after every call that
// succeeds, however many system calls the call made meanwhile.
TEST(Errno, IsLeftAsTheCallerHadItByEverySuccessfulCall) {
  const std::string input = "ab+cd+*";
  support::BytesIn in(input);
  errno = EDOM;
  node* const root = buildTree(in);
  EXPECT_EQ(errno, EDOM) << "buildTree";
  using Walk = void (*)(node*, std::ostream&);
  for (const Walk walk : {Walk{traversePostorder},
                          Walk{traversePreorder},
                          Walk{traverseInorder},
                          Walk{traverseLevelorder}}) {
    support::Discarded out;
    errno = ERANGE;
    walk(root, out);
    EXPECT_EQ(errno, ERANGE);
  }
  releaseTree(root);
}

// A failed call may leave errno set; what it reports is the failure's own.
TEST(Errno, OfAFailedCallIsInTheErrorsCode) {
  support::FailingOutput failing(2, support::FailingOutput::Fails::kWrite);
  std::ostream out(&failing);
  node* const root = support::buildFrom("ab+");
  errno = EDOM;
  try {
    traversePostorder(root, out);
    ADD_FAILURE() << "the write did not fail";
  } catch (const StreamError& e) {
    EXPECT_EQ(e.code().value(), ENOSPC);
  }
  releaseTree(root);
}

struct WalkCase {
  const char* name;
  void (*walk)(node*, std::ostream&);
  void (*walkStdout)(node*);
  std::string listing;  // of ab+cd+*
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class WriteFailure : public testing::TestWithParam<WalkCase> {
 protected:
  void SetUp() override { root_ = buildFrom("ab+cd+*"); }
  void TearDown() override { releaseTree(root_); }

  // Walks the tree of ab+cd+* into `out` and returns the error that the
  // walk ended with, noting whether it left a list cell behind.
  std::string walkInto(std::ostream& out) {
    std::string error;
    error.reserve(100);  // so that keeping the message allocates nothing
    const alloc::Mark before = alloc::mark();
    try {
      GetParam().walk(root_, out);
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    cellsLeft_ = alloc::liveSince(before);
    return error;
  }

  node* root_ = nullptr;
  long cellsLeft_ = 0;
};

TEST_P(WriteFailure, AtAnyByteStopsTheWalkThereWithOneErrorAndNoFurtherWrite) {
  const std::string& listing = GetParam().listing;
  for (std::size_t budget = 0; budget < listing.size(); ++budget) {
    SCOPED_TRACE(testing::Message() << "fails after " << budget << " bytes");
    support::FailingOutput failing(budget, support::FailingOutput::Fails::kWrite);
    std::ostream out(&failing);
    EXPECT_EQ(walkInto(out), "Cannot write output: No space left on device.");
    EXPECT_EQ(failing.taken(), listing.substr(0, budget));
    EXPECT_TRUE(out.bad()) << "a flush would try the stream again";
    EXPECT_EQ(cellsLeft_, 0) << "a list cell outlived the walk";
    // The stream stays failed: walking into it again writes nothing.
    EXPECT_EQ(walkInto(out), "Cannot write output: Input/output error.");
    EXPECT_EQ(failing.handedAfterFailure(), 0U);
  }
}

TEST_P(WriteFailure, OnTheFlushAtTheLineEndIsAnErrorToo) {
  support::FailingOutput failing(0, support::FailingOutput::Fails::kFlush);
  std::ostream out(&failing);
  EXPECT_EQ(walkInto(out), "Cannot write output: Input/output error.");
  EXPECT_EQ(failing.taken(), GetParam().listing);
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(cellsLeft_, 0);
}

TEST_P(WriteFailure, OfStandardOutputSaysSo) {
  support::FailingOutput failing(4, support::FailingOutput::Fails::kWrite);
  std::string error;
  bool markedBad = false;
  support::redirect(std::cout, failing, [&] {
    try {
      GetParam().walkStdout(root_);
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    markedBad = std::cout.bad();
  });
  EXPECT_EQ(error, "Cannot write standard output: No space left on device.");
  EXPECT_TRUE(markedBad) << "the flush at exit would try the stream again";
}

TEST_P(WriteFailure, IntoAStreamBadAlreadyOffersItNothing) {
  support::FailingOutput failing(100, support::FailingOutput::Fails::kWrite);
  std::ostream out(&failing);
  out.setstate(std::ios_base::badbit);
  EXPECT_EQ(walkInto(out), "Cannot write output: Input/output error.");
  EXPECT_THROW(visit(root_, out), std::runtime_error);
  EXPECT_EQ(failing.offered(), 0U);
  EXPECT_EQ(cellsLeft_, 0);
}

TEST_P(WriteFailure, WithoutASystemCallBehindItIsAnInputOutputErrorWhateverErrnoHeld) {
  for (const auto fails :
       {support::FailingOutput::Fails::kWrite, support::FailingOutput::Fails::kFlush}) {
    support::FailingOutput failing(4, fails, support::FailingOutput::Errno::kUntouched);
    std::ostream out(&failing);
    errno = ENOENT;  // left over from some earlier call
    EXPECT_EQ(walkInto(out), "Cannot write output: Input/output error.");
  }
}

INSTANTIATE_TEST_SUITE_P(
    BothWalks,
    WriteFailure,
    testing::Values(
        WalkCase{"Postorder", &traversePostorder, &traversePostorder, framed("ab+cd+*")},
        WalkCase{"Preorder", &traversePreorder, &traversePreorder, framed("*+ab+cd")},
        WalkCase{"Inorder", &traverseInorder, &traverseInorder, framed("a+b*c+d")},
        WalkCase{"Levelorder", &traverseLevelorder, &traverseLevelorder, framed("*++abcd")}),
    [](const testing::TestParamInfo<WalkCase>& p) { return p.param.name; });

// Trees that the builder never makes: nodes with one child.
class OneChildTrees : public testing::Test {
 protected:
  void SetUp() override {
    sentinel_.l = &sentinel_;
    sentinel_.r = &sentinel_;
    saved_ = s_z;
    s_z = &sentinel_;
  }
  void TearDown() override { s_z = saved_; }

  node* leaf(char c) { return parent(c, s_z, s_z); }
  node* parent(char c, node* l, node* r) {
    node* const t = &nodes_.at(used_++);
    *t = node{c, l, r};
    return t;
  }

 private:
  node* saved_ = nullptr;
  node sentinel_{};
  std::array<node, 8> nodes_{};
  std::size_t used_ = 0;
};

TEST_F(OneChildTrees, WalkALeftChildAlone) {
  // x over a left child alone, which is the + of a and b.
  node* const root = parent('x', parent('+', leaf('a'), leaf('b')), s_z);
  EXPECT_EQ(support::postorderOf(root), framed("ab+x"));
  EXPECT_EQ(support::preorderOf(root), framed("x+ab"));
}

TEST_F(OneChildTrees, WalkARightChildAlone) {
  node* const root = parent('x', leaf('a'), parent('y', s_z, parent('z', s_z, leaf('b'))));
  EXPECT_EQ(support::postorderOf(root), framed("abzyx"));
  EXPECT_EQ(support::preorderOf(root), framed("xayzb"));
}

}  // namespace
