// What a front end says: the names it offers, the form of its messages and
// the words of its hints.
#include "tree-traversal/front_end.h"

#include "tree-traversal/diagnosis.h"
#include "tree-traversal/tokens.h"
#include "tree-traversal/values.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace tree_traversal {

namespace {

// The table behind notationNamed, nameOf and notationNames, so that reading, naming and listing a
// notation can't disagree. Its order is the order that messages show: "postfix, infix or prefix".
struct NotationEntry {
  const char* name;
  Notation notation;
};
constexpr NotationEntry kNotations[] = {
    {"postfix", Notation::kPostfix},
    {"infix", Notation::kInfix},
    {"prefix", Notation::kPrefix},
};

// Each walk once, for lookups both by name and by value. The names are also those of traces,
// beside the ones that traceNamed compares directly.
struct WalkEntry {
  const char* name;
  Walk walk;
};
// The postorder walk must stay first: traceNames cuts the first name off this list, having already
// written it from kPostorders.
constexpr WalkEntry kWalks[] = {
    {"post", Walk::kPostorder},
    {"pre", Walk::kPreorder},
    {"in", Walk::kInorder},
    {"level", Walk::kLevelorder},
};

// The postorder walk's ways, each a trace of its own.
struct PostorderEntry {
  const char* name;
  PostorderBy by;
  const char* title;
};
// "post" stands here and in kWalks. traceNamed searches this table first, so this entry decides
// which way a plain "post" takes.
constexpr PostorderEntry kPostorders[] = {
    {"post", PostorderBy::kMarker, "the postorder walk"},
    {"post:two-stacks", PostorderBy::kTwoStacks, "the postorder walk on two stacks"},
    {"post:last-visited",
     PostorderBy::kLastVisited,
     "the postorder walk with the node last visited"},
};

// The names are kept without dashes: gradedViewNamed matches them bare, and the option lists put
// "--" before each.
struct GradedEntry {
  const char* name;
  Answering answering;
};
// In the order in which messages list them.
constexpr GradedEntry kGraded[] = {
    {"pre", Answering::kPreorder},
    {"in", Answering::kInorder},
    {"post", Answering::kPostorder},
    {"level", Answering::kLevelorder},
    {"infix", Answering::kInfix},
    {"postfix", Answering::kPostfix},
    {"prefix", Answering::kPrefix},
};

// "a, b or c", each name as `shown` gives it.
template <class Entries, class Shown>
std::string listed(const Entries& entries, const char* last, Shown shown) {
  // `last` joins only the final two names and ", " the others, so three names with " or " give
  // "postfix, infix or prefix". The first name is tested before the last, so a list of one gets no
  // joiner.
  std::string words;
  const std::size_t n = std::size(entries);
  for (std::size_t i = 0; i < n; ++i) {
    words += i == 0 ? "" : i + 1 == n ? last : ", ";
    words += shown(entries[i].name);
  }
  return words;
}

// The word comes with its colon and blank, ready to stand before the message. Errors leave the
// switch for the final return, which also covers a value outside the cases.
const char* severityWord(Severity severity) {
  switch (severity) {
    case Severity::kWarning:
      return "warning: ";
    case Severity::kNote:
      return "note: ";
    case Severity::kError:
      break;
  }
  return "error: ";
}

// The hint of a note that another notation reads the expression, in the
// front end's words.
std::string hintOf(Notation n, FrontEnd front) {
  // The page is told which choice to make, Python which argument to pass, and the command line
  // which option, such as "--from=infix reads it so". writtenAs puts the note's own text and ": "
  // before it.
  if (front == FrontEnd::kPage) {
    return std::string("choose Read as: ") + nameOf(n);
  }
  if (front == FrontEnd::kPython) {
    return std::string("notation=\"") + nameOf(n) + "\" reads it so";
  }
  return std::string("--from=") + nameOf(n) + " reads it so";
}

}  // namespace

// The match is exact, letter case included. An unknown name gives no value rather than a default,
// and unknownNotation has the words for it.
std::optional<Notation> notationNamed(std::string_view name) {
  for (const NotationEntry& e : kNotations) {
    if (name == e.name) {
      return e.notation;
    }
  }
  return std::nullopt;
}

