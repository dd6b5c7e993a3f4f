// The grading of a class, in-process: answer files as people write them,
// every mistake and its score, answers matched to expressions, the reports
// and the random exercises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <new>
#include <set>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "alloc_counter.h"
#include "tree-traversal/errors.h"
#include "tree-traversal/exercises.h"
#include "tree-traversal/figures.h"
#include "tree-traversal/front_end.h"
#include "tree-traversal/grader.h"
#include "tree-traversal/lines.h"
#include "tree-traversal/readers.h"
#include "tree-traversal/report.h"
#include "tree-traversal/tokens.h"
#include "tree-traversal/values.h"
#include "tree-traversal/views.h"
#include "tree-traversal/worksheet.h"

using namespace tree_traversal;  // the library under test

namespace {

// Follows answers from the bytes of a file to a grade and a report. LineReader turns bytes into
// numbered lines, matchAnswers puts the lines into slots by expression and view, and grade
// compares a slot's text with the expression's tree, giving mistakes, a score and a sentence. The
// slots point into the vector of lines, so that vector must stay alive while they are used. Trees
// are read with the textbook's operators, and calls that depend on these pass the same set on. The
// last tests draw random trees, by seed and with allocations made to fail.
Tree read(const std::string& text, Notation from = Notation::kPostfix) {
  std::istringstream in(text);
  return Tree(readExpression(in, from, Operators::kTextbook));
}

std::vector<TextLine> linesOf(const std::string& bytes) {
  std::istringstream in(bytes);
  LineReader reader(in);
  std::vector<TextLine> lines;
  // One TextLine is reused for the whole file, and push_back keeps a copy of it before the next
  // read overwrites it.
  for (TextLine line; reader.next(line);) {
    lines.push_back(line);
  }
  return lines;
}

// ASCII text as UTF-16 with its byte-order mark.
std::string utf16(std::string_view ascii, bool big) {
  std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
  for (const char c : ascii) {
    bytes += big ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return bytes;
}

// UTF-16 is read as its text in UTF-8: characters beyond the first plane
// from their two halves, and a lone half, or a byte left over, as U+FFFD.
TEST(AnswerFiles, Utf16AsItsText) {
  // "é", U+1F600 as its two halves, a lone high half, then an odd byte.
  const std::string little = std::string(
                                 "\xFF\xFE"
                                 "\xE9\x00"
                                 "\x3D\xD8\x00\xDE"
                                 "\x3D\xD8"
                                 "a\x00"
                                 "\n\x00"
                                 "b\x00",
                                 16) +
                             "c";
  const std::vector<TextLine> lines = linesOf(little);
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0].text,
            "\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(lines[1].text, "b\xEF\xBF\xBD");
  // Two bytes that are no byte-order mark are the file's own.
  EXPECT_EQ(linesOf("ab")[0].text, "ab");
  EXPECT_EQ(linesOf("a")[0].text, "a");
}

// Each file answers the preorder of ab+c* and of 5 6 2 + * 12 4 / -, and
// is all right, whatever its line ends, blanks, separators and comments.
TEST(AnswerFiles, AsPeopleWriteThem) {
  const Tree first = read("ab+c*");
  const Tree second = read("5 6 2 + * 12 4 / -");
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"plain", "* + a b c\n- * 5 + 6 2 / 12 4\n"},
      {"windows", "* + a b c\r\n- * 5 + 6 2 / 12 4\r\n"},
      {"byte-order mark", "\xEF\xBB\xBF*+abc\n- * 5 + 6 2 / 12 4"},
      {"tabs", "*\t+\ta b c\n-\t*\t5 + 6 2 / 12\t4\n"},
      {"no-break spaces", "*\xC2\xA0+ a b c\n-\xC2\xA0* 5 + 6 2 / 12 4\n"},
      {"commas and semicolons", "*,+,a,b,c\n-;*;5;+;6;2;/;12;4\n"},
      {"comments and blank lines", "# Week 5\n\n  # Ann\n* + a b c\n \t\r\n- * 5 + 6 2 / 12 4\n"},
      {"labelled", "pre: * + a b c\n  pre:- * 5 + 6 2 / 12 4\n"},
      {"UTF-16 little endian", utf16("* + a b c\r\n- * 5 + 6 2 / 12 4\r\n", false)},
      {"UTF-16 big endian", utf16("* + a b c\n- * 5 + 6 2 / 12 4", true)},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::vector<TextLine> lines = linesOf(f.bytes);
    ASSERT_EQ(lines.size(), 2U);
    const auto groups = matchAnswers(lines, {Answering::kPreorder}, 2);
    EXPECT_EQ(grade(first.get(), Answering::kPreorder, groups[0][0].answer).says, "right");
    EXPECT_EQ(grade(second.get(), Answering::kPreorder, groups[1][0].answer).says, "right");
  }
}

// A limit stops the reading, mid-line too: the line cut short is not
// given, and the reader says that it cut.
TEST(AnswerFiles, CutPastTheLimit) {
  std::istringstream in("ab\ncd\nefgh\n");
  LineReader reader(in, LineReader::Lines::kEvery);
  reader.limit(7);
  std::vector<std::string> read;
  for (TextLine line; reader.next(line);) {
    read.push_back(line.text);
  }
  EXPECT_EQ(read, (std::vector<std::string>{"ab", "cd"}));
  EXPECT_TRUE(reader.cut());
  std::istringstream whole("ab\ncd\n");
  LineReader enough(whole, LineReader::Lines::kEvery);
  enough.limit(6);
  TextLine line;
  while (enough.next(line)) {
  }
  EXPECT_FALSE(enough.cut());
}

// The lines keep their numbers in the file, comments and blanks counted.
TEST(AnswerFiles, NumberedAsTheFileIs) {
  // Five lines go in: a comment, an empty line, ab+, an indented comment and ab*. The two answers
  // keep numbers 3 and 5, and the carriage return is not part of the text.
  const std::vector<TextLine> lines = linesOf("# title\n\nab+\r\n  # x\nab*");
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0].number, 3U);
  EXPECT_EQ(lines[0].text, "ab+");
  EXPECT_EQ(lines[1].number, 5U);
  EXPECT_TRUE(isCommentLine(" \t# Week 5"));
  EXPECT_FALSE(isCommentLine("a#"));
  EXPECT_TRUE(isBlankLine(" \t\r\xC2\xA0"));
}

