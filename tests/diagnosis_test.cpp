// The diagnosis in-process: the message of each kind of error at its place,
// the excerpt in a window of the width, each note and the warning, and the
// front end's form of them.
#include "tree-traversal/diagnosis.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tree-traversal/front_end.h"
#include "tree-traversal/readers.h"
#include "tree-traversal/tree.h"
#include "tree_support.h"

using namespace tree_traversal;  // the library under test

namespace {

// What the readers make of a whole expression given as `input`.
Diagnosis diagnosed(const std::string& input, Notation from, std::size_t width = 80) {
  support::BytesIn in(input);
  try {
    releaseTree(buildTree(in, from));
  } catch (const ExpressionError& e) {
    const ErrorSource source = wholeSource(input, e);
    return diagnose(e, source, from, width);
  }
  return {0, 0, "read", "", {}};
}

const Source kExpression{"-e", false};

// A note as its text, and the notation that reads the expression, if any,
// in brackets.
std::vector<std::string> notesOf(const Diagnosis& d) {
  std::vector<std::string> notes;
  for (const Note& n : d.notes) {
    notes.push_back(n.text + (n.readsAs.has_value() ? std::string(" [") + nameOf(*n.readsAs) + "]"
                                                    : std::string()));
  }
  return notes;
}

struct MessageCase {
  const char* name;
  Notation from;
  std::string input;
  std::string message;
  std::string excerpt;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class Says : public testing::TestWithParam<MessageCase> {};

TEST_P(Says, WhatAndWhere) {
  const Diagnosis d = diagnosed(GetParam().input, GetParam().from);
  EXPECT_EQ(messageLine("tw", &kExpression, {d.line, d.column}, Severity::kError, d.message),
            "tw: " + GetParam().message + "\n");
  EXPECT_EQ(d.excerpt, GetParam().excerpt);
}

INSTANTIATE_TEST_SUITE_P(
    ,
    Says,
    testing::Values(
        MessageCase{"OneShort",
                    Notation::kPostfix,
                    "ab+*",
                    "-e:1:4: '*' needs two operands and has one",
                    "ab+*\n   ^\n"},
        MessageCase{"None",
                    Notation::kPostfix,
                    "+",
                    "-e:1:1: '+' needs two operands and has none",
                    "+\n^\n"},
        MessageCase{"LeftOver",
                    Notation::kPostfix,
                    "ab+c\n",
                    "-e:1:5: 2 trees remain, so an operator is missing: 'a+b', 'c'",
                    "ab+c\n    ^\n"},
        MessageCase{"OnLineTwo",
                    Notation::kPostfix,
                    "ab\n+*",
                    "-e:2:2: '*' needs two operands and has one",
                    "+*\n ^\n"},
        MessageCase{"Empty", Notation::kPostfix, "", "-e: nothing to build: it is empty", ""},
        MessageCase{"Blank",
                    Notation::kPostfix,
                    " \n",
                    "-e: nothing to build: it holds only spaces and newlines",
                    ""},
        MessageCase{"OperandMissing",
                    Notation::kInfix,
                    "a+",
                    "-e:1:3: an operand is missing at the end",
                    "a+\n  ^\n"},
        MessageCase{"OperandBefore",
                    Notation::kInfix,
                    "(*a)",
                    "-e:1:2: an operand is missing before '*'",
                    "(*a)\n ^\n"},
        MessageCase{"OperatorMissing",
                    Notation::kInfix,
                    "a b",
                    "-e:1:3: an operator is missing before 'b'",
                    "a b\n  ^\n"},
        MessageCase{"Unclosed", Notation::kInfix, "(a", "-e:1:1: '(' is never closed", "(a\n^\n"},
        MessageCase{"Unopened", Notation::kInfix, "a)", "-e:1:2: ')' closes no '('", "a)\n ^\n"},
        MessageCase{"Trailing",
                    Notation::kPrefix,
                    "+ab c",
                    "-e:1:5: 'c' comes after a complete expression",
                    "+ab c\n    ^\n"},
        MessageCase{"PrefixShort",
                    Notation::kPrefix,
                    "+a",
                    "-e:1:1: '+' needs two operands and has one",
                    "+a\n^\n"},
        // Bytes that a terminal would act on are escaped, in the message
        // and in the excerpt, where the caret stays under its byte.
        MessageCase{"ControlBytes",
                    Notation::kPostfix,
                    "a\x1b\x7f~",
                    "-e:1:5: 4 trees remain, so 3 operators are missing: 'a', $'\\033', "
                    "$'\\177', '~'",
                    "a$'\\033'$'\\177'~\n                ^\n"},
        // A C1 control, CSI in UTF-8, in every character set.
        MessageCase{"C1Control",
                    Notation::kPostfix,
                    "a\xc2\x9b",
                    "-e:1:4: 3 trees remain, so 2 operators are missing: 'a', $'\\302', $'\\233'",
                    "a$'\\302'$'\\233'\n               ^\n"},
        MessageCase{"CaretAtEscape",
                    Notation::kPostfix,
                    "a\t+*",
                    "-e:1:4: '*' needs two operands and has one",
                    "a$'\\t'+*\n       ^\n"}),
    [](const testing::TestParamInfo<MessageCase>& p) { return std::string(p.param.name); });

struct WindowCase {
  const char* name;
  std::string line;  // what is known of the faulty line
  std::uint64_t from;
  bool toEnd;
  std::uint64_t column;  // of the fault
  std::size_t width;
  std::string excerpt;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class Window : public testing::TestWithParam<WindowCase> {};

// A line is shown narrower than the terminal: whole where it fits, else
// cut around the fault, with "..." where it is cut, and nothing where not
// even a window fits.
TEST_P(Window, Fits) {
  const WindowCase& c = GetParam();
  const MissingOperands e(
      ExpressionError::Kind::kTooFewOperands, c.column, Place{c.column, 1, c.column}, '+', 0);
  ErrorSource source;
  source.line = c.line;
  source.lineFrom = c.from;
  source.lineToEnd = c.toEnd;
  EXPECT_EQ(diagnose(e, source, Notation::kPostfix, c.width).excerpt, c.excerpt);
}

const std::string kDigits = "0123456789abcdefghij";  // 20 bytes

INSTANTIATE_TEST_SUITE_P(
    ,
    Window,
    testing::Values(WindowCase{"Fits", kDigits, 1, true, 5, 21, kDigits + "\n    ^\n"},
                    WindowCase{"AsWide", kDigits, 1, true, 5, 20, "0123456789abcdef...\n    ^\n"},
                    WindowCase{"CutBefore", kDigits, 1, true, 19, 12, "...cdefghij\n         ^\n"},
                    WindowCase{"CutBothWays", kDigits, 1, true, 11, 14, "...789abcd...\n      ^\n"},
                    WindowCase{
                        "KnownFromTheMiddle", "abcdef", 11, true, 12, 80, "...abcdef\n    ^\n"},
                    WindowCase{"NotKnownToTheEnd", "abcdef", 1, false, 2, 80, "abcdef...\n ^\n"},
                    WindowCase{"CaretAfterTheLine", "abc", 1, true, 4, 80, "abc\n   ^\n"},
                    // The caret just after a line one column narrower than
                    // the terminal would stand in its last column.
                    WindowCase{"JustPastOneNarrower",
                               kDigits.substr(0, 19),
                               1,
                               true,
                               20,
                               20,
                               "...456789abcdefghi\n                  ^\n"},
                    WindowCase{"TooNarrow", kDigits, 1, true, 11, 8, ""},
                    WindowCase{"FaultNotKnown", "abc", 10, true, 2, 80, ""}),
    [](const testing::TestParamInfo<WindowCase>& p) { return std::string(p.param.name); });

struct NoteCase {
  const char* name;
  Notation from;
  std::string input;
  std::vector<std::string> notes;
};

void PrintTo(const NoteCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class Notes : public testing::TestWithParam<NoteCase> {};

// On the usual mistakes.
TEST_P(Notes, Say) {
  EXPECT_EQ(notesOf(diagnosed(GetParam().input, GetParam().from)), GetParam().notes);
}

INSTANTIATE_TEST_SUITE_P(
    ,
    Notes,
    testing::Values(
        NoteCase{"None", Notation::kPostfix, "ab+*", {}},
        NoteCase{"Minus",
                 Notation::kPostfix,
                 "ab-",
                 {"'-' is an operand here: only + and * are operators"}},
        NoteCase{"Slash",
                 Notation::kInfix,
                 "a/b",
                 {"'/' is an operand here: only + and * are operators"}},
        NoteCase{"Caret",
                 Notation::kPostfix,
                 "ab^",
                 {"'^' is an operand here: only + and * are operators"}},
        NoteCase{"Percent",
                 Notation::kPostfix,
                 "ab%",
                 {"'%' is an operand here: only + and * are operators"}},
        // A carriage return that ends the expression, without a newline.
        NoteCase{"LoneCarriageReturn",
                 Notation::kPostfix,
                 "ab+\r",
                 {"the input has Windows line endings, a carriage return before each newline, "
                  "and each carriage return is an operand: convert it with dos2unix, or tr -d "
                  "'\\r'"}},
        // A C1 control is no character to name.
        NoteCase{"C1Control", Notation::kPostfix, "a\xc2\x9b", {}},
        NoteCase{"Windows",
                 Notation::kPostfix,
                 "ab+\r\n",
                 {"the input has Windows line endings, a carriage return before each newline, "
                  "and each carriage return is an operand: convert it with dos2unix, or tr -d "
                  "'\\r'"}},
        NoteCase{"Tab",
                 Notation::kPostfix,
                 "a\tb+",
                 {"a tab is an operand: only spaces and newlines are skipped"}},
        NoteCase{"Digits",
                 Notation::kPostfix,
                 "123 4 +",
                 {"'123' is 3 operands: every operand is one character"}},
        NoteCase{"Utf8",
                 Notation::kPostfix,
                 "a\xe2\x88\x92"
                 "b",
                 {"$'\\342\\210\\222' is 3 bytes, each an operand of its own: only the "
                  "ASCII + and * are operators"}},
        NoteCase{"LoneLeadByte",
                 Notation::kPostfix,
                 "a\xe2"
                 "b",
                 {}},
        NoteCase{"ReadsAsInfix",
                 Notation::kPostfix,
                 "a+b*c",
                 {"read as infix, a+b*c is abc*+ in postfix [infix]"}},
        NoteCase{"ReadsAsPrefix",
                 Notation::kPostfix,
                 " +ab ",
                 {"read as prefix, +ab is ab+ in postfix [prefix]"}},
        NoteCase{"ReadsAsPostfix",
                 Notation::kPrefix,
                 "ab+c*",
                 {"read as postfix, ab+c* is *+abc in prefix [postfix]"}},
        NoteCase{"Several",
                 Notation::kPostfix,
                 "a-b\t",
                 {"'-' is an operand here: only + and * are operators",
                  "a tab is an operand: only spaces and newlines are skipped"}}),
    [](const testing::TestParamInfo<NoteCase>& p) { return std::string(p.param.name); });

// A file's messages begin with their place, its notes too; another
// input's begin with the program, and its notes have no place. The hint
// of a note is in the front end's own words.
TEST(Written, AsEditorsReadThem) {
  const Diagnosis d{2, 4, "it", "x\n^\n", {{"one", std::nullopt}, {"two", Notation::kInfix}}};
  EXPECT_EQ(writtenAs(d, "tw", Source{"a.txt", true}, FrontEnd::kCommandLine),
            "a.txt:2:4: error: it\nx\n^\na.txt:2:4: note: one\n"
            "a.txt:2:4: note: two: --from=infix reads it so\n");
  EXPECT_EQ(writtenAs(d, "tw", kExpression, FrontEnd::kCommandLine),
            "tw: -e:2:4: it\nx\n^\ntw: note: one\ntw: note: two: --from=infix reads it so\n");
  EXPECT_EQ(writtenAs(d, "tw", kExpression, FrontEnd::kPage),
            "tw: -e:2:4: it\nx\n^\ntw: note: one\ntw: note: two: choose Read as: infix\n");
  const Diagnosis nowhere{0, 0, "nothing to build: it is empty", "", {}};
  EXPECT_EQ(writtenAs(nowhere, "tw", Source{"a.txt", true}, FrontEnd::kCommandLine),
            "tw: a.txt: nothing to build: it is empty\n");
}

// Where only the start of an expression is known, as of a pipe still open
// or a head cut at its limit, no note says that it reads in another
// notation: the rest may say otherwise.
TEST(NotesOnAStart, NoOtherNotation) {
  const std::string start = "a+b*c";
  support::BytesIn in(start);
  try {
    releaseTree(buildTree(in));
    FAIL() << "read a tree";
  } catch (const ExpressionError& e) {
    ErrorSource source = wholeSource(start, e);
    source.whole = false;
    EXPECT_TRUE(notesOf(diagnose(e, source, Notation::kPostfix, 80)).empty());
    source.whole = true;
    EXPECT_EQ(notesOf(diagnose(e, source, Notation::kPostfix, 80)),
              std::vector<std::string>{"read as infix, a+b*c is abc*+ in postfix [infix]"});
  }
}

// Of the first operator of other notations.
TEST(Warnings, NameThePlace) {
  const std::vector<Warning> w = warningsAbout("ab\n c-*/+");
  ASSERT_EQ(w.size(), 1U);
  EXPECT_EQ(w[0].line, 2U);
  EXPECT_EQ(w[0].column, 3U);
  EXPECT_EQ(w[0].message, "'-' is read as an operand: only + and * are operators");
  EXPECT_TRUE(warningsAbout("ab+c*").empty());
}

// A word taken apart because its input was read a byte an operand gets a
// note at the word where blanks separate the tokens, and nowhere else; the
// typeset operators, a note at the first, with its line.
TEST(Warnings, SplitWordsTypeset) {
  struct Case {
    const char* text;
    Notation from;
    std::uint64_t line, column;  // 0: no note
    const char* message;
  };
  for (const Case& c : {
           Case{"12 3 + +",
                Notation::kPostfix,
                1,
                1,
                "'12' is read as 2 operands, '1' and '2': as one, the expression has no single "
                "tree"},
           Case{"+ +\n 12 3",
                Notation::kPrefix,
                2,
                2,
                "'12' is read as 2 operands, '1' and '2': as one, the expression has no single "
                "tree"},
           Case{"abcd e + + + +",
                Notation::kPostfix,
                1,
                1,
                "'abcd' is read as 4 operands, 'a', 'b', 'c', ...: as one, the expression has "
                "no single tree"},
           Case{"ab+c*", Notation::kPostfix, 0, 0, ""},      // no blanks: bytes meant
           Case{"x1 y +", Notation::kPostfix, 0, 0, ""},     // words read
           Case{"a b + c *", Notation::kPostfix, 0, 0, ""},  // no word of several bytes
       }) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    const Tree tree(readExpression(in, c.from, Operators::kTextbook));
    const std::optional<Warning> w = splitWordNote(c.text, tree.get(), c.from);
    ASSERT_EQ(w.has_value(), c.line != 0);
    if (w.has_value()) {
      EXPECT_EQ(w->line, c.line);
      EXPECT_EQ(w->column, c.column);
      EXPECT_EQ(w->message, c.message);
    }
  }
  const std::optional<Warning> t = typesetNoteAbout("ab+\nc d \xC3\x97 \xE2\x88\x92");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->line, 2U);
  EXPECT_EQ(t->column, 5U);
  EXPECT_FALSE(typesetNoteAbout("a\xC3\xA9 b -").has_value());
}

// A tree of one operand that is a name of several letters, which the
// program would read as two operands, gets a note; no other tree does.
TEST(OneName, GetsANote) {
  for (const auto& [text, note] :
       {std::pair{"ab",
                  "'ab' is one operand, the name ab: as operands of a byte each, it lacks "
                  "an operator"},
        std::pair{"a", ""},
        std::pair{"12", ""},
        std::pair{"3.5", ""},
        std::pair{"ab c +", ""}}) {
    SCOPED_TRACE(text);
    std::istringstream in(text);
    const Tree tree(readExpression(in, Notation::kPostfix, Operators::kTextbook));
    EXPECT_EQ(oneNameNote(tree.get()), note);
  }
}

}  // namespace