const char* nameOf(Notation n) {
  for (const NotationEntry& e : kNotations) {
    if (e.notation == n) {
      return e.name;
    }
  }
  // Reached only for a value that the table lacks, so a notation added to the enum needs an entry
  // above, or it is called postfix.
  return "postfix";
}

std::string notationNames() {
  return listed(kNotations, " or ", [](const char* name) { return std::string(name); });
}

std::string unknownNotation(std::string_view name, FrontEnd front) {
  return "no notation " + quotedWord(name) + " for " +
         (front == FrontEnd::kPage ? "Read as" : "--from") + ": it is " + notationNames();
}

// For a name x the pair shown is "x=NUMBER", inside the words that suit the front end. The page
// has no way to set a value, so its hint points to the command-line program instead.
std::string letHint(std::string_view name, FrontEnd front) {
  // A name too long to write out is named by its place alone.
  const std::string let = (name.size() <= kMostQuoted ? std::string(name) : "NAME") + "=NUMBER";
  if (front == FrontEnd::kPage) {
    return "the page gives names no values: tree-walk " + quotedWord("--let " + let) +
           " gives it one";
  }
  if (front == FrontEnd::kPython) {
    return "give it a value with value(" + quotedWord(let) + ")";
  }
  return "give it a value with " + quotedWord("--let " + let);
}

// The two operators of the program's set are taken in either order; "all" must be written as it
// is. Other subsets, such as "+-", give no value.
std::optional<Operators> operatorsNamed(std::string_view name) {
  if (name == "+*" || name == "*+") {
    return Operators::kProgram;
  }
  if (name == "all") {
    return Operators::kTextbook;
  }
  return std::nullopt;
}

std::string unknownOperators(std::string_view name, FrontEnd front) {
  return "no operators " + quotedWord(name) + " for " +
         (front == FrontEnd::kPage ? "Operators" : "--operators") +
         ": they are all (+ - * / % ^) or +* (the program's)";
}

// The fields of TraceName are filled by position: build, walk, value, by, convert. A change of
// their order in the struct would need each of these returns changed too.
std::optional<TraceName> traceNamed(std::string_view name) {
  if (name == "build") {
    return TraceName{true, Walk::kPostorder};
  }
  if (name == "convert") {
    return TraceName{true, Walk::kPostorder, false, PostorderBy::kMarker, true};
  }
  if (name == "value") {
    return TraceName{false, Walk::kPostorder, true};
  }
  for (const PostorderEntry& e : kPostorders) {
    if (name == e.name) {
      return TraceName{false, Walk::kPostorder, false, e.by};
    }
  }
  for (const WalkEntry& e : kWalks) {
    if (name == e.name) {
      return TraceName{false, e.walk};
    }
  }
  return std::nullopt;
}

const char* nameOf(Walk w) {
  for (const WalkEntry& e : kWalks) {
    if (e.walk == w) {
      return e.name;
    }
  }
  return "post";
}

// The walks' list is "post, pre, in and level". Cutting it after its first ", " leaves "pre, in
// and level", so "post" is named once, with its other ways behind it. The cut relies on at least
// three walks, as with two the only joiner would be " and ".
std::string traceNames() {
  std::string names = "build, convert, value, ";
  for (const PostorderEntry& e : kPostorders) {
    names += std::string(e.name) + ", ";
  }
  // The walks' after the postorder walk's ways, which name it first.
  const std::string walks =
      listed(kWalks, " and ", [](const char* name) { return std::string(name); });
  return names + walks.substr(walks.find(", ") + 2);
}

std::string unknownTrace(std::string_view name) {
  return "no trace " + quotedWord(name) + ": they are " + traceNames();
}

