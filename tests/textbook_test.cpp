// The textbook's expressions in-process: the operators' precedence and
// grouping in every notation and written back, the unary minus, operands of
// several bytes and the choice between reading bytes and words, the blanks
// of files from other systems, and the views of such trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <streambuf>
#include <string>
#include <tuple>
#include <utility>

#include "lib/bytes.h"
#include "tree-traversal/errors.h"
#include "tree-traversal/grader.h"
#include "tree-traversal/readers.h"
#include "tree-traversal/tokens.h"
#include "tree-traversal/trace.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/views.h"

using namespace tree_traversal;  // the library under test

namespace {

using Kind = ExpressionError::Kind;

Tree read(const std::string& text, Notation from, Operators set = Operators::kTextbook) {
  std::istringstream in(text);
  return Tree(readExpression(in, from, set));
}

std::string written(View view, const node* t) {
  std::ostringstream out;
  view(t, out);
  std::string text = out.str();
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  return text;
}

// An expression in infix, and how the three notations write its tree.
struct Forms {
  const char* infix;
  const char* written;  // by --infix: the fewest parentheses
  const char* postfix;
  const char* prefix;
};

class Grouping : public testing::TestWithParam<Forms> {};

// Each form reads as the same tree, which each writer writes back.
TEST_P(Grouping, ReadsAndWritesBack) {
  const Forms& f = GetParam();
  const Tree tree = read(f.infix, Notation::kInfix);
  EXPECT_EQ(written(writeInfix, tree.get()), f.written);
  EXPECT_EQ(written(writePostfix, tree.get()), f.postfix);
  EXPECT_EQ(written(writePrefix, tree.get()), f.prefix);
  for (const auto& [text, from] : {std::pair{f.written, Notation::kInfix},
                                   std::pair{f.postfix, Notation::kPostfix},
                                   std::pair{f.prefix, Notation::kPrefix}}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(written(writePostfix, read(text, from).get()), f.postfix);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ,
    Grouping,
    testing::Values(
        // From the left, but '^' from the right.
        Forms{"a-b-c", "a-b-c", "ab-c-", "--abc"},
        Forms{"a-(b-c)", "a-(b-c)", "abc--", "-a-bc"},
        Forms{"a/b*c", "a/b*c", "ab/c*", "*/abc"},
        Forms{"a/(b*c)", "a/(b*c)", "abc*/", "/a*bc"},
        Forms{"a%b+c", "a%b+c", "ab%c+", "+%abc"},
        Forms{"2^3^2", "2^3^2", "232^^", "^2^32"},
        Forms{"(a^b)^c", "(a^b)^c", "ab^c^", "^^abc"},
        Forms{"((a+b))*(c)", "(a+b)*c", "ab+c*", "*+abc"},
        // A bracket closes over every operator in it, a looser one below a
        // tighter one, before the operator after it binds.
        Forms{"(1+2*3)*4", "(1+2*3)*4", "123*+4*", "*+1*234"},
        Forms{"(a-b^c/d)^e", "(a-b^c/d)^e", "abc^d/-e^", "^-a/^bcde"},
        // The unary minus, between '^' and '*'.
        Forms{"-a^2", "-a^2", "a2^~", "~^a2"},
        Forms{"-a*b", "-a*b", "a~b*", "*~ab"},
        Forms{"(-a)^2", "(-a)^2", "a~2^", "^~a2"},
        Forms{"a*-b", "a*-b", "ab~*", "*a~b"},
        Forms{"2^-1", "2^-1", "21~^", "^2~1"},
        Forms{"--a", "--a", "a~~", "~~a"},
        Forms{"a-(-b)", "a--b", "ab~-", "-a~b"},
        Forms{"-(a+b)", "-(a+b)", "ab+~", "~+ab"},
        Forms{"-(a*b)^c", "-(a*b)^c", "ab*c^~", "~^*abc"},
        // Operands of several bytes, separated by blanks.
        Forms{"12*(3+4)", "12*(3+4)", "12 3 4 + *", "* 12 + 3 4"},
        Forms{"rate*x1-3.5", "rate*x1-3.5", "rate x1 * 3.5 -", "- * rate x1 3.5"},
        Forms{"(2+5)*(3-6)/(7*8)", "(2+5)*(3-6)/(7*8)", "25+36-*78*/", "/*+25-36*78"}));

// The postfix and prefix readers take whichever of the two readings gives
// one tree: every input of one-byte operands as the program reads it,
// whatever its blanks, and words where runs of several bytes are meant.
struct Reading {
  const char* text;
  Notation from;
  const char* postfix;  // as writePostfix writes the tree
};

class TwoReadings : public testing::TestWithParam<Reading> {};

TEST_P(TwoReadings, TakeTheOneTree) {
  const Reading& r = GetParam();
  EXPECT_EQ(written(writePostfix, read(r.text, r.from).get()), r.postfix);
}

INSTANTIATE_TEST_SUITE_P(
    ,
    TwoReadings,
    testing::Values(Reading{"ab+c*", Notation::kPostfix, "ab+c*"},
                    Reading{"a b + c *", Notation::kPostfix, "ab+c*"},
                    Reading{"ab c+*", Notation::kPostfix, "abc+*"},
                    Reading{"abc*+de*+", Notation::kPostfix, "abc*+de*+"},
                    Reading{"5 6 2 + * 12 4 / -", Notation::kPostfix, "5 6 2 + * 12 4 / -"},
                    Reading{"x1 y2 +", Notation::kPostfix, "x1 y2 +"},
                    Reading{"ab-", Notation::kPostfix, "ab-"},
                    Reading{"12", Notation::kPostfix, "12"},
                    Reading{"a~ b~ *", Notation::kPostfix, "a~b~*"},
                    Reading{"*+abc", Notation::kPrefix, "ab+c*"},
                    Reading{"* + a b c", Notation::kPrefix, "ab+c*"},
                    Reading{"+ 12 3", Notation::kPrefix, "12 3 +"},
                    Reading{"+ * x 12 3", Notation::kPrefix, "x 12 * 3 +"},
                    Reading{"+ ab 3", Notation::kPrefix, "ab 3 +"},
                    // The byte reading complete within the last run, or
                    // just before it.
                    Reading{"+ 1 1024", Notation::kPrefix, "1 1024 +"},
                    Reading{"+ab cd", Notation::kPrefix, "ab cd +"},
                    Reading{"- * rate x1 3.5", Notation::kPrefix, "rate x1 * 3.5 -"},
                    Reading{"~~a", Notation::kPrefix, "a~~"}));

// Where neither reading gives a tree, the error is that of reading every
// byte, at its token, and words() says what the other reading found.
struct Failing {
  const char* text;
  Notation from;
  Kind kind;
  std::uint64_t column;
  Kind words;  // what reading words found; kNothingToBuild for nothing said
  // where: the token at fault, or the end where operands are missing
  std::uint64_t wordsColumn;
};

class NeitherReading : public testing::TestWithParam<Failing> {};

TEST_P(NeitherReading, FailsAsBytesDo) {
  const Failing& f = GetParam();
  try {
    read(f.text, f.from);
    FAIL() << "read";
  } catch (const ExpressionError& e) {
    EXPECT_EQ(e.kind(), f.kind);
    EXPECT_EQ(e.column(), f.column);
    if (f.words == Kind::kNothingToBuild) {
      EXPECT_EQ(e.words(), nullptr);
    } else {
      ASSERT_NE(e.words(), nullptr);
      EXPECT_EQ(e.words()->kind, f.words);
      EXPECT_EQ(e.words()->place.column, f.wordsColumn);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    ,
    NeitherReading,
    testing::Values(
        Failing{"12 3", Notation::kPostfix, Kind::kOperandsLeftOver, 5, Kind::kOperandsLeftOver, 5},
        Failing{"ab+*", Notation::kPostfix, Kind::kTooFewOperands, 4, Kind::kTooFewOperands, 3},
        Failing{"a b + *", Notation::kPostfix, Kind::kTooFewOperands, 7, Kind::kNothingToBuild, 0},
        Failing{"a -", Notation::kPostfix, Kind::kTooFewOperands, 3, Kind::kNothingToBuild, 0},
        Failing{"+ 12 3 4", Notation::kPrefix, Kind::kTrailingInput, 6, Kind::kTrailingInput, 8},
        Failing{"+abc", Notation::kPrefix, Kind::kTrailingInput, 4, Kind::kTooFewOperands, 5},
        Failing{"+ a bc d", Notation::kPrefix, Kind::kTrailingInput, 6, Kind::kTrailingInput, 8},
        Failing{"* 12 34 5", Notation::kPrefix, Kind::kTrailingInput, 6, Kind::kTrailingInput, 9},
        Failing{"* * 12", Notation::kPrefix, Kind::kTooFewOperands, 1, Kind::kTooFewOperands, 7}));

// The readers take a run of word bytes whole from the buffer's area where
// it lies there, and byte by byte where it runs past the area's end or the
// buffer keeps no area: each way reads every input alike, error places
// included.
class PiecesBuffer : public std::streambuf {
 public:
  // Areas of `piece` bytes; 0 for none, every byte through uflow.
  PiecesBuffer(const std::string& bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}

 protected:
  int_type underflow() override {
    if (at_ == bytes_.size()) {
      return traits_type::eof();
    }
    if (piece_ == 0) {
      return traits_type::to_int_type(bytes_[at_]);
    }
    char* const start = bytes_.data() + at_;
    at_ = std::min(bytes_.size(), at_ + piece_);
    setg(start, start, bytes_.data() + at_);
    return traits_type::to_int_type(*start);
  }

  int_type uflow() override {
    if (piece_ != 0) {
      return std::streambuf::uflow();
    }
    return at_ == bytes_.size() ? traits_type::eof() : traits_type::to_int_type(bytes_[at_++]);
  }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

// What a reading gives: the tree in postfix, or the error and its places.
std::string outcome(std::istream& in, Notation from) {
  try {
    return written(writePostfix, Tree(readExpression(in, from, Operators::kTextbook)).get());
  } catch (const ExpressionError& e) {
    std::ostringstream said;
    said << e.what() << " at " << e.offset() << ":" << e.line() << ":" << e.column();
    if (e.words() != nullptr) {
      said << "; words " << e.words()->place.offset << ":" << e.words()->place.column;
    }
    return said.str();
  }
}

TEST(Pieces, ReadAsAWhole) {
  const std::pair<const char*, Notation> inputs[] = {
      {"5 6 2 + * 12 4 / -", Notation::kPostfix},
      {"ab+c*", Notation::kPostfix},
      {"ab c+*", Notation::kPostfix},
      {"abc*+de*+", Notation::kPostfix},
      {"rate x1 *\n3.5 -", Notation::kPostfix},
      {"12 3", Notation::kPostfix},
      {"ab+*", Notation::kPostfix},
      {"*+abc", Notation::kPrefix},
      {"+ * x 12 3", Notation::kPrefix},
      {"*+ab*cd", Notation::kPrefix},
      {"+abc", Notation::kPrefix},
      {"* 12 34 5", Notation::kPrefix},
      {"* * 12", Notation::kPrefix},
      {"rate*x1-3.5", Notation::kInfix},
      {"(alpha+beta)*gamma", Notation::kInfix},
      {"a rate", Notation::kInfix},
      {"a rate + b", Notation::kInfix},
      {"x1 y2 + zz", Notation::kPostfix},
      {"12 3 4 * + 56 7", Notation::kPostfix},
      {"+ ab cd ef", Notation::kPrefix},
      {"+ abc de f", Notation::kPrefix},
      {"+ 1 1024", Notation::kPrefix},
      {"+ a bc d", Notation::kPrefix},
      {"12*(3+", Notation::kInfix},
  };
  for (const auto& [text, from] : inputs) {
    std::istringstream whole(text);
    const std::string expected = outcome(whole, from);
    for (const std::size_t piece : {0U, 1U, 2U, 3U, 5U}) {
      SCOPED_TRACE(testing::Message() << text << " in pieces of " << piece);
      PiecesBuffer buffer(text, piece);
      std::istream in(&buffer);
      EXPECT_EQ(outcome(in, from), expected);
    }
  }
}

// A run ends at the first byte that is not a word byte, found eight at a
// time: each byte value at each place of the eight.
TEST(Pieces, RunsEndAtEveryOtherByte) {
  for (unsigned place = 0; place < 8; ++place) {
    for (unsigned b = 0; b < 256; ++b) {
      std::string bytes = "aZ09_.zA";
      bytes[place] = static_cast<char>(b);
      const unsigned expected = isWordByte(bytes[place]) ? 8 : place;
      ASSERT_EQ(leadingWordBytes(bytes.data()), expected) << "byte " << b << " at " << place;
    }
  }
  // And read so: the same as byte by byte, where the buffer keeps no area.
  for (unsigned b = 1; b < 256; ++b) {
    const std::string text = std::string("ab") + static_cast<char>(b) + "cdefghijk + xyz *";
    SCOPED_TRACE(testing::Message() << "byte " << b);
    for (const Notation from : {Notation::kPostfix, Notation::kPrefix, Notation::kInfix}) {
      std::istringstream whole(text);
      PiecesBuffer buffer(text, 0);
      std::istream bytes(&buffer);
      EXPECT_EQ(outcome(whole, from), outcome(bytes, from));
    }
  }
}

// The place of the parenthesis left open, however far into the input: a
// line or a column past 16 bits, before and after ones that close.
TEST(Places, UnclosedFarIn) {
  const std::string far(70000, ' ');
  const std::string lines(70000, '\n');
  struct Case {
    std::string text;
    std::uint64_t offset, line, column;
  };
  for (const Case& c :
       {Case{far + "(a", 70001, 1, 70001},
        Case{lines + "(a", 70001, 70001, 1},
        Case{"(" + far + "(a)+(b", 70006, 1, 70006},
        Case{"(" + far + "(a)+b", 1, 1, 1},
        Case{"(" + lines + "(a)+(b", 70006, 70001, 5},
        Case{std::string(far).append("(").append(lines).append("(a)+b"), 70001, 1, 70001}}) {
    SCOPED_TRACE(testing::Message() << c.line << ":" << c.column);
    try {
      read(c.text, Notation::kInfix);
      FAIL() << "read";
    } catch (const ExpressionError& e) {
      EXPECT_EQ(e.kind(), Kind::kUnclosedParenthesis);
      EXPECT_EQ(e.offset(), c.offset);
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(e.column(), c.column);
    }
  }
}

TEST(Tokens, ErrorsQuoteTheWholeToken) {
  try {
    read("a rate", Notation::kInfix);
    FAIL() << "read";
  } catch (const ExpressionError& e) {
    EXPECT_EQ(e.kind(), Kind::kOperatorMissing);
    EXPECT_EQ(e.column(), 3U);
    EXPECT_EQ(e.token(), "rate");
  }
}

// A tab, a carriage return, a no-break space, the zero-width spaces and
// joiners and a byte-order mark, at the start or further on, are blanks in
// the textbook's reading, at the places of their bytes; in the program's,
// each is an operand.
TEST(Blanks, FromOtherSystems) {
  for (const char* text : {"a\tb+",
                           "ab+\r\n",
                           "a\xc2\xa0"
                           "b +",
                           "\xef\xbb\xbf"
                           "ab+",
                           "a\xe2\x80\x8b"
                           "b\xe2\x80\x8c+\xe2\x80\x8d",
                           "a\xe2\x81\xa0"
                           "b\xef\xbb\xbf+"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(written(writePostfix, read(text, Notation::kPostfix).get()), "ab+");
    EXPECT_THROW(read(text, Notation::kPostfix, Operators::kProgram), ExpressionError);
  }
  // A no-break space's lead byte alone is an operand.
  EXPECT_EQ(written(writePostfix, read("a\xc2+", Notation::kPostfix).get()), "a\xc2+");
  try {
    read(
        "\xef\xbb\xbf"
        "a+",
        Notation::kPostfix);
    FAIL() << "read";
  } catch (const ExpressionError& e) {
    EXPECT_EQ(e.column(), 5U);  // the '+', counted with the mark's bytes
  }
}

// The minus, times and division signs of typeset text are the operators
// that they stand for in every notation of the textbook's reading, read the
// same where a trace watches; a lead byte that spells none of them, alone,
// before other bytes or at the end, is an operand as before; an error at
// one stands at its first byte; and the program's reading takes each byte
// as an operand.
TEST(Typeset, OperatorsAsTyped) {
  struct Case {
    const char* text;
    Notation from;
    const char* postfix;  // as writePostfix writes the tree
  };
  for (const Case& c : {
           Case{"a\xE2\x88\x92"
                "b\xC3\x97"
                "c",
                Notation::kInfix,
                "abc*-"},
           Case{"(a \xE2\x80\x93 b) \xC2\xB7 c \xC3\xB7 d", Notation::kInfix, "ab-c*d/"},
           Case{"\xE2\x88\x92"
                "a\xE2\x88\x97"
                "b",
                Notation::kInfix,
                "a~b*"},
           Case{"a b \xE2\x88\x92 c \xC3\x97", Notation::kPostfix, "ab-c*"},
           Case{"x1 y2 \xC3\xB7", Notation::kPostfix, "x1 y2 /"},
           Case{"\xC3\x97 \xE2\x88\x92 a b c", Notation::kPrefix, "ab-c*"},
           Case{"\xC2\xB7 12 3", Notation::kPrefix, "12 3 *"},
           // Not one of them: each byte an operand.
           Case{"a\xE2\x88++", Notation::kPostfix, "a\xE2\x88++"},
           Case{"\xE2\x88\x93\xC3+*+", Notation::kPostfix, "\xE2\x88\x93\xC3+*+"},
           Case{"a\xC3\xA9++", Notation::kPostfix, "a\xC3\xA9++"},
           Case{"ab\xC3\xA9+++", Notation::kPostfix, "ab\xC3\xA9+++"},
           Case{"a\xC3+", Notation::kPostfix, "a\xC3+"},
           Case{"a\xE2*", Notation::kPostfix, "a\xE2*"},
           Case{"a\xE2\x80\x93\xC2\xA0"
                "b",
                Notation::kInfix,
                "ab-"},
       }) {
    SCOPED_TRACE(c.text);
    const Tree tree = read(c.text, c.from);
    EXPECT_EQ(written(writePostfix, tree.get()), c.postfix);
    std::istringstream in(c.text);
    std::ostringstream trace;
    const Tree traced(buildTreeTraced(in, c.from, Operators::kTextbook, trace, 80));
    EXPECT_EQ(written(writePostfix, traced.get()), c.postfix);
  }
  for (const auto& [text, from, column] : {std::tuple{"a \xE2\x88\x92", Notation::kPostfix, 3U},
                                           std::tuple{"a\xC3\x97\xC3\xB7", Notation::kInfix, 4U},
                                           std::tuple{"\xC3\xB7 a", Notation::kPrefix, 1U}}) {
    SCOPED_TRACE(text);
    try {
      read(text, from);
      FAIL() << "read";
    } catch (const ExpressionError& e) {
      EXPECT_EQ(e.column(), column);
      EXPECT_EQ(e.byte(), text[column - 1] == '\xE2' ? '-' : text[column] == '\x97' ? '*' : '/');
    }
  }
  EXPECT_THROW(read("a b \xE2\x88\x92", Notation::kPostfix, Operators::kProgram), ExpressionError);
  EXPECT_EQ(
      written(writePostfix, read("ab\xC3\x97+++", Notation::kPostfix, Operators::kProgram).get()),
      "ab\xC3\x97+++");
}

// Each node's token framed by single spaces; the picture gives each its
// width; the outline and the graph label it whole, and a unary minus has
// one child.
TEST(Views, OfTokens) {
  const Tree tree = read("rate*x1-3.5", Notation::kInfix);
  std::ostringstream listing;
  traversePostorder(tree.get(), listing);
  EXPECT_EQ(listing.str(), " rate  x1  *  3.5  - \n");
  EXPECT_EQ(written([](const node* t, std::ostream& out) { drawTree(t, out); }, tree.get()),
            "       ___-_\n"
            "      /     \\\n"
            "   __*      3.5\n"
            "  /   \\\n"
            "rate   x1");
  EXPECT_EQ(pictureWidth(tree.get(), 0), 15U);
  std::ostringstream picture;
  drawTree(tree.get(), picture);
  EXPECT_EQ(pictureSize(tree.get(), 0), picture.str().size());

  const Tree product = read("12*(3+4)", Notation::kInfix);
  std::ostringstream drawn;
  drawTree(product.get(), drawn);
  EXPECT_EQ(drawn.str(), "  _*__\n /    \\\n12     +\n      / \\\n     3   4\n");
  EXPECT_EQ(pictureSize(product.get(), 0), drawn.str().size());

  const Tree minus = read("-ab1", Notation::kInfix);
  EXPECT_EQ(written([](const node* t, std::ostream& out) { drawTree(t, out); }, minus.get()),
            "-_\n  \\\n  ab1");
  EXPECT_EQ(written(writeOutline, minus.get()), "-\n`-- ab1");
  std::ostringstream dot;
  writeDot(minus.get(), dot);
  EXPECT_NE(dot.str().find("n0 -> n1;\n  n1 [label=\"ab1\"];\n}"), std::string::npos) << dot.str();
  std::ostringstream inorder;
  traverseInorder(minus.get(), inorder);
  EXPECT_EQ(inorder.str(), " ~  ab1 \n");  // the listings' unary minus
}

// Answers of several-byte tokens, separated by blanks; a unary minus told
// from the binary one in an infix answer; and in a listing, written '~' as
// the listings write it or '-' as the drawings do, but never a '~' for the
// binary one.
TEST(Grading, OfTokens) {
  struct Case {
    const char* expression;
    Answering view;
    const char* answer;
    const char* says;
  };
  for (const Case c :
       {Case{"12*(3+4)", Answering::kPreorder, "* 12 + 3 4", "right"},
        Case{"12*(3+4)",
             Answering::kPreorder,
             "* 1 2 + 3 4",
             "wrong, score 0.6666: node 2: expected '12', the answer has '1'; after node 2: "
             "expected nothing, the answer has '2'"},
        Case{"a*b", Answering::kPostorder, "ab*", "right"},
        Case{"x1-y", Answering::kInorder, "x1 - y", "right"},
        Case{"-a-b", Answering::kInfix, "(-a)-b", "right"},
        Case{"-a-b",
             Answering::kInfix,
             "-(a-b)",
             "wrong, score 0.5: node 1 in preorder: expected '-', the answer has the unary "
             "minus; node 2 in preorder: expected the unary minus, the answer has '-'; "
             "the key groups -a first, the answer a-b"},
        Case{"-a-b", Answering::kPostorder, "a ~ b -", "right"},
        Case{"-a-b", Answering::kPreorder, "- - a b", "right"},
        Case{"-a-b", Answering::kPostfix, "a-b-", "right"},
        Case{"-a-b", Answering::kPrefix, "-~ab", "right"},
        Case{"12*(3+4)", Answering::kPrefix, "* 12 + 3 4", "right"},
        Case{"a*b-c",
             Answering::kPrefix,
             "*a-bc",
             "wrong, score 0.8: node 1: expected '-', the answer skips it; after node 3: "
             "expected nothing, the answer has '-'"},
        Case{"-a-b",
             Answering::kPostorder,
             "a ~ b ~",
             "wrong, score 0.75: node 4: expected '-', the answer has the unary minus"}}) {
    SCOPED_TRACE(c.answer);
    const Tree tree = read(c.expression, Notation::kInfix);
    EXPECT_EQ(grade(tree.get(), c.view, c.answer, Operators::kTextbook).says, c.says);
  }
}

TEST(Tokens, KindsOfOperands) {
  for (const char* number : {"12", "3.5", ".5", "0", "7."}) {
    EXPECT_EQ(kindOf(number), TokenKind::kNumber) << number;
  }
  for (const char* name : {"x", "x1", "rate", "n_2", "_"}) {
    EXPECT_EQ(kindOf(name), TokenKind::kName) << name;
  }
  for (const char* other : {"3.5.2", "2x", ".", "$", "x.y", ""}) {
    EXPECT_EQ(kindOf(other), TokenKind::kOther) << other;
  }
}

}  // namespace
