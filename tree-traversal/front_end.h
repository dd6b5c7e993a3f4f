#ifndef TREE_TRAVERSAL_FRONT_END_H
#define TREE_TRAVERSAL_FRONT_END_H

// What a front end says, once for every front end: the names by which it
// offers the notations, the traces and the views that can be graded, the
// form of its messages about each kind of input, and the words of the
// notes' hints. tree-walk and the page both speak through it, so that they
// never say a thing differently.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tree-traversal/kinds.h"
#include "tree-traversal/quoting.h"

struct node;  // tree.h

namespace tree_traversal {

struct Diagnosis;  // diagnosis.h
class ValueError;  // values.h

// Who speaks: the command line names options, the page its controls, the
// Python module its functions' arguments.
enum class FrontEnd { kCommandLine, kPage, kPython };

// The notations by name: "postfix", "infix", "prefix". An unknown name is
// none, which every front end reports as an error.
std::optional<Notation> notationNamed(std::string_view name);
const char* nameOf(Notation n);
// "postfix, infix or prefix"
std::string notationNames();
// What is wrong with a notation's name that names none, naming the option
// or the control that gave it.
std::string unknownNotation(std::string_view name, FrontEnd front);

// The note on a name without a value, as each front end gives one.
std::string letHint(std::string_view name, FrontEnd front);

// The operators by name: "+*" for the program's, "all" for the
// textbook's (kinds.h).
std::optional<Operators> operatorsNamed(std::string_view name);
std::string unknownOperators(std::string_view name, FrontEnd front);

// A trace by name: "build" for the reading, "convert" for the reading of
// infix as the table of its conversion to postfix (trace.h), "value" for
// the evaluation (values.h), or a walk's, "post", "pre", "in", "level",
// and the postorder walk done otherwise (kinds.h), "post:two-stacks" and
// "post:last-visited".
struct TraceName {
  bool build;  // the reading, as its trace or (convert) its table
  Walk walk;   // where it is neither the reading's nor the value's
  bool value = false;
  PostorderBy by = PostorderBy::kMarker;  // where the walk is postorder
  bool convert = false;

  bool operator==(const TraceName& o) const {
    return build == o.build && walk == o.walk && value == o.value && by == o.by &&
           convert == o.convert;
  }
};
std::optional<TraceName> traceNamed(std::string_view name);
const char* nameOf(Walk w);
// "build, convert, value, post, post:two-stacks, post:last-visited, pre,
// in and level"
std::string traceNames();
// What is wrong with a trace's name that names none.
std::string unknownTrace(std::string_view name);
// A trace's title, where several are shown: "the reading", "the
// evaluation", "the preorder walk", "the in-order walk".
std::string traceTitle(const TraceName& trace);

// The views that an answer may be graded against, by their names: "post",
// "pre", "in", "level", "infix", "postfix".
std::optional<Answering> gradedViewNamed(std::string_view name);
const char* nameOf(Answering view);
// "--pre, --in, --post, --level, --infix or --postfix", as options
std::string gradedViewOptions();
// The same and the value and a figure, as --check takes them: "--pre,
// ..., --prefix, --value or --figure=NAME"
std::string checkedViewOptions();

// The kinds of message.
enum class Severity { kError, kWarning, kNote };

// What a message is about: a file, whose messages begin with their place
// as compilers write them, so that editors jump to it; or an input that no
// editor can open (standard input, an -e expression, the command line),
// whose messages begin with the program's name.
struct Source {
  std::string name;  // as messages show it: quoted, or "standard input", "-e"
  bool file = false;
};

// One line of a message, with its newline:
//   FILE:LINE:COLUMN: error: TEXT            a place in a file
//   PROGRAM: NAME:LINE:COLUMN: TEXT          a place in another input
//   PROGRAM: NAME:LINE:COLUMN: warning: TEXT
//   PROGRAM: note: TEXT                      a note with no place
//   PROGRAM: NAME: TEXT                      about an input, with no place
//   PROGRAM: TEXT                            about the run
// A file's notes stand at its error's place: FILE:LINE:COLUMN: note: TEXT.
struct MessagePlace {
  std::uint64_t line = 0;  // 0: no place
  std::uint64_t column = 0;
};
std::string messageLine(std::string_view program,
                        const Source* source,
                        MessagePlace at,
                        Severity severity,
                        std::string_view text);

// A diagnosis as the front end writes it: its message at the error's
// place, the excerpt, and each note, with its hint in the front end's
// words.
std::string writtenAs(const Diagnosis& d,
                      std::string_view program,
                      const Source& source,
                      FrontEnd front);

// Why an expression that was read has no value (values.h), as the front
// end writes it: at its token where the expression's text is known (`text`,
// the expression as it was read, from `from` in `operators`; its first line
// `linesBefore` into its source), with the line and a caret, and for a name
// without a value the note on how it gets one.
std::string valueErrorWritten(const ValueError& e,
                              const node* root,
                              std::optional<std::string_view> text,
                              Notation from,
                              Operators operators,
                              std::uint64_t linesBefore,
                              std::size_t width,
                              Charset charset,
                              std::string_view program,
                              const Source& source,
                              FrontEnd front);

// The warnings about an expression that was read, as the front end writes
// them, each at its place; `linesBefore` as in ErrorSource.
std::string warningsWritten(std::string_view head,
                            std::string_view program,
                            const Source& source,
                            std::uint64_t linesBefore);

// The notes on an expression read in the textbook's operators, as the
// front end writes them: that a tree of one name is one operand
// (oneNameNote), that a word was taken apart (splitWordNote), and, where
// `typeset` asks for it, that typeset operators were read as theirs
// (typesetNoteAbout), each at its place in `head`, the expression's first
// bytes; `linesBefore` as in ErrorSource. `typesetSaid` tells whether that
// last note was written, for a front end that says it once an input.
struct TextbookNotes {
  std::string lines;
  bool typesetSaid = false;
};
TextbookNotes textbookNotesWritten(std::string_view head,
                                   const node* tree,
                                   Notation from,
                                   std::string_view program,
                                   const Source& source,
                                   std::uint64_t linesBefore,
                                   bool typeset);

// The views that may be too big to look at, which are declined with their
// size.
enum class LargeView { kPicture, kOutline };

// What is said in place of such a view of `bytes` bytes: with what shows
// the tree instead, in the front end's words.
std::string tooBigToShow(LargeView view, std::uint64_t bytes, FrontEnd front);

// The note for a file name that does not exist but reads as an expression:
// to give it with -e, quoted so that a shell takes it back.
std::string expressionFileNote(std::string_view name, Charset charset);

// The character set that messages may show UTF-8 text in, from the locale
// that the environment names (LC_ALL, else LC_CTYPE, else LANG, each where
// set and not empty): UTF-8 where its name says so. It is read from the
// names alone, without loading the locale, which costs a small stack more
// than the programs have to spare.
Charset charsetNamed(const char* lcAll, const char* lcCtype, const char* lang);

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_FRONT_END_H
