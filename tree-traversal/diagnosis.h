#ifndef TREE_TRAVERSAL_DIAGNOSIS_H
#define TREE_TRAVERSAL_DIAGNOSIS_H

// What a person is told of an expression that cannot be read: where and
// what is wrong, the line with a caret under the fault, and a note on each
// usual mistake behind it. tree-walk writes these, and so may any other
// caller, from the error that a reader throws and the bytes that it kept.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tree-traversal/errors.h"
#include "tree-traversal/readers.h"

namespace tree_traversal {

// What the caller knows of the input that an error is about.
struct ErrorSource {
  // As messages name the input: a file's name, "standard input", "-e".
  std::string name;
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

struct Diagnosis {
  // "NAME:LINE:COLUMN: message", or "NAME: message" where no place helps.
  std::string message;
  // The faulty line and a caret under the fault, each ended by a newline,
  // cut to a window around the fault with "..." where it is wider than the
  // width; empty where the line is not known.
  std::string excerpt;
  // A line of text each, without a newline.
  std::vector<std::string> notes;
};

// What is known of an expression given whole as `text`, which the source
// points into: all of it, and the faulty line to its end.
ErrorSource wholeSource(const std::string& name, std::string_view text, const ExpressionError& e);

// Says what is wrong with an expression read in the notation `from`, in
// lines of at most `width` columns where it shows the input. Each note is
// about a mistake that the known bytes show: an operand that is an operator
// in other notations (-, /, ^, %), Windows line endings, a tab, a run of
// digits, the bytes of one UTF-8 character, or an expression that reads in
// another notation, with what it is in this one. Bytes that a terminal
// would act on are shown as '?'.
Diagnosis diagnose(const ExpressionError& e,
                   const ErrorSource& source,
                   Notation from,
                   std::size_t width);

// The diagnosis as the program `program` writes it on standard error:
//   PROGRAM: MESSAGE
//   the excerpt
//   PROGRAM: note: NOTE
std::string writtenAs(const Diagnosis& d, const std::string& program);

// A warning about an expression that was read, but not as its writer may
// have meant: the place of its first operand that is an operator in other
// notations, and what to say of it. Empty where there is none.
struct Warning {
  std::uint64_t line;
  std::uint64_t column;
  std::string message;
};
std::vector<Warning> warningsAbout(std::string_view head);

// A byte string as messages show it: every byte that a terminal would act
// on, or that is not ASCII, as '?'.
std::string shownInMessages(std::string_view bytes);

// A file's name as messages name it, as GNU tools quote it: as it is where
// a shell would take it so, in single quotes where it holds a blank or a
// byte that a shell gives a meaning, and with each byte that a terminal
// would act on written as $'\n' or $'\033' between quoted pieces, so that
// no name drives the terminal: 'a b', 'a'$'\n''b'. `always` quotes a
// plain name too, as messages quote a word of the command line.
std::string quotedName(std::string_view name, bool always = false);

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_DIAGNOSIS_H