// A worksheet's lines as --sheet numbers them read as their expressions,
// at the places of the line; nothing else is a number.
TEST(SheetLines, NumbersAreBlanks) {
  const struct {
    const char* line;
    const char* read;  // the line as the readers take it
  } cases[] = {
      {"1. ab+c*", "   ab+c*"},
      {"12) a b +", "    a b +"},
      {" \t3. x", " \t   x"},
      {"123456789. a", "           a"},
      {"1234567890. a", "1234567890. a"},  // too long for a number
      {"1.5 2 +", "1.5 2 +"},              // a number with no blank after it
      {"1.", "1."},
      {"3.\tx", "  \tx"},
      {"Q1. ab+", "Q1. ab+"},
      {"ab+", "ab+"},
  };
  for (const auto& c : cases) {
    std::string line = c.line;
    const bool blanked = blankSheetNumber(line.data(), line.size());
    EXPECT_EQ(blanked, std::string(c.read) != c.line) << c.line;
    EXPECT_EQ(line, c.read);
  }
  // A worksheet's reader blanks them; an answers file's keeps every byte.
  EXPECT_EQ(linesOf("# week 5\n1. ab+c*\n").front().text, "   ab+c*");
  std::istringstream in("1. ab+c*\n");
  LineReader every(in, LineReader::Lines::kEvery);
  TextLine line;
  ASSERT_TRUE(every.next(line));
  EXPECT_EQ(line.text, "1. ab+c*");
  // What sheetLine writes reads back as the same tree, in every notation.
  const Tree tree = read("x1 y2 * 3 ~ -");
  for (const Notation n : {Notation::kPostfix, Notation::kInfix, Notation::kPrefix}) {
    std::string text = sheetLine(4, tree.get(), n);
    ASSERT_EQ(text.substr(0, 3), "4. ");
    ASSERT_EQ(text.back(), '\n');
    text.pop_back();
    ASSERT_TRUE(blankSheetNumber(text.data(), text.size()));
    EXPECT_EQ(keyOf(read(text, n).get(), Answering::kPostfix), "x1 y2 * 3 ~ -") << text;
  }
}

// A read that fails is an error with the system's reason, never the end.
TEST(AnswerFiles, AFailedReadIsAnError) {
  struct Failing : std::streambuf {
    // An istream catches what its buffer throws and just sets badbit, unless its exception mask
    // says otherwise. A loop that looked at the stream's state alone would take this failure for
    // the end of the file and lose the reason.
    int_type underflow() override {
      throw std::ios_base::failure("read", std::error_code(EIO, std::system_category()));
    }
  } buffer;
  std::istream in(&buffer);
  LineReader reader(in);
  TextLine line;
  try {
    reader.next(line);
    // Without this line a reader that returned quietly would pass the test.
    FAIL() << "no error";
  } catch (const StreamError& e) {
    EXPECT_EQ(e.code().value(), EIO);
  }
}

struct Wrong {
  const char* name;
  const char* expression;  // infix
  Answering view;
  std::string answer;
  const char* says;
  // Kept apart from says because a right answer's sentence carries no score, while scoreText still
  // gives 1 for it.
  const char* score;
};

void PrintTo(const Wrong& w, std::ostream* os) { *os << w.name; }

class Mistakes : public testing::TestWithParam<Wrong> {};

TEST_P(Mistakes, Named) {
  const Wrong& w = GetParam();
  const Tree tree = read(w.expression, Notation::kInfix);
  // The operators must be those that the key was read with, as an infix answer is parsed again
  // here.
  const Grade g = grade(tree.get(), w.view, w.answer, Operators::kTextbook);
  EXPECT_EQ(g.says, w.says);
  EXPECT_EQ(scoreText(g), w.score);
  EXPECT_EQ(g.right, g.mistakes.empty());
}

// A wrong answer names its first mistakes and counts the rest, so that
// its words never spell out the key: here, 12 of 13 nodes missing.
TEST(MistakeWords, StopAfterTheFirstFew) {
  const Tree tree = read("a+b+c+d+e+f+g", Notation::kInfix);
  const Grade g = grade(tree.get(), Answering::kPostorder, "x");
  ASSERT_EQ(g.mistakes.size(), 13U);
  EXPECT_EQ(std::count(g.says.begin(), g.says.end(), ';'), static_cast<long>(kMistakesSaid));
  EXPECT_NE(g.says.find("; and 8 more mistakes"), std::string::npos) << g.says;
  EXPECT_EQ(g.says.find("'g'"), std::string::npos) << g.says;
  const Grade one = grade(tree.get(), Answering::kPostorder, "a b + c + d + e + f + x +");
  EXPECT_EQ(one.says, "wrong, score 0.923: node 12: expected 'g', the answer has 'x'");
}

// Operators as type sets them, as text copied from a PDF has them, are
// read as their operators in the textbook's operators; a key whose tokens
// hold them keeps them as its own, and the program's operators never read
// them so.
TEST(Typeset, ReadAsTheirOperators) {
  const Tree tree = read("ab-c*d/");
  for (const char* answer : {"a b \xE2\x88\x92 c \xC3\x97 d \xC3\xB7",
                             "a b \xE2\x80\x93 c \xC2\xB7 d /",
                             "a b - c \xE2\x88\x97 d /"}) {
    SCOPED_TRACE(answer);
    const Grade g = grade(tree.get(), Answering::kPostorder, answer, Operators::kTextbook);
    EXPECT_TRUE(g.right && g.typographic);
  }
  const Grade infix = grade(tree.get(),
                            Answering::kInfix,
                            "(a\xE2\x88\x92"
                            "b)\xC3\x97"
                            "c\xC3\xB7"
                            "d",
                            Operators::kTextbook);
  EXPECT_TRUE(infix.right && infix.typographic);
  const Grade plain =
      grade(tree.get(), Answering::kPostorder, "a b - c * d /", Operators::kTextbook);
  EXPECT_TRUE(plain.right && !plain.typographic);
  // A key whose operand is the sign itself.
  const Tree own(nodeOf("+", nodeOf("\xC3\x97", nullptr, nullptr), nodeOf("a", nullptr, nullptr)));
  const Grade kept = grade(own.get(), Answering::kPostorder, "\xC3\x97 a +", Operators::kTextbook);
  EXPECT_TRUE(kept.right && !kept.typographic);
  const Tree program = read("ab*");
  EXPECT_FALSE(
      grade(program.get(), Answering::kPostorder, "a b \xC3\x97", Operators::kProgram).right);
}

// An answer left out on purpose scores 0 and names no node, so that it
// never shows the key; "?" or "-" that is the whole right answer is right.
struct LeftOut {
  const char* name;
  const char* expression;
  Operators operators;
  Answering view;
  const char* answer;
  bool skipped;
};

void PrintTo(const LeftOut& c, std::ostream* os) { *os << c.name; }

class Skips : public testing::TestWithParam<LeftOut> {};

