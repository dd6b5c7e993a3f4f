#ifndef TREE_TRAVERSAL_DIAGNOSIS_H
#define TREE_TRAVERSAL_DIAGNOSIS_H

// What a person is told of an expression that cannot be read: where and
// what is wrong, the line with a caret under the fault, and a note on each
// usual mistake behind it. tree-walk writes these, and so may any other
// caller, from the error that a reader throws and the bytes that it kept.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tree-traversal/errors.h"
#include "tree-traversal/kinds.h"
#include "tree-traversal/quoting.h"
#include "tree-traversal/tree.h"

namespace tree_traversal {

// What the caller knows of the input that an error is about.
struct ErrorSource {
  // Lines of the file before the expression, added to the error's line: in
  // a worksheet read a line at a time, the line's number less one.
  std::uint64_t linesBefore = 0;
  // The expression's first bytes, as many as were kept; `whole` where they
  // are all of it.
  std::string_view head;
  bool whole = false;
  // Bytes of the faulty line around the fault, as many as are known: they
  // begin at column `lineFrom`, and `lineToEnd` says whether they run to
  // the line's end. Empty where none are known.
  std::string_view line;
  std::uint64_t lineFrom = 1;
  bool lineToEnd = false;
};

// A note on a usual mistake: its text, and where another notation reads
// the expression, that notation, which each front end offers in its own
// words (front_end.h).
struct Note {
  std::string text;
  std::optional<Notation> readsAs;
};

struct Diagnosis {
  // The error's place, counted as the file counts it (the source's
  // linesBefore added); 0 where no place helps, as for an input with
  // nothing to build.
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  // What is wrong, without the place: "'+' needs two operands and has one".
  std::string message;
  // The faulty line and a caret under the fault, each ended by a newline,
  // cut to a window around the fault with "..." where it is wider than the
  // width, its bytes shown as quoting.h shows them; empty where the line is
  // not known.
  std::string excerpt;
  std::vector<Note> notes;
};

// What is known of an expression given whole as `text`, which the source
// points into: all of it, and the faulty line to its end.
ErrorSource wholeSource(std::string_view text, const ExpressionError& e);

// What is known of an expression given whole as `text`, for a fault on
// its line `line`.
ErrorSource wholeSource(std::string_view text, std::uint64_t line);

// A fault found in an expression that was read, as a value's (values.h):
// the message at `at`, with the line and a caret under it, and no notes.
Diagnosis diagnoseAt(Place at,
                     std::string message,
                     const ErrorSource& source,
                     std::size_t width,
                     Charset charset = Charset::kAscii);

// Says what is wrong with an expression read in the notation `from` and
// the given operators (readers.h), in lines of at most `width` columns
// where it shows the input, in the character set `charset`. Each note is
// about a mistake that the known bytes show. In the program's operators:
// an operand that is an operator in other notations (-, /, ^, %), Windows
// line endings, a tab, a run of digits, the bytes of one UTF-8 character.
// In the textbook's: what reading each word as one operand found (words()
// of the error), a number or ')' straight before '(' (2(3+4)), "**" for a
// power, square or curly brackets, a '-' in
// postfix or prefix that lacks its second operand (the unary minus is ~).
// In both, an expression that reads in another notation, with what it is
// in this one. Every byte of the input is shown as quoting.h shows it.
Diagnosis diagnose(const ExpressionError& e,
                   const ErrorSource& source,
                   Notation from,
                   std::size_t width,
                   Charset charset = Charset::kAscii,
                   Operators operators = Operators::kProgram);

// A warning about an expression that was read, but not as its writer may
// have meant: the place of its first operand that is an operator in other
// notations, and what to say of it. Empty where there is none.
struct Warning {
  std::uint64_t line;
  std::uint64_t column;
  std::string message;
};
std::vector<Warning> warningsAbout(std::string_view head);

// What to say where the textbook's reading took a typeset minus, times or
// division sign (U+2212, U+2013, U+00D7, U+00B7, U+2217, U+00F7), as text
// copied from a PDF has them, for the operator it stands for: the place
// of the first in `text`, once a file. None where `text` has none.
std::optional<Warning> typesetNoteAbout(std::string_view text);

// The note's text alone, as a grader says it of an answer.
std::string typesetNote();

// What to say where postfix or prefix in the textbook's operators, its
// tokens separated by blanks, was read a byte an operand (readers.h), so
// that a word of several bytes was taken apart: the place of the first
// such word in `text`, and "'12' is read as 2 operands, '1' and '2': as
// one, the expression has no single tree". None where `tree` has a token
// of several bytes (the words were read), where no blank separates two
// tokens (ab+c*, whose bytes are its operands), or where `text` has no
// such word.
std::optional<Warning> splitWordNote(std::string_view text, const node* tree, Notation from);

// What to say of a tree that is one operand, a name of several letters, as
// `ab` is with the textbook's operators, where tree-traversal would read
// two operands and no operator: "'ab' is one operand, the name ab". Empty
// for every other tree.
std::string oneNameNote(const node* t);

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_DIAGNOSIS_H