std::string traceTitle(const TraceName& trace) {
  // The flags are tested before the walk, because traceNamed gives the reading, the conversion and
  // the evaluation the postorder walk as well. `convert` counts only together with `build`.
  if (trace.build) {
    return trace.convert ? "the conversion to postfix" : "the reading";
  }
  if (trace.value) {
    return "the evaluation";
  }
  switch (trace.walk) {
    case Walk::kPreorder:
      return "the preorder walk";
    case Walk::kInorder:
      return "the in-order walk";
    case Walk::kLevelorder:
      return "the level-order walk";
    case Walk::kPostorder:
      break;
  }
  // The postorder walk alone has several titles, so its case leaves the switch and `by` picks one
  // here.
  for (const PostorderEntry& e : kPostorders) {
    if (e.by == trace.by) {
      return e.title;
    }
  }
  return "the postorder walk";
}

std::optional<Answering> gradedViewNamed(std::string_view name) {
  for (const GradedEntry& e : kGraded) {
    if (name == e.name) {
      return e.answering;
    }
  }
  return std::nullopt;
}

const char* nameOf(Answering view) {
  for (const GradedEntry& e : kGraded) {
    if (view == e.answering) {
      return e.name;
    }
  }
  return "";
}

std::string gradedViewOptions() {
  return listed(kGraded, " or ", [](const char* name) { return std::string("--") + name; });
}

// The graded views are joined by ", " even before the last, since the list goes on: the one "or"
// comes before --figure=NAME.
std::string checkedViewOptions() {
  const std::string graded =
      listed(kGraded, ", ", [](const char* name) { return std::string("--") + name; });
  return graded + ", --value or --figure=NAME";
}

std::string messageLine(std::string_view program,
                        const Source* source,
                        MessagePlace at,
                        Severity severity,
                        std::string_view text) {
  std::string line;
  const bool placed = source != nullptr && at.line != 0;
  // A placed message about a file starts with the file, as in "sums.txt:3:7: error: ...". Any
  // other starts with the program, as in "tree-walk: input:3:7: ...", and so does one about a file
  // without a place.
  if (placed && source->file) {
    line = source->name + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
           severityWord(severity);
  } else {
    line = std::string(program) + ": ";
    // A note without a place leaves the source's name out; an error or a warning without one still
    // gives it.
    if (source != nullptr && (severity != Severity::kNote || placed)) {
      line += source->name;
      if (placed) {
        line += ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
      }
      line += ": ";
    }
    // In this form an error carries no word of its severity, while in the form for files it does.
    if (severity == Severity::kWarning || severity == Severity::kNote) {
      line += severityWord(severity);
    }
  }
  line.append(text);
  line += '\n';
  return line;
}

std::string writtenAs(const Diagnosis& d,
                      std::string_view program,
                      const Source& source,
                      FrontEnd front) {
  const MessagePlace at{d.line, d.column};
  // The order is the error's line, its excerpt, then the notes. messageLine ends its line itself,
  // so the excerpt starts on a new one.
  std::string text = messageLine(program, &source, at, Severity::kError, d.message) + d.excerpt;
  for (const Note& note : d.notes) {
    const std::string words =
        note.readsAs.has_value() ? note.text + ": " + hintOf(*note.readsAs, front) : note.text;
    // A file's notes stand at its error's place; another input's have none.
    text += messageLine(program, source.file ? &source : nullptr, at, Severity::kNote, words);
  }
  return text;
}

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
                              FrontEnd front) {
  // The message alone is filled in first. It stands when there is no text to search or when
  // placeOf finds no place in it.
  Diagnosis d;
  d.message = e.what();
  const std::optional<Place> at =
      text.has_value() ? placeOf(root, e.at(), *text, from, operators) : std::nullopt;
  if (at.has_value()) {
    ErrorSource known = wholeSource(*text, at->line);
    known.linesBefore = linesBefore;
    // This replaces the whole diagnosis, so the hint about --let has to be added after it, or it
    // would be lost.
    d = diagnoseAt(*at, e.what(), known, width, charset);
  }
  if (e.kind() == ValueError::Kind::kNoValue) {
    d.notes.push_back({letHint(tokenOf(e.at()), front), std::nullopt});
  }
  return writtenAs(d, program, source, front);
}

