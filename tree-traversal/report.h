#ifndef TREE_TRAVERSAL_REPORT_H
#define TREE_TRAVERSAL_REPORT_H

// The grades of a class as records for scripts and spreadsheets: one JSON
// document, or CSV with a header row. The keys, in this order:
//   answers      the answers file, as it was named
//   line         the worksheet's line of the expression, as the file
//                counts them (for -e expressions, the expression's number)
//   answer_line  the answers file's line, 0 where it has none
//   expression   the expression, as written
//   view         the view answered: "pre", "in", "post", "level",
//                "infix", "postfix"
//   verdict      "right", "wrong", "skipped" (the answer was left out:
//                empty, "?" or "-", grader.h) or "trouble" (the
//                expression or the answer cannot be read, or the line
//                answers nothing)
//   score        a number from 0 to 1 (grader.h); 0 for trouble
//   mistakes     each with its "place", what was "expected" and what was
//                "found" (tokens, or groups for "grouping"), null where
//                there is none; for trouble, one mistake whose place is
//                "trouble" and whose "found" says what it is. In CSV, each
//                mistake's words, "; " between them, or the trouble's.
//   exercise     the expression's number in the sheet, from 1
// Every (file, expression, view) has its record, an answer not given
// included: skipped, its answer_line 0.
// Strings are written as their bytes where they are UTF-8, with JSON's
// escapes for quotes, backslashes and control characters, and U+FFFD for a
// byte that is not UTF-8. CSV quotes a field that holds a comma, a quote
// or a line end, as RFC 4180 does.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tree-traversal/grader.h"

namespace tree_traversal {

struct Record {
  enum class Verdict { kRight, kWrong, kSkipped, kTrouble };
  std::string answers;
  std::uint64_t line = 0;
  std::uint64_t answerLine = 0;
  std::string expression;
  std::string view;
  Verdict verdict = Verdict::kTrouble;
  std::string score = "0";  // scoreText
  std::vector<Mistake> mistakes;
  std::string trouble;         // for kTrouble: what it is, in words
  std::uint64_t exercise = 0;  // the expression's number in the sheet, from 1
};

// One answers file's count, out of the sheet: every (expression, view)
// that the sheet asks for is one of right, wrong, skipped (left out, or
// not given) or in trouble, and `graded` is all of them. `score` is the
// scores summed, in ten-thousandths (scoreText's places), so that a sum
// is exact.
struct Tally {
  std::string answers;
  std::uint64_t right = 0;
  std::uint64_t graded = 0;
  std::uint64_t wrong = 0;
  std::uint64_t skipped = 0;
  std::uint64_t trouble = 0;
  std::uint64_t score = 0;
};

// One more in the field of the verdict, of any count that has the four
// (Tally, ExerciseSummary), so that every count counts alike.
template <class Counts>
void countVerdict(Counts& counts, Record::Verdict verdict) {
  switch (verdict) {
    case Record::Verdict::kRight:
      ++counts.right;
      return;
    case Record::Verdict::kWrong:
      ++counts.wrong;
      return;
    case Record::Verdict::kSkipped:
      ++counts.skipped;
      return;
    case Record::Verdict::kTrouble:
      ++counts.trouble;
      return;
  }
}

// The record's score in ten-thousandths: "0.6" is 6000, "1" is 10000.
std::uint64_t tenThousandths(const std::string& score);

// A sum of ten-thousandths as a decimal, as scores are written: "2.5".
std::string decimalOf(std::uint64_t tenThousandths);

// The answers to one (expression, view) over the class: how many files
// gave each verdict, and the mean score, "0.75", over all the files.
struct ExerciseSummary {
  std::uint64_t exercise = 0;
  std::uint64_t line = 0;
  std::string expression;
  std::string view;
  std::uint64_t files = 0;
  std::uint64_t right = 0;
  std::uint64_t wrong = 0;
  std::uint64_t skipped = 0;
  std::uint64_t trouble = 0;
  std::string meanScore = "0";
};

// The summaries of the records, one for each (exercise, view), in the
// order of the sheet and of its views.
std::vector<ExerciseSummary> exerciseSummaries(const std::vector<Record>& records);

// {"records": [...], "files": [{"answers", "right", "wrong", "skipped",
//  "trouble", "score", "graded"}...], "exercises": [{"exercise", "line",
//  "expression", "view", "files", "right", "wrong", "skipped", "trouble",
//  "mean_score"}...], "right": N, "wrong": N, "skipped": N, "trouble": N,
//  "graded": N}, and a newline. Throws StreamError where the stream
// fails, as the views do.
void writeJsonReport(const std::vector<Record>& records,
                     const std::vector<Tally>& files,
                     std::ostream& out);

// The header row and a row for each record, each ending in CRLF as RFC 4180
// has it. Throws StreamError where the stream fails.
void writeCsvReport(const std::vector<Record>& records, std::ostream& out);

// The same for the files (answers, right, wrong, skipped, trouble, score,
// graded) and for the exercises (the keys of ExerciseSummary).
void writeCsvFiles(const std::vector<Tally>& files, std::ostream& out);
void writeCsvExercises(const std::vector<Record>& records, std::ostream& out);

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_REPORT_H