TEST_P(Skips, LeftOut) {
  const LeftOut& c = GetParam();
  std::istringstream in(c.expression);
  const Tree tree(readExpression(in, Notation::kPostfix, c.operators));
  const Grade g = grade(tree.get(), c.view, c.answer, c.operators);
  EXPECT_EQ(g.skipped, c.skipped);
  EXPECT_EQ(g.right, !c.skipped);
  if (c.skipped) {
    EXPECT_EQ(g.says, "skipped");
    EXPECT_EQ(scoreText(g), "0");
    EXPECT_TRUE(g.mistakes.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    ,
    Skips,
    testing::Values(
        LeftOut{"Empty", "ab+", Operators::kTextbook, Answering::kPostorder, "", true},
        LeftOut{"Blanks", "ab+", Operators::kTextbook, Answering::kLevelorder, " \t ", true},
        LeftOut{"Question", "ab+", Operators::kTextbook, Answering::kPreorder, " ? ", true},
        LeftOut{"Dash", "ab+", Operators::kTextbook, Answering::kPostfix, "-", true},
        LeftOut{"InfixEmpty", "ab+", Operators::kTextbook, Answering::kInfix, "", true},
        LeftOut{"InfixDash", "ab+", Operators::kTextbook, Answering::kInfix, "-", true},
        LeftOut{"QuestionIsKey", "?", Operators::kProgram, Answering::kPostorder, "?", false},
        LeftOut{"DashIsKey", "-", Operators::kProgram, Answering::kInfix, "-", false}));

INSTANTIATE_TEST_SUITE_P(
    ,
    Mistakes,
    testing::Values(
        Wrong{"Right", "(a+b)*c", Answering::kPostorder, "a b + c *", "right", "1"},
        Wrong{"OneWrong",
              "(a+b)*c",
              Answering::kPreorder,
              "* - a b c",
              "wrong, score 0.8: node 2: expected '+', the answer has '-'",
              "0.8"},
        Wrong{"Swapped",
              "(a+b)*c",
              Answering::kPostorder,
              "abc+*",
              "wrong, score 0.6: node 3: expected '+', the answer has 'c'; node 4: expected 'c', "
              "the answer has '+'",
              "0.6"},
        Wrong{"MissingInside",
              "(a+b)*(c+d)",
              Answering::kPreorder,
              "* + a b c d",
              "wrong, score 0.8571: node 5: expected '+', the answer skips it",
              "0.8571"},
        Wrong{"MissingAtEnd",
              "(a+b)*c",
              Answering::kPreorder,
              "* + a",
              "wrong, score 0.6: node 4: expected 'b', the answer ends; node 5: expected 'c', "
              "the answer ends",
              "0.6"},
        Wrong{"ExtraFirst",
              "a+b",
              Answering::kPreorder,
              "* + a b",
              "wrong, score 0.75: before node 1: expected nothing, the answer has '*'",
              "0.75"},
        Wrong{"ExtraInside",
              "(a+b)*c",
              Answering::kInorder,
              "a + + b * c",
              "wrong, score 0.8333: after node 2: expected nothing, the answer has '+'",
              "0.8333"},
        Wrong{"ExtraAtEnd",
              "a+b",
              Answering::kPostorder,
              "a b + c d",
              "wrong, score 0.6: node 4: expected the end, the answer has 'c'; node 5: expected "
              "the end, the answer has 'd'",
              "0.6"},
        Wrong{"Short",
              "a+b",
              Answering::kLevelorder,
              "+",
              "wrong, score 0.3333: node 2: expected 'a', the answer ends; node 3: expected 'b', "
              "the answer ends",
              "0.3333"},
        Wrong{"Grouping",
              "a+(b+c)",
              Answering::kInfix,
              "a+b+c",
              "wrong, score 0.6: node 2 in preorder: expected 'a', the answer has '+'; node 3 in "
              "preorder: expected '+', the answer has 'a'; the key groups b+c first, the answer "
              "a+b",
              "0.6"},
        Wrong{"DeepGrouping",
              "(a-b)*(c-d)",
              Answering::kInfix,
              "a-b*c-d",
              "wrong, score 0.5714: node 1 in preorder: expected '*', the answer has '-'; node 4 "
              "in preorder: expected 'b', the answer has '*'; node 5 in preorder: expected '-', "
              "the answer has 'b'; the key groups a-b first, the answer b*c",
              "0.5714"},
        Wrong{"Postfix",
              "(a+b)*c",
              Answering::kPostfix,
              "ab+c-",
              "wrong, score 0.8: node 5: expected '*', the answer has '-'",
              "0.8"},
        // Two characters of several bytes each are told apart, and a
        // carriage return in a --check answer is a separator.
        Wrong{"WideChars",
              "a*b",
              Answering::kInorder,
              "a\xC3\xB1"
              "b\xC3\xA9",
              "wrong, score 0.5: node 2: expected '*', the answer has $'\\303\\261'; node 4: "
              "expected the end, the answer has $'\\303\\251'",
              "0.5"},
        Wrong{"ControlBytes",
              "a*b",
              Answering::kInorder,
              "a\x01"
              "b\r",
              "wrong, score 0.6666: node 2: expected '*', the answer has $'\\001'",
              "0.6666"}),
    [](const testing::TestParamInfo<Wrong>& p) { return std::string(p.param.name); });

// A mistake's parts, as the reports give them.
// A value's answer in every form that --let takes and --value writes, and
// the typeset minus; another value, named but never the one due; a skip;
// and what is no value, or an expression that has none, refused apart.
TEST(Values, GradedExactly) {
  const Tree tree = read("a b / 3 -");  // -5/2 where a = 1, b = 2
  const Names names{{"a", {1, 1}}, {"b", {2, 1}}};
  struct Case {
    const char* answer;
    const char* says;
  };
  for (const Case& c :
       {Case{"-5/2", "right"},
        Case{" -2.5\n", "right"},
        Case{"-10/4", "right"},
        Case{"-5/2 = -2.5", "right"},
        Case{"\xE2\x88\x92"
             "2.5",
             "right"},
        Case{"5/2",
             "wrong, score 0: the answer's value, 5/2 = 2.5, is not the "
             "expression's"},
        Case{"-2", "wrong, score 0: the answer's value, -2, is not the expression's"},
        Case{"?", "skipped"},
        Case{"", "skipped"}}) {
    SCOPED_TRACE(c.answer);
    const Grade g = gradeValue(tree.get(), c.answer, names);
    EXPECT_EQ(g.says, c.says);
    EXPECT_EQ(g.right, std::string(c.says) == "right");
    EXPECT_EQ(g.inPlace, g.right ? 1U : 0U);
    EXPECT_EQ(g.outOf, 1U);
    EXPECT_EQ(g.skipped, std::string(c.says) == "skipped");
  }
  for (const char* notANumber : {"x", "-5/2 = -2.4", "1/0", "2 3", "--5/2"}) {
    EXPECT_THROW(gradeValue(tree.get(), notANumber, names), std::invalid_argument) << notANumber;
  }
  EXPECT_THROW(gradeValue(tree.get(), "1"), ValueError);  // a has no value
}

// A figure's answer: counts, the height in levels or in edges as
// textbooks count it, with the unit named where the answer gave none, and
// yes or no in any case; a skip; and what is no such answer, refused.
TEST(Figures, GradedAsCounted) {
  const Tree tree = read("ab+c*");  // 5 nodes, 3 levels, 2 edges, complete
  struct Case {
    Figure figure;
    const char* answer;
    const char* says;
  };
  for (const Case& c : {
           Case{Figure::kNodes, "5", "right"},
           Case{Figure::kNodes, " 4 ", "wrong, score 0: the tree's number of nodes is not 4"},
           Case{Figure::kOperatorNodes, "2", "right"},
           Case{Figure::kOperands, "3", "right"},
           Case{Figure::kWidth, "2", "right"},
           Case{Figure::kHeight, "3", "right, in levels"},
           Case{Figure::kHeight, "2", "right, in edges"},
           Case{Figure::kHeight, "3 Levels", "right"},
           Case{Figure::kHeight, "2 edges", "right"},
           Case{Figure::kHeight, "3 edges", "wrong, score 0: the tree's height is not 3 edges"},
           Case{Figure::kHeight, "4", "wrong, score 0: the tree's height is not 4"},
           Case{Figure::kComplete, "YES", "right"},
           Case{Figure::kPerfect, "yes", "wrong, score 0: the tree is not perfect"},
           Case{Figure::kBalanced, "?", "skipped"},
       }) {
    SCOPED_TRACE(c.answer);
    const Grade g = gradeFigure(tree.get(), c.figure, c.answer);
    EXPECT_EQ(g.says, c.says);
    EXPECT_EQ(g.right, std::string(c.says).compare(0, 5, "right") == 0);
    EXPECT_EQ(g.inPlace, g.right ? 1U : 0U);
  }
  // A leaf's height is 1 level and 0 edges: "1" and "0" are both right.
  const Tree leaf = read("a");
  EXPECT_EQ(gradeFigure(leaf.get(), Figure::kHeight, "0").says, "right, in edges");
  for (const auto& [figure, answer] : {std::pair{Figure::kNodes, "five"},
                                       std::pair{Figure::kNodes, "5 levels"},
                                       std::pair{Figure::kHeight, "3 floors"},
                                       std::pair{Figure::kPerfect, "1"},
                                       std::pair{Figure::kWidth, "-2"}}) {
    EXPECT_THROW(gradeFigure(tree.get(), figure, answer), std::invalid_argument) << answer;
  }
}

// A mistake's parts, as the reports give them.
TEST(MistakeParts, AsReportsGiveThem) {
  const Tree tree = read("ab+c*");
  const Grade g = grade(tree.get(), Answering::kPostorder, "a + c * d");
  // The checks below index both mistakes, so a different count has to stop the test here.
  ASSERT_EQ(g.mistakes.size(), 2U);
  EXPECT_EQ(g.mistakes[0].kind, Mistake::Kind::kMissing);
  EXPECT_EQ(g.mistakes[0].place, "node 2");
  EXPECT_EQ(g.mistakes[0].expected, "b");
  EXPECT_EQ(g.mistakes[1].kind, Mistake::Kind::kExtra);
  // This flag tells an extra node past the key's last one from an extra between nodes; the
  // sentence says "the end" for the first and "nothing" for the second.
  EXPECT_TRUE(g.mistakes[1].atEnd);
  EXPECT_EQ(g.mistakes[1].found, "d");
  // Once b is skipped, a + c * line up with the key and d is left over: 4 in place, out of 5 on
  // either side.
  EXPECT_EQ(g.inPlace, 4U);
  EXPECT_EQ(g.outOf, 5U);
}

// Answers too long to align are compared position by position, with the
// same words.
TEST(MistakeParts, LongAnswers) {
  std::string expression = "a";
  std::string answer = "a";
  for (int i = 0; i < 3000; ++i) {
    expression += "a+";
    answer += i == 1000 ? "b+" : "a+";
  }
  const Tree tree = read(expression);
  const Grade g = grade(tree.get(), Answering::kPostorder, answer + "c");
  EXPECT_EQ(g.says,
            "wrong, score 0.9996: node 2002: expected 'a', the answer has 'b'; node 6002: "
            "expected the end, the answer has 'c'");
}

TEST(Scores, AreRoundedDecimals) {
  const auto score = [](std::size_t inPlace, std::size_t outOf) {
    return scoreText(Grade{inPlace == outOf, inPlace, outOf, {}, ""});
  };
  EXPECT_EQ(score(1, 3), "0.3333");
  EXPECT_EQ(score(2, 3), "0.6666");
  EXPECT_EQ(score(1, 2), "0.5");
  EXPECT_EQ(score(0, 7), "0");
  EXPECT_EQ(score(19999, 20000), "0.9999");  // rounded down: only a right answer is 1
  EXPECT_EQ(score(20000, 20001), "0.9999");
  EXPECT_EQ(score(1, 40000), "0");
  EXPECT_EQ(score(5, 5), "1");
}

// The key reads back as a right answer, in each view.
TEST(Keys, GradeRight) {
  // The second expression has operands of two characters. In the third, ~ takes a single operand:
  // a, b and c leave room for just two binary operators, ^ and -.
  for (const char* expression : {"ab+c*", "12 3 + x1 *", "a~b^c-"}) {
    const Tree tree = read(expression);
    for (const Answering view : {Answering::kPreorder,
                                 Answering::kInorder,
                                 Answering::kPostorder,
                                 Answering::kLevelorder,
                                 Answering::kInfix,
                                 Answering::kPostfix}) {
      SCOPED_TRACE(std::string(expression) + " " + nameOf(view));
      EXPECT_EQ(grade(tree.get(), view, keyOf(tree.get(), view), Operators::kTextbook).says,
                "right");
    }
  }
  const Tree tree = read("ab+c*");
  EXPECT_EQ(keyOf(tree.get(), Answering::kPreorder), "* + a b c");
  EXPECT_EQ(keyOf(tree.get(), Answering::kInfix), "(a+b)*c");
  EXPECT_EQ(keyOf(tree.get(), Answering::kPostfix), "ab+c*");
}

std::vector<TextLine> numbered(const std::vector<std::string>& texts) {
  std::vector<TextLine> lines;
  lines.reserve(texts.size());
  for (const std::string& t : texts) {
    // The number is worked out before the line is added, so the first line is number 1, as in a
    // file.
    lines.push_back({lines.size() + 1, t});
  }
  return lines;
}

// Labels place a line in its view's slot, in any order; unlabelled lines
// take the views left, in order.
TEST(Matching, LabelsAndOrder) {
  const std::vector<TextLine> lines =
      numbered({"post: ab+", "pre: +ab", "*ab", "ab*", "in: a+b", "pre: +ab"});
  const auto groups = matchAnswers(lines, {Answering::kPreorder, Answering::kPostorder}, 4);
  ASSERT_EQ(groups.size(), 4U);
  // The label goes up to its colon and no further, so the blank after it stays in the answer.
  EXPECT_EQ(groups[0][0].answer, " +ab");
  EXPECT_EQ(groups[0][1].answer, " ab+");
  EXPECT_EQ(groups[1][0].answer, "*ab");
  EXPECT_EQ(groups[1][1].answer, "ab*");
  // A view that is not graded, and so answers nothing.
  EXPECT_EQ(groups[2][1].line->number, 5U);
  EXPECT_EQ(groups[2][1].trouble, "the line is labelled 'in:', which is not graded");
  EXPECT_EQ(groups[2][0].answer, " +ab");
  // Beyond the lines, no answer.
  EXPECT_EQ(groups[3][0].line, nullptr);
  EXPECT_EQ(groups[3][1].line, nullptr);
}

TEST(Matching, ALabelTwiceIsTrouble) {
  // The slots point into the lines, which outlive them.
  const std::vector<TextLine> lines = numbered({"pre: +ab", "pre: *ab"});
  // The second "pre:" line takes the free infix slot as trouble and leaves the first answer as it
  // was.
  const auto groups = matchAnswers(lines, {Answering::kPreorder, Answering::kInfix}, 1);
  EXPECT_EQ(groups[0][0].answer, " +ab");
  EXPECT_EQ(groups[0][1].trouble, "a second line labelled 'pre:' for one expression");
  // A word and a colon that name no view are an answer.
  EXPECT_FALSE(labelOf("pres: ab").view.has_value());
  EXPECT_EQ(labelOf(" \tinfix:(a)").view, Answering::kInfix);
}

// Labels as people write them, and comments after an answer.
TEST(Matching, LabelsAsWritten) {
  struct Case {
    const char* line;
    std::optional<Answering> view;
    const char* answer;
  };
  for (const Case& c : {
           Case{"Preorder: * + a b c", Answering::kPreorder, " * + a b c"},
           Case{"pre-order = * + a b c", Answering::kPreorder, " * + a b c"},
           Case{"PRE ORDER) * + a b c", Answering::kPreorder, " * + a b c"},
           Case{"post- a b +", Answering::kPostorder, " a b +"},
           Case{"in order a + b", Answering::kInorder, " a + b"},
           Case{"level order: * + c", Answering::kLevelorder, " * + c"},
           Case{"BFS: * + c", Answering::kLevelorder, " * + c"},
           Case{"Postfix: ab+", Answering::kPostfix, " ab+"},
           Case{"\xC2\xA0pre: + a b", Answering::kPreorder, " + a b"},
           Case{"pre - a b", Answering::kPreorder, " - a b"},  // the minus is the answer's
           Case{"pre", Answering::kPreorder, ""},
           Case{"a b + c * # not sure", std::nullopt, "a b + c * "},
           Case{"pre: + a b\t# a guess", Answering::kPreorder, " + a b\t"},
           Case{"a#b +", std::nullopt, "a#b +"},  // an operand, not a comment
           Case{"order: a", std::nullopt, "order: a"},
           Case{"preorders: a", std::nullopt, "preorders: a"},
           Case{"inx + a", std::nullopt, "inx + a"},
       }) {
    SCOPED_TRACE(c.line);
    const Labelled l = labelOf(c.line);
    EXPECT_EQ(l.view, c.view);
    EXPECT_EQ(l.answer, c.answer);
  }
}

// What is expected is expressions times views: 3 with 2 views need 6 answers, so 5 differ and 6
// give no message. The product is spelled out when there is more than one view, and a count of one
// takes the singular.
TEST(Matching, CountsThatDiffer) {
  EXPECT_EQ(countsDiffer("sheet.txt", 10, 1, "ann.txt", 9),
            "sheet.txt has 10 expressions and ann.txt 9 answers");
  EXPECT_EQ(countsDiffer("sheet.txt", 1, 1, "ann.txt", 2),
            "sheet.txt has 1 expression and ann.txt 2 answers");
  EXPECT_EQ(countsDiffer("sheet.txt", 3, 2, "ann.txt", 5),
            "sheet.txt has 3 expressions, 6 answers with 2 views, and ann.txt 5 answers");
  EXPECT_FALSE(countsDiffer("sheet.txt", 3, 2, "ann.txt", 6).has_value());
}

// A class's files, each graded out of a sheet of three expressions in
// preorder and postorder: R right, W wrong, S skipped, T trouble, in the
// sheet's order.
struct ClassFile {
  const char* name;
  const char* text;
  const char* verdicts;
};

void PrintTo(const ClassFile& c, std::ostream* os) { *os << c.name; }

class Classes : public testing::TestWithParam<ClassFile> {};

TEST_P(Classes, GradedOutOfTheSheet) {
  const ClassFile& c = GetParam();
  std::vector<Tree> trees;
  std::vector<SheetExpression> sheet;
  for (const char* text : {"ab+c*", "ab*c+", "abc*+"}) {
    trees.push_back(read(text));
    sheet.push_back({sheet.size() + 1, text, trees.back().get()});
  }
  std::istringstream in(c.text);
  LineReader reader(in, LineReader::Lines::kEvery);
  std::vector<TextLine> lines;
  for (TextLine line; reader.next(line);) {
    lines.push_back(line);
  }
  const GradedFile graded = gradeAnswers(
      sheet, {Answering::kPreorder, Answering::kPostorder}, lines, "ann.txt", Operators::kTextbook);
  std::string verdicts;
  for (const GradedAnswer& a : graded.answers) {
    verdicts += "RWST"[static_cast<int>(a.record.verdict)];
  }
  EXPECT_EQ(verdicts, c.verdicts);
  EXPECT_EQ(graded.tally.graded, 6U);
  EXPECT_EQ(graded.tally.right,
            static_cast<std::uint64_t>(std::count(verdicts.begin(), verdicts.end(), 'R')));
  EXPECT_EQ(graded.tally.skipped,
            static_cast<std::uint64_t>(std::count(verdicts.begin(), verdicts.end(), 'S')));
}

// Which exercises unnumbered answers were taken for, said where that is
// not simply in order.
TEST(Alignment, SaysWhereNotInOrder) {
  std::vector<Tree> trees;
  std::vector<SheetExpression> sheet;
  for (const char* text : {"ab+c*", "ab*c+", "abc*+", "ab-"}) {
    trees.push_back(read(text));
    sheet.push_back({sheet.size() + 1, text, trees.back().get()});
  }
  const auto aligned = [&sheet](const std::vector<Answering>& views,
                                const std::vector<std::string>& texts) {
    const std::vector<TextLine> lines = numbered(texts);
    const GradedFile graded = gradeAnswers(sheet, views, lines, "ann.txt", Operators::kTextbook);
    return graded.aligned.first == nullptr
               ? std::string("in order")
               : std::to_string(graded.aligned.first->number) + ": " + graded.aligned.says;
  };
  const std::string said =
      "the answers are not numbered, and fewer than the sheet asks for: they are taken, by their "
      "fewest mistakes, for ";
  EXPECT_EQ(aligned({Answering::kPreorder}, {"* + a b c", "- a b"}),
            "1: " + said + "exercises 1 and 4");
  EXPECT_EQ(aligned({Answering::kPreorder, Answering::kPostorder}, {"", "# Ann", "+ a * b c"}),
            "3: " + said + "exercise 3 pre");
  EXPECT_EQ(aligned({Answering::kPreorder}, {"* + a b c", "+ * a b c"}), "in order");
  EXPECT_EQ(aligned({Answering::kPreorder}, {"* + a b c", "?", "- a b"}), "in order");  // marked
}

// A heading that has something of an answer too is noted; the answers'
// places are those of the file's own lines.
TEST(Headings, NotedWhereAnswersToo) {
  const Tree tree = read("rate x1 * 3.5 -");
  const std::vector<SheetExpression> sheet{{1, "rate x1 * 3.5 -", tree.get()}};
  const std::vector<TextLine> lines =
      numbered({"Week 5 homework", "Answer: rate x1 *", "- * rate x1 3.5"});
  const GradedFile graded =
      gradeAnswers(sheet, {Answering::kPreorder}, lines, "ann.txt", Operators::kTextbook);
  ASSERT_EQ(graded.headings.size(), 1U);
  EXPECT_EQ(graded.headings[0], &lines[1]);
  ASSERT_EQ(graded.answers.size(), 1U);
  EXPECT_EQ(graded.answers[0].line, &lines[2]);
  EXPECT_EQ(graded.answers[0].record.verdict, Record::Verdict::kRight);
  EXPECT_EQ(graded.answerLines, 1U);
  EXPECT_FALSE(graded.beyondSheet);
}

// The lines of a key and of a template read back to their exercises, in
// any order: a key's answers right, a template's lines skipped.
TEST(Templates, ReadBackInAnyOrder) {
  const std::vector<Answering> views{Answering::kPreorder, Answering::kInfix};
  std::vector<Tree> trees;
  std::vector<SheetExpression> sheet;
  for (const char* text : {"ab+c*", "ab-c/", "a~b^"}) {
    trees.push_back(read(text));
    sheet.push_back({sheet.size() + 1, text, trees.back().get()});
  }
  EXPECT_EQ(numberedAnswers(1, views, trees[0].get()), "1. pre: * + a b c\n1. infix: (a+b)*c\n");
  EXPECT_EQ(numberedAnswers(7, views, nullptr), "7. pre:\n7. infix:\n");
  EXPECT_EQ(numberedAnswers(7, views, nullptr, "?"), "7. pre: ?\n7. infix: ?\n");
  const std::string text = numberedAnswers(3, views, trees[2].get()) +
                           numberedAnswers(2, views, nullptr) +
                           numberedAnswers(1, views, trees[0].get());
  std::istringstream in(text);
  LineReader reader(in, LineReader::Lines::kEvery);
  std::vector<TextLine> lines;
  for (TextLine line; reader.next(line);) {
    lines.push_back(line);
  }
  const GradedFile graded = gradeAnswers(sheet, views, lines, "ann.txt", Operators::kTextbook);
  std::string verdicts;
  for (const GradedAnswer& a : graded.answers) {
    verdicts += "RWST"[static_cast<int>(a.record.verdict)];
  }
  EXPECT_EQ(verdicts, "RRSSRR") << text;
  EXPECT_FALSE(graded.trouble);
}

INSTANTIATE_TEST_SUITE_P(
    ,
    Classes,
    testing::Values(
        ClassFile{"AllRight",
                  "* + a b c\na b + c *\n+ * a b c\na b * c +\n+ a * b c\na b c * +\n",
                  "RRRRRR"},
        ClassFile{"Partial", "* + a b c\na b + c *\n+ * a b c\na b * c +\n", "RRRRSS"},
        ClassFile{"Empty", "", "SSSSSS"},
        ClassFile{"BlankForSkipped", "* + a b c\na b + c *\n\n\n+ a * b c\na b c * +\n", "RRSSRR"},
        ClassFile{"BlankForOneView", "* + a b c\n\n+ * a b c\na b * c +\n\na b c * +\n", "RSRRSR"},
        ClassFile{
            "BlanksThatAreSpacing", "* + a b c\na b + c *\n\n+ * a b c\na b * c +\n\n", "RRRRSS"},
        ClassFile{"NumberedOutOfOrder",
                  "3. + a * b c\n3. a b c * +\n1) * + a b c\n1) a b + c *\n",
                  "RRSSRR"},
        ClassFile{"CommentsNumber",
                  "# Q2\n+ * a b c\na b * c +\n# Exercise 1\n* + a b c\na b + c *\n",
                  "RRRRSS"},
        ClassFile{
            "NumbersAlone", "Exercise 2\n+ * a b c\na b * c +\nQ3\npost: a b c * +\n", "SSRRSR"},
        ClassFile{"ViewsLettered", "1b) a b + c *\n1a) * + a b c\n", "RRSSSS"},
        ClassFile{"NumberedWords",
                  "Question 1: * + a b c\nProblem 1: a b + c *\nEx. 2 + * a b c\n#2 a b * c +\n",
                  "RRRRSS"},
        ClassFile{"LabelsAndComments",
                  "Preorder: * + a b c   # sure\npost-order = a b + c *\n",
                  "RRSSSS"},
        ClassFile{"LeftOut", "* + a b c\n?\n-\na b + c *\n", "RSSWSS"},
        ClassFile{"NumberInAnswer", "1 2 +\n", "WSSSSS"},
        // Fewer answers than due, unnumbered, with no blank line for those
        // left out: each where it has the fewest mistakes, in order.
        ClassFile{"SecondLeftOut", "* + a b c\na b + c *\n+ a * b c\na b c * +\n", "RRSSRR"},
        ClassFile{"LastAlone", "+ a * b c\na b c * +\n", "SSSSRR"},
        ClassFile{"SecondWrongFirstOut", "+ * a b c\na b c\n+ a * b c\n", "SSRWRS"},
        ClassFile{"LabelledLast", "post: a b c * +\n", "SSSSSR"},
        ClassFile{"AllWrongInOrder", "x y\nz w\n", "WWSSSS"},
        // Headings are passed over: lines with a word of three letters or
        // more that no expression has and that names no view.
        ClassFile{"Headings",
                  "Name: Ana\nWeek 5 homework\n* + a b c\na b + c *\n+ * a b c\na b * c +\n+ a "
                  "* b c\npostorder: a b c * +\n",
                  "RRRRRR"},
        ClassFile{"HeadingsNumbered", "Name: Ana\n1. * + a b c\n1. a b + c *\n", "RRSSSS"},
        ClassFile{"ShortWordsAreAnswers", "ab c\n", "WSSSSS"}));

// Strings that JSON cannot hold as bytes, and CSV fields that must be
// quoted.
TEST(Reports, EscapeWhatTheyMust) {
  Record r;
  r.answers = "a\"b\\c\x01\xFF\xC3\xA9";
  r.line = 2;
  r.expression = "a,b";
  r.view = "pre";
  r.verdict = Record::Verdict::kTrouble;
  r.trouble = "the expression cannot be read";
  std::ostringstream json;
  writeJsonReport({r}, {{"x", 0, 1}}, json);
  EXPECT_NE(json.str().find(R"("answers": "a\"b\\c\u0001)"
                            "\xEF\xBF\xBD\xC3\xA9\""),
            std::string::npos)
      << json.str();
  EXPECT_NE(json.str().find(R"("mistakes": [{"place": "trouble", "expected": null, )"
                            R"("found": "the expression cannot be read"}])"),
            std::string::npos);
  std::ostringstream csv;
  writeCsvReport({r}, csv);
  EXPECT_EQ(csv.str(),
            "answers,line,answer_line,expression,view,verdict,score,mistakes,exercise\r\n"
            "\"a\"\"b\\c\x01\xEF\xBF\xBD\xC3\xA9\",2,0,\"a,b\",pre,trouble,0,the expression "
            "cannot be read,0\r\n");
}

// The record of the answer on line 1 of a worksheet, with no mistakes: a
// right one scores 1.
Record recordOf(const char* answers,
                const char* expression,
                const char* view,
                Record::Verdict verdict) {
  Record r;
  r.answers = answers;
  r.line = 1;
  r.expression = expression;
  r.view = view;
  r.verdict = verdict;
  r.score = verdict == Record::Verdict::kRight ? "1" : "0";
  return r;
}

// No cell reads as a formula in a spreadsheet: one that begins with =, +,
// -, @, a tab or a carriage return begins with ' instead, as a prefix
// expression whose root is + or - does. The JSON keeps the text as it is.
TEST(Reports, CsvCellsAreNoFormulas) {
  struct Cell {
    const char* text;
    const char* written;
  };
  for (const Cell c : {Cell{"=1+1", "'=1+1"},
                       Cell{"+ab", "'+ab"},
                       Cell{"-ab", "'-ab"},
                       Cell{"@SUM(A1)", "'@SUM(A1)"},
                       Cell{"\tx", "'\tx"},
                       Cell{"\rx", "\"'\rx\""},
                       Cell{"-a,b", "\"'-a,b\""},
                       Cell{"a-b", "a-b"},
                       Cell{"'a", "'a"}}) {
    SCOPED_TRACE(c.text);
    const Record r = recordOf("ann.txt", c.text, "pre", Record::Verdict::kRight);
    std::ostringstream csv;
    writeCsvReport({r}, csv);
    EXPECT_EQ(csv.str(),
              "answers,line,answer_line,expression,view,verdict,score,mistakes,exercise\r\n"
              "ann.txt,1,0," +
                  std::string(c.written) + ",pre,right,1,,0\r\n");
    if (c.text[0] != '\t' && c.text[0] != '\r') {  // which JSON escapes
      std::ostringstream json;
      writeJsonReport({r}, {{"ann.txt", 1, 1}}, json);
      EXPECT_NE(json.str().find("\"expression\": \"" + std::string(c.text) + "\""),
                std::string::npos)
          << json.str();
    }
  }
}

// Where a mistake has nothing on one side, JSON says null, never "": an
// extra node expects nothing, a missing one finds nothing.
TEST(Reports, NothingIsNull) {
  Record r = recordOf("ann.txt", "ab+", "post", Record::Verdict::kWrong);
  r.mistakes = {{Mistake::Kind::kExtra, 3, "", "c", true, "after node 3", ""},
                {Mistake::Kind::kMissing, 2, "b", "", true, "node 2", ""}};
  std::ostringstream json;
  writeJsonReport({r}, {{"ann.txt", 0, 1}}, json);
  EXPECT_NE(json.str().find(R"({"place": "after node 3", "expected": null, "found": "c"}, )"
                            R"({"place": "node 2", "expected": "b", "found": null})"),
            std::string::npos)
      << json.str();
}

// A carriage return, as a file name may hold, is quoted as a comma is: a
// reader would otherwise end the row there.
TEST(Reports, CsvQuotesACarriageReturn) {
  const Record r = recordOf("ann\r.txt", "ab+", "post", Record::Verdict::kRight);
  std::ostringstream csv;
  writeCsvReport({r}, csv);
  EXPECT_EQ(csv.str(),
            "answers,line,answer_line,expression,view,verdict,score,mistakes,exercise\r\n"
            "\"ann\r.txt\",1,0,ab+,post,right,1,,0\r\n");
}

// A tree's prefix form, with its newline, serves as a fingerprint for comparing trees without
// walking them side by side.
std::string shapeOf(const node* t) {
  std::ostringstream out;
  writePrefix(t, out);
  return out.str();
}

// The same seed makes the same trees, of the size asked for and of the
// set's operators alone.
TEST(RandomTrees, FollowTheirSeed) {
  Random one(5);
  Random again(5);
  Random other(6);
  std::string first;
  for (int i = 0; i < 20; ++i) {
    const Tree a(randomTree(one, 6, Operators::kProgram));
    const Tree b(randomTree(again, 6, Operators::kProgram));
    const Tree c(randomTree(other, 6, Operators::kProgram));
    const std::string shape = shapeOf(a.get());
    EXPECT_EQ(shape, shapeOf(b.get()));
    // Two seeds may agree on a tree by chance, so the mismatches are gathered over the 20 rounds
    // and a single one is enough.
    first += shape == shapeOf(c.get()) ? "" : "x";
    // Six binary operators need seven operands, and here a node is one character.
    EXPECT_EQ(shape.size(), 13 + 1U);  // 13 nodes and the newline
    EXPECT_EQ(shape.find_first_not_of("+*abcdefghijklmnopqrstuvwxyz\n"), std::string::npos);
  }
  EXPECT_FALSE(first.empty());  // another seed, other trees
  Random r(1);
  const Tree leaf(randomTree(r, 0, Operators::kTextbook));
  EXPECT_EQ(shapeOf(leaf.get()).size(), 2U);
  EXPECT_THROW(randomTree(r, kMostRandomOperators + 1, Operators::kTextbook), std::length_error);
}

// Each set of operators draws its own alone, each of them in time; the
// full set and the program's draw as the older call does; digits give
// trees that all have a value.
struct Drawn {
  const char* name;
  const char* set;
  Ingredients::Operands operands;
};

void PrintTo(const Drawn& d, std::ostream* os) { *os << d.name; }

class RandomSets : public testing::TestWithParam<Drawn> {};

TEST_P(RandomSets, DrawTheirOwn) {
  const Drawn& d = GetParam();
  Ingredients made;
  made.operators = d.set;
  made.operands = d.operands;
  const std::string set = *operatorSetNamed(d.set);
  std::set<char> seen;
  Random r(11);
  for (int i = 0; i < 200; ++i) {
    const Tree t(randomTree(r, 5, made));
    for (const char c : shapeOf(t.get())) {
      if (c == '\n') {
        continue;
      }
      const bool digit = c >= '1' && c <= '9';
      const bool letter = c >= 'a' && c <= 'z';
      if (!digit && !letter) {
        EXPECT_NE(set.find(c), std::string::npos) << c;
        seen.insert(c);
      } else {
        EXPECT_EQ(digit, d.operands == Ingredients::Operands::kDigits) << c;
      }
    }
    if (d.operands == Ingredients::Operands::kDigits) {
      EXPECT_NO_THROW(static_cast<void>(evaluate(t.get()))) << shapeOf(t.get());
    }
  }
  EXPECT_EQ(seen.size(), set.size());
}

INSTANTIATE_TEST_SUITE_P(
    ,
    RandomSets,
    testing::Values(Drawn{"Plus", "+", Ingredients::Operands::kLetters},
                    Drawn{"MinusDivide", "/-", Ingredients::Operands::kLetters},
                    Drawn{"AllDigits", "+-*/%^", Ingredients::Operands::kDigits},
                    Drawn{"DivideModDigits", "%/", Ingredients::Operands::kDigits},
                    Drawn{"PowerDigits", "^", Ingredients::Operands::kDigits}));

TEST(OperatorSets, DrawAsTheOlderCall) {
  for (const auto& [set, operators] :
       {std::pair{"+*-/%^", Operators::kTextbook}, std::pair{"*+", Operators::kProgram}}) {
    Random a(9);
    Random b(9);
    Ingredients made;
    made.operators = set;
    for (int i = 0; i < 20; ++i) {
      const Tree x(randomTree(a, 6, operators));
      const Tree y(randomTree(b, 6, made));
      EXPECT_EQ(shapeOf(x.get()), shapeOf(y.get()));
    }
  }
}

TEST(OperatorSets, RefuseNoSet) {
  for (const char* name : {"", "++", "+x", "all", "~"}) {
    EXPECT_FALSE(operatorSetNamed(name).has_value()) << name;
  }
  EXPECT_EQ(operatorSetNamed("^*+"), "+*^");
  Random r(1);
  Ingredients made;
  made.operators = "+y";
  EXPECT_THROW(randomTree(r, 3, made), std::invalid_argument);
  // A tower of 300 powers of digits has no value that fits, draw after draw.
  made.operators = "^";
  made.operands = Ingredients::Operands::kDigits;
  EXPECT_THROW(randomTree(r, 300, made), std::range_error);
}

// Over a few hundred seeds, trees of every shape: the least height that
// seven operators allow, chains, and many shapes between. Each operator
// splits a leaf drawn from all of them, so that no one shape dominates.
TEST(RandomTrees, TakeEveryShape) {
  std::set<std::string> shapes;
  std::set<std::uint64_t> heights;
  std::size_t balanced = 0;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    Random r(seed);
    const Tree t(randomTree(r, 7, Operators::kTextbook));
    std::string shape = shapeOf(t.get());
    for (char& c : shape) {
      c = c == '\n' ? c : std::isalpha(static_cast<unsigned char>(c)) != 0 ? 'x' : 'o';
    }
    shapes.insert(shape);
    const Figures f = figuresOf(t.get());
    heights.insert(f.height);
    balanced += f.balanced ? 1 : 0;
  }
  // Seven operators make 429 shapes; about one tree in seven drawn so is
  // balanced.
  EXPECT_GE(shapes.size(), 100U);
  EXPECT_EQ(*heights.begin(), 4U) << "no tree as shallow as 15 nodes can be";
  EXPECT_GE(*heights.rbegin(), 7U) << "no deep trees";
  EXPECT_GE(balanced, 5U);
  EXPECT_LE(balanced, 150U);
}

// Every allocation failing in turn: the failure reaches the caller, and
// nothing that the call made outlives it.
TEST(RandomTrees, MemoryRunsOut) {
  // Were the sentinel first made inside the loop, it would outlive the call and be counted as a
  // leak.
  const Tree made = read("a");  // the sentinel, made once for good
  for (long n = 1;; ++n) {
    // The same seed in each round repeats the same run of allocations, so that n moves the failure
    // one step further.
    Random r(3);
    const alloc::Mark before = alloc::mark();
    alloc::failAt(n);
    bool failed = false;
    try {
      const Tree t(randomTree(r, 50, Operators::kTextbook));
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    // Disarmed before the check, as googletest allocates too and could otherwise meet the pending
    // failure itself.
    alloc::disarm();
    // The tree has gone out of scope by now, so the count must be zero whether the call failed or
    // succeeded.
    EXPECT_EQ(alloc::liveSince(before), 0) << "allocation " << n;
    if (!failed) {
      break;  // no allocation failed: every one has been tried
    }
  }
}

}  // namespace
