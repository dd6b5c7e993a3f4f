#ifndef TREE_TRAVERSAL_WORKSHEET_H
#define TREE_TRAVERSAL_WORKSHEET_H

// An answers file matched to a worksheet: each expression is answered by a
// line for each view that is graded, the K-th group of lines answering the
// K-th expression (blank lines and comments are passed over, lines.h). A
// line may be labelled with its view's name, "pre: * + a b c"; the
// unlabelled lines of a group answer the views that no label names, in the
// order of the views.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tree-traversal/grader.h"
#include "tree-traversal/kinds.h"
#include "tree-traversal/lines.h"
#include "tree-traversal/report.h"
#include "tree-traversal/tree.h"

namespace tree_traversal {

// An answer line's label, and the answer after it: "infix: (a+b)*c" is
// the view kInfix and "(a+b)*c". A line without one of the graded views'
// names (front_end.h: "pre", "infix", ...) and a colon at its
// start, blanks aside, is unlabelled: its answer is the whole line.
struct Labelled {
  std::optional<Answering> view;
  std::string_view answer;
};
Labelled labelOf(std::string_view line);

// One view's answer to one expression: its line of the answers file and
// the answer on it, or none where the file has no line for it. `trouble`
// says why the line answers nothing, where it cannot: "the line is
// labelled 'level:', which is not graded".
struct Slot {
  const TextLine* line = nullptr;
  std::string_view answer;
  std::string trouble;
};

// The answers to the expressions: for each expression, a slot for each
// view, in the order of `views`, from `lines` (every line of the file,
// LineReader::Lines::kEvery), which must outlive them.
//  - Numbered: a line that begins with its exercise's number ("1.",
//    "1)", "1:", "1a)" for the first view, "Q1", "#1", "Exercise 1",
//    "Question 1", "Problem 1", "Ex. 1", any case, then a blank) answers
//    that exercise, in any order; such a number alone on a line, or in a
//    comment ("# Q3"), numbers the lines below it.
//  - Unnumbered: the K-th group of lines answers the K-th expression,
//    blank lines and comments passed over; but where the file has as many
//    lines as answers due once each blank line between answers (or
//    before the first) is counted as one, each such blank line is an
//    answer left out, so that no later answer shifts.
// Lines beyond the sheet answer nothing; the slots of answers not given
// are empty.
std::vector<std::vector<Slot>> matchAnswers(const std::vector<TextLine>& lines,
                                            const std::vector<Answering>& views,
                                            std::size_t expressions);

// The mistakes that `answer` has as the answer to expression `expression`
// (from 0) in `view`: what unnumbered answers are aligned by.
using MistakesOf =
    std::function<std::size_t(std::string_view answer, std::size_t expression, Answering view)>;

// Where unnumbered answers were aligned by their mistakes: the line of the
// first of them, and which answer each was taken for, in words: "taken,
// by their fewest mistakes, for exercises 1, 2, 4 and 5".
struct Alignment {
  const TextLine* first = nullptr;
  std::string says;
};

// The same, but where unnumbered answers are fewer than the answers due
// and no blank lines stand for those left out: then they are aligned with
// the answers due in order, each to the one that `mistakes` gives it the
// fewest mistakes for, in all, the K-th answer to the K-th where that
// costs no more; but in order where that puts no fewer answers right, and
// where the file marks answers left out ("?", "-"). A labelled line goes
// to its own view's answer alone. Where that is not simply the K-th,
// `aligned` says so. Files far longer than a
// class's are matched in order (kMostAlignment).
inline constexpr std::size_t kMostAlignment = std::size_t{1} << 18;
std::vector<std::vector<Slot>> matchAnswers(const std::vector<TextLine>& lines,
                                            const std::vector<Answering>& views,
                                            std::size_t expressions,
                                            const MistakesOf& mistakes,
                                            Alignment& aligned);

// The lines of a file that answer something: neither blank, nor a
// comment, nor a number alone; as countsDiffer counts them.
std::size_t answerLines(const std::vector<TextLine>& lines);

// Where the count of answer lines is not the count due, the trouble in
// words: "sheet.txt has 10 expressions and ann.txt 9 answers", or with
// several views, "sheet.txt has 3 expressions, 6 answers with 2 views,
// and ann.txt 5 answers". The names are as messages show them. None where
// the counts agree.
std::optional<std::string> countsDiffer(std::string_view sheet,
                                        std::size_t expressions,
                                        std::size_t views,
                                        std::string_view answers,
                                        std::size_t answerLines);

// One expression of a worksheet, as a class is graded against it.
struct SheetExpression {
  std::uint64_t line = 0;      // the worksheet's line, or the expression's number
  std::string text;            // as written, on one line
  const node* tree = nullptr;  // null where it cannot be read
};

// One answer of a file to one expression in one view, graded: every front
// end words it in its own way, and the reports write its record.
struct GradedAnswer {
  enum class Outcome {
    kGraded,            // `grade` holds the grade
    kNotGiven,          // the file has no line for it: skipped, `line` null
    kNoExpression,      // the expression cannot be read
    kUnlabelled,        // the line answers no view being graded (Slot::trouble)
    kUnreadableAnswer,  // an infix answer that is no expression: `error`
  };
  std::size_t expression = 0;  // its index in the sheet
  Answering view = Answering::kPostorder;
  const TextLine* line = nullptr;  // the answer's line, null where none is
  Outcome outcome = Outcome::kGraded;
  Record record;
  std::optional<Grade> grade;
  // For kUnreadableAnswer: the answer as it was read, its label's bytes
  // made blanks so that the error's column is the line's, and the
  // ExpressionError that reading it threw.
  std::string answer;
  std::exception_ptr error;
};

// An answers file graded out of the sheet: an answer for each expression
// and each view, in the sheet's order and each expression's views in the
// order of `views`, those that the file does not give skipped; and the
// file's count. `trouble` where an answer is in trouble, or where the file
// has more answers than the sheet. A file that cannot be read is graded
// as one with no lines: every answer skipped.
struct GradedFile {
  std::vector<GradedAnswer> answers;
  Tally tally;
  bool trouble = false;
  // The file's answer lines (answerLines), and whether they are more than
  // the sheet asks for: then the lines beyond answer nothing, and the file
  // is in trouble (countsDiffer says so). Fewer are answers left out.
  std::size_t answerLines = 0;
  bool beyondSheet = false;
  // Where unnumbered answers were aligned by their mistakes (matchAnswers).
  Alignment aligned;
  // Lines passed over as headings, "Week 5 homework", that could be
  // answers as well: they hold an operator or a token of the sheet. A line
  // that is unnumbered, unlabelled and holds a word of three letters or
  // more that is not the words of the sheet's expressions run together
  // ("abc" is a, b and c), and that names no view, is a heading.
  std::vector<const TextLine*> headings;
};

// Grades the lines of one answers file, named `name` in its records,
// against the sheet, in `operators` (readers.h), through matchAnswers and
// grade. `lines` must outlive the result. Throws std::bad_alloc.
GradedFile gradeAnswers(const std::vector<SheetExpression>& sheet,
                        const std::vector<Answering>& views,
                        const std::vector<TextLine>& lines,
                        const std::string& name,
                        Operators operators);

// The lines that answer exercise `number` (from 1) in an answers file, a
// line a view, numbered and labelled as matchAnswers reads them back:
// "1. pre: * + a b c". With a key, each holds the key's answer (keyOf);
// without (null), `filler`: nothing for a template to fill in ("1. pre:"),
// or "?" for a key whose expression cannot be read.
std::string numberedAnswers(std::uint64_t number,
                            const std::vector<Answering>& views,
                            const node* key,
                            std::string_view filler = {});

// The line of a worksheet to hand out for exercise `number` (from 1): the
// number and the expression written in `notation` (views.h), "1. ab+c*",
// with its newline. A worksheet's reader takes the number for blanks
// (blankSheetNumber, lines.h), so the line reads back as the same tree.
std::string sheetLine(std::uint64_t number, const node* t, Notation notation);

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_WORKSHEET_H