std::string warningsWritten(std::string_view head,
                            std::string_view program,
                            const Source& source,
                            std::uint64_t linesBefore) {
  std::string text;
  for (const Warning& w : warningsAbout(head)) {
    text += messageLine(
        program, &source, {w.line + linesBefore, w.column}, Severity::kWarning, w.message);
  }
  return text;
}

TextbookNotes textbookNotesWritten(std::string_view head,
                                   const node* tree,
                                   Notation from,
                                   std::string_view program,
                                   const Source& source,
                                   std::uint64_t linesBefore,
                                   bool typeset) {
  TextbookNotes notes;
  // This note concerns the tree as a whole, so it is given neither source nor place. The two below
  // go through `placed`, which adds the lines before `head`.
  if (const std::string note = oneNameNote(tree); !note.empty()) {
    notes.lines += messageLine(program, nullptr, {}, Severity::kNote, note);
  }
  const auto placed = [&](const Warning& w) {
    notes.lines +=
        messageLine(program, &source, {w.line + linesBefore, w.column}, Severity::kNote, w.message);
  };
  if (const std::optional<Warning> w = splitWordNote(head, tree, from)) {
    placed(*w);
  }
  if (typeset) {
    if (const std::optional<Warning> w = typesetNoteAbout(head)) {
      placed(*w);
      // Set only when the note was really written, not whenever `typeset` was asked for.
      notes.typesetSaid = true;
    }
  }
  return notes;
}

std::string tooBigToShow(LargeView view, std::uint64_t bytes, FrontEnd front) {
  const bool picture = view == LargeView::kPicture;
  const char* const noun = picture ? "picture" : "outline";
  char size[64];
  const bool page = front == FrontEnd::kPage;
  // The unit and the divisor both hang on `page` and must change together: 5242880 bytes are "5.0
  // MiB" on the page, 3221225472 bytes "3.0 GiB" elsewhere. Even the largest 64-bit count takes
  // about 20 characters, well within the buffer.
  std::snprintf(
      size,
      sizeof size,
      page ? "%.1f MiB" : "%.1f GiB",
      static_cast<double>(bytes) / static_cast<double>(std::uint64_t{1} << (page ? 20 : 30)));
  if (page) {
    return std::string("The ") + noun + " would be " + std::to_string(bytes) + " bytes (" + size +
           "), too big to show here: the listings, the graph and the figures show the whole tree.";
  }
  return std::string("the ") + noun + " would be " + std::to_string(bytes) + " bytes (" + size +
         "), too big to look at: --depth=N " + (picture ? "draws" : "outlines") +
         " its first N levels, --dot graphs the whole tree";
}

std::string expressionFileNote(std::string_view name, Charset charset) {
  return "to read " + quotedName(name, charset) +
         " itself as the expression, give it with -e: tree-walk -e " + quotedWord(name, charset);
}

Charset charsetNamed(const char* lcAll, const char* lcCtype, const char* lang) {
  const char* named = nullptr;
  // The first value that is set and not empty decides alone, even if it names no codeset: with
  // LC_ALL=C, a LANG of en_US.UTF-8 is not looked at, and the result is ASCII.
  for (const char* value : {lcAll, lcCtype, lang}) {
    if (value != nullptr && *value != '\0') {
      named = value;
      break;
    }
  }
  if (named == nullptr) {
    return Charset::kAscii;
  }
  // The codeset follows the first '.', up to a '@' modifier: UTF-8, utf8.
  std::string_view locale(named);
  const std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) {
    return Charset::kAscii;
  }
  std::string codeset;
  // In "de_DE.UTF-8@euro" the dot is at 5 and the '@' at 11, so 5 characters are taken: "UTF-8",
  // which becomes "utf8". Without an '@' the length comes out huge, and substr stops at the end of
  // the string.
  for (const char c : locale.substr(dot + 1, locale.find('@', dot) - dot - 1)) {
    if (c != '-' && c != '_') {
      codeset += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
  }
  // Any other codeset, such as ISO-8859-1, falls back to ASCII.
  return codeset == "utf8" ? Charset::kUtf8 : Charset::kAscii;
}

}  // namespace tree_traversal
