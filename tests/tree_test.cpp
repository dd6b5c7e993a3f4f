// The postfix builder in-process: the trees it makes, the errors it throws
// with where and why, failed reads of every kind, and the release of a
// built tree.
#include "tree-traversal/tree.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ios>
#include <iostream>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

#include <ext/stdio_sync_filebuf.h>

#include "alloc_counter.h"
#include "shapes.h"
#include "tree_support.h"

using namespace tree_traversal;  // the library under test

namespace {

// An exception is copied as it is thrown and caught: a copy that could
// throw would end the program.
static_assert(std::is_nothrow_copy_constructible_v<StreamError> &&
                  std::is_nothrow_copy_constructible_v<MissingOperands> &&
                  std::is_nothrow_copy_constructible_v<OperandsLeftOver>,
              "the errors copy without throwing");

using support::buildFrom;
using support::describe;

struct ShapeCase {
  const char* name;
  std::string input;
  std::string tree;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

template <class Case>
std::string nameOf(const testing::TestParamInfo<Case>& p) {
  return p.param.name;
}

class Build : public testing::TestWithParam<ShapeCase> {};

TEST_P(Build, Makes) {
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
    ,
    Build,
    testing::Values(ShapeCase{"Sum", "ab+", "(+ a b)"},
                    ShapeCase{"SumAndNewline", "ab+\n", "(+ a b)"},
                    ShapeCase{"WorkedExample", "ab+c*", "(* (+ a b) c)"},
                    ShapeCase{"RightNested", "abc+*", "(* a (+ b c))"},
                    ShapeCase{"TwoSums", "ab+cd+*", "(* (+ a b) (+ c d))"},
                    ShapeCase{"SpacedOverLines", "a b +\n\n", "(+ a b)"},
                    ShapeCase{"Leaf", "a", "a"},
                    ShapeCase{"LeafInBlanks", "\n a \n", "a"},
                    // Only space and newline are skipped: the rest are operands.
                    ShapeCase{"MinusOperand", "a-+", "(+ a -)"},
                    ShapeCase{"TabOperand", "\tb+", "(+ \t b)"},
                    ShapeCase{"ReturnOperand", "a\r*", "(* a \r)"},
                    ShapeCase{
                        "NulAndFF", std::string("\0\xff+", 3), std::string("(+ \0 \xff)", 7)}),
    nameOf<ShapeCase>);

using Kind = ExpressionError::Kind;

struct ErrorCase {
  const char* name;
  std::string input;
  Kind kind;
  std::uint64_t offset;  // of the operator, or the bytes read in all
  char byte;
  std::uint64_t count;  // operands found, or trees left
};

const char* const kUnderflow = "Pop from an empty stack.";
const char* const kLeftOver = "Operands left over at end of input.";

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class Rejects : public testing::TestWithParam<ErrorCase> {
 protected:
  void SetUp() override { support::ensureSentinel(); }
};

// Each error is the standard type that callers have always caught, with
// its message, and says where and why as well.
// Saying where and why, and releasing all that it made.
TEST_P(Rejects, Input) {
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

INSTANTIATE_TEST_SUITE_P(
    ,
    Rejects,
    testing::Values(ErrorCase{"Empty", "", Kind::kNothingToBuild, 0, '\0', 0},
                    ErrorCase{"Blanks", " \n \n", Kind::kNothingToBuild, 4, '\0', 0},
                    ErrorCase{"LonePlus", "+", Kind::kTooFewOperands, 1, '+', 0},
                    ErrorCase{"OneShort", "a+", Kind::kTooFewOperands, 2, '+', 1},
                    ErrorCase{"OneTooMany", "ab+*", Kind::kTooFewOperands, 4, '*', 1},
                    ErrorCase{"StopsAtFault", "ab+*c", Kind::kTooFewOperands, 4, '*', 1},
                    // Skipped bytes count towards the offset.
                    ErrorCase{"BlanksCount", "a \n+", Kind::kTooFewOperands, 4, '+', 1},
                    ErrorCase{"LeafLeft", "ab+c", Kind::kOperandsLeftOver, 4, '\0', 2},
                    ErrorCase{"TreeLeft", "abc+", Kind::kOperandsLeftOver, 4, '\0', 2},
                    ErrorCase{"NoOperator", "abc", Kind::kOperandsLeftOver, 3, '\0', 3},
                    ErrorCase{"MinusOperand", "ab-", Kind::kOperandsLeftOver, 3, '\0', 3},
                    ErrorCase{"TabOperand", "a\tb+", Kind::kOperandsLeftOver, 4, '\0', 2},
                    ErrorCase{"ReturnOperand", "ab+\r\n", Kind::kOperandsLeftOver, 5, '\0', 2}),
    nameOf<ErrorCase>);

TEST(Release, KeepsTheSentinel) {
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

// A million operators on a small stack.
TEST_P(ReleaseChain, OfAMillion) {
  support::ensureSentinel();
  const long before = alloc::live();
  node* const root = buildFrom(shapes::named(GetParam(), 2000000));
  support::onSmallStack(std::size_t{256} << 10, [root] { releaseTree(root); });
  EXPECT_EQ(alloc::live(), before);
}

INSTANTIATE_TEST_SUITE_P(,
                         ReleaseChain,
                         testing::Values("left", "right"),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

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

class Read : public testing::Test {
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

TEST_F(Read, FailsAtAnyByte) {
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

TEST_F(Read, NamesStandardInput) {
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

TEST_F(Read, NoErrnoIsEIO) {
  FailingInput failing("ab", std::make_error_code(std::io_errc::stream));
  std::istream in(&failing);
  errno = ENOENT;  // left over from some earlier call
  EXPECT_EQ(errorOf(in), "Cannot read input: Input/output error.");
}

// A buffer that reads through C stdio, as std::cin's does until the program
// says otherwise, reports a failed read as the end of the input: it is no
// end here.
TEST_F(Read, StdioFailureIsNoEnd) {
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

class ReadRefuses : public Read, public testing::WithParamInterface<std::ios_base::iostate> {};

TEST_P(ReadRefuses, AFailedStream) {
  const std::string input = "ab+";
  support::BytesIn in(input);
  in.setstate(GetParam());
  EXPECT_EQ(errorOf(in), "Cannot read input: Input/output error.");
  EXPECT_EQ(in.rdbuf()->in_avail(), 3) << "a byte was read from a failed stream";
}

INSTANTIATE_TEST_SUITE_P(,
                         ReadRefuses,
                         testing::Values(std::ios_base::badbit, std::ios_base::failbit),
                         [](const testing::TestParamInfo<std::ios_base::iostate>& p) {
                           return p.param == std::ios_base::badbit ? "Bad" : "Failed";
                         });

// As the standard readers leave it.
TEST_F(Read, SetsEofAtTheEnd) {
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

TEST_F(Read, StdioNoErrnoIsEIO) {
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

TEST_F(Read, RefusesAFailedStdio) {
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

// With a system error, the failure is the stream's, with its reason;
// anything else goes on unchanged. The stream is left bad either way.
TEST_F(Read, TakesABuffersThrow) {
  for (const int err : {EISDIR, 0}) {
    SCOPED_TRACE(err == 0 ? "anything else" : "a system error");
    support::ThrowingBuffer buffer(err);
    std::istream in(&buffer);
    std::string error;
    try {
      releaseTree(buildTree(in));
      ADD_FAILURE() << "nothing was thrown";
    } catch (const StreamError& e) {
      EXPECT_EQ(e.code().value(), err);
      error = e.what();
    } catch (const std::logic_error& e) {
      EXPECT_EQ(err, 0) << "a stream failure was passed on as it was";
      error = e.what();
    }
    EXPECT_EQ(error, err == 0 ? "the buffer's own" : "Cannot read input: Is a directory.");
    EXPECT_TRUE(in.bad());
  }
}

// The caller's errno, whatever it held, is there again after a build that
// succeeds, however many system calls it made meanwhile.
TEST(Builder, KeepsErrno) {
  const std::string input = "ab+cd+*";
  support::BytesIn in(input);
  errno = EDOM;
  const Tree root(buildTree(in));
  EXPECT_EQ(errno, EDOM);
}

// The handle releases its tree however its scope ends.
TEST(Builder, HandleFreesTheTree) {
  support::ensureSentinel();
  const long before = alloc::live();
  try {
    const Tree tree(buildFrom("ab+cd+*e*"));
    EXPECT_GT(alloc::live(), before);
    throw std::runtime_error("leaving early");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(alloc::live(), before);
}

}  // namespace
