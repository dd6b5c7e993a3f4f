// What a person is told of an expression that cannot be read: the message,
// the excerpt with its caret, the notes, and the warnings about one that
// was read.
#include "tree-traversal/diagnosis.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/abridged.h"
#include "lib/operators.h"
#include "tree-traversal/front_end.h"
#include "tree-traversal/quoting.h"
#include "tree-traversal/readers.h"
#include "tree-traversal/tokens.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/views.h"

namespace tree_traversal {

namespace {

using Kind = ExpressionError::Kind;

// How much of an expression a note quotes: its first and last bytes.
constexpr std::size_t kQuoted = 20;

std::string quoted(char c) { return quotedByte(c); }

// The token at fault, quoted whole: the bytes of a character of several
// where the known line shows that the faulty byte begins one.
std::string quotedAt(const ExpressionError& e, const ErrorSource& source, Charset charset) {
  const std::string token = e.token();
  if (token.size() > 1) {
    return quotedTokenShort(token, charset);
  }
  if (static_cast<unsigned char>(e.byte()) >= 0x80 && e.column() >= source.lineFrom) {
    const auto at = static_cast<std::size_t>(e.column() - source.lineFrom);
    if (const std::size_t length = wideCharacterAt(source.line, at); length != 0) {
      return quotedToken(source.line.substr(at, length), charset);
    }
  }
  return quoted(e.byte());
}

std::string countOf(std::uint64_t n, const char* one, const char* many) {
  return n == 1 ? std::string("an ") + one : std::to_string(n) + " " + many;
}

std::string messageOf(const ExpressionError& e, const ErrorSource& source, Charset charset) {
  switch (e.kind()) {
    case Kind::kTooFewOperands:
      if (e.byte() == '~') {
        return "'~' needs an operand and has none";
      }
      return quoted(e.byte()) + " needs two operands and has " + (e.count() == 0 ? "none" : "one");
    case Kind::kOperandsLeftOver: {
      std::string message = std::to_string(e.count()) + " trees remain, so " +
                            countOf(e.count() - 1, "operator is", "operators are") + " missing";
      const std::vector<std::string>& trees = e.remaining();
      for (std::size_t i = 0; i < trees.size(); ++i) {
        message += (i == 0 ? ": " : ", ") + quotedToken(trees[i], charset);
      }
      if (e.count() > trees.size() && !trees.empty()) {
        message += " and " + std::to_string(e.count() - trees.size()) + " more";
      }
      return message;
    }
    case Kind::kOperandMissing:
      return std::string("an operand is missing ") +
             (e.byte() == '\0' ? std::string("at the end") : "before " + quoted(e.byte()));
    case Kind::kOperatorMissing:
      return "an operator is missing before " + quotedAt(e, source, charset);
    case Kind::kUnclosedParenthesis:
      return "'(' is never closed";
    case Kind::kUnopenedParenthesis:
      return "')' closes no '('";
    case Kind::kTrailingInput:
      return quotedAt(e, source, charset) + " comes after a complete expression";
    case Kind::kOperatorNotInSet: {
      const auto* const refused = dynamic_cast<const OperatorNotInSet*>(&e);
      std::string set;
      for (const char c : refused != nullptr ? refused->set() : std::string()) {
        set += set.empty() ? "" : " ";
        set += c;
      }
      return (e.byte() == '~' ? std::string("the unary minus '~'") : quoted(e.byte())) +
             " is not one of the operators read: " + set;
    }
    case Kind::kNothingToBuild:
      break;
  }
  return std::string("nothing to build: ") +
         (e.offset() == 0 ? "it is empty" : "it holds only spaces and newlines");
}

// The faulty line, cut to fit, and a caret under the fault. The line is
// shown as messages show bytes, so the window is cut in columns, between
// the shown pieces of its bytes.
std::string excerptAt(std::uint64_t column,
                      const ErrorSource& source,
                      std::size_t width,
                      Charset charset) {
  const std::string_view line = source.line;
  if (line.empty() || column < source.lineFrom || column - source.lineFrom > line.size() ||
      width < 2) {
    return "";
  }
  const ShownText shownLine = shownText(line, charset);
  const std::vector<ShownPiece>& pieces = shownLine.pieces;
  const std::size_t last = pieces.size() - 1;  // the end's piece
  // Lines narrower than the terminal, so that none wraps.
  const std::size_t room = width - 1;
  const auto faultByte = static_cast<std::size_t>(column - source.lineFrom);
  // The piece that shows the fault's byte, or the end's.
  std::size_t fault = 0;
  while (fault < last && pieces[fault + 1].byte <= faultByte) {
    ++fault;
  }
  // The pieces [from, to) are shown.
  std::size_t from = 0;
  std::size_t to = last;
  bool cutBefore = source.lineFrom > 1;
  bool cutAfter = !source.lineToEnd;
  const auto columns = [&pieces](std::size_t a, std::size_t b) {
    return pieces[b].column - pieces[a].column;
  };
  const auto shownWidth = [&] {
    return std::size_t{cutBefore ? 3U : 0U} + columns(from, to) + std::size_t{cutAfter ? 3U : 0U};
  };
  // The caret may stand just after the line.
  if (shownWidth() + (fault == last && !cutAfter ? 1 : 0) > room) {
    // A window around the fault, with room for "..." on one side or both:
    // as many pieces before the fault as fit in half of it, then as many
    // after as fit in the rest, then more before where the line ends.
    bool placed = false;
    for (const std::size_t cuts : {std::size_t{3}, std::size_t{6}}) {
      if (placed || room < cuts + 2) {
        continue;
      }
      // A caret just after the line takes a column of its own.
      const std::size_t window = room - cuts - (fault == last ? 1 : 0);
      from = fault;
      while (from > 0 && columns(from - 1, fault) <= window / 2) {
        --from;
      }
      to = fault;
      while (to < last && columns(from, to + 1) <= window) {
        ++to;
      }
      while (from > 0 && columns(from - 1, to) <= window) {
        --from;
      }
      const bool before = source.lineFrom > 1 || from > 0;
      const bool after = !source.lineToEnd || to < last;
      // The caret stands under the fault's piece, or just after the line.
      const bool caretShown = fault < to || fault == last;
      placed = caretShown && std::size_t{before ? 3U : 0U} + std::size_t{after ? 3U : 0U} <= cuts;
      cutBefore = before;
      cutAfter = after;
    }
    if (!placed) {
      return "";
    }
  }
  std::string excerpt = cutBefore ? "..." : "";
  excerpt.append(shownLine.text, pieces[from].offset, pieces[to].offset - pieces[from].offset);
  if (cutAfter) {
    excerpt += "...";
  }
  const std::size_t caret = std::size_t{cutBefore ? 3U : 0U} + columns(from, fault);
  return excerpt + "\n" + std::string(caret, ' ') + "^\n";
}

std::string excerptOf(const ExpressionError& e,
                      const ErrorSource& source,
                      std::size_t width,
                      Charset charset) {
  return e.kind() == Kind::kNothingToBuild ? "" : excerptAt(e.column(), source, width, charset);
}

// The first character of more than one byte that a terminal shows, as
// [begin, end); npos where there is none.
std::pair<std::size_t, std::size_t> firstWideCharacter(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (const std::size_t length = wideCharacterAt(bytes, i); length != 0) {
      return {i, i + length};
    }
  }
  return {std::string_view::npos, std::string_view::npos};
}

std::string trimmed(std::string_view bytes) {
  const std::size_t first = bytes.find_first_not_of(" \n");
  if (first == std::string_view::npos) {
    return "";
  }
  const std::size_t last = bytes.find_last_not_of(" \n");
  return std::string(bytes.substr(first, last - first + 1));
}

std::string abridged(std::string_view bytes, Charset charset) {
  tree_traversal::Abridged text(kQuoted, kQuoted);
  for (const char c : bytes) {
    text.put(c);
  }
  return shown(text.text(), charset);
}

// Where the whole expression reads in another notation: what it is, so
// read, in the notation asked for.
std::optional<Note> otherReading(std::string_view whole,
                                 Notation from,
                                 Charset charset,
                                 Operators operators) {
  const std::string text(whole);
  for (const Notation other : {Notation::kPostfix, Notation::kInfix, Notation::kPrefix}) {
    if (other == from) {
      continue;
    }
    std::istringstream in(text);
    Tree tree;
    try {
      tree.reset(readExpression(in, other, operators));
    } catch (const ExpressionError&) {
      continue;
    }
    std::ostringstream out;
    const View write = from == Notation::kInfix    ? writeInfix
                       : from == Notation::kPrefix ? writePrefix
                                                   : writePostfix;
    write(tree.get(), out);
    std::string written = out.str();
    written.pop_back();  // its newline
    return Note{std::string("read as ") + nameOf(other) + ", " + abridged(trimmed(text), charset) +
                    " is " + abridged(written, charset) + " in " + nameOf(from),
                other};
  }
  return std::nullopt;
}

// What reading each word as one operand found, in words of its own.
std::string wordsFound(const ExpressionError::Words& w, Charset charset) {
  const std::string at =
      " (" + std::to_string(w.place.line) + ":" + std::to_string(w.place.column) + ")";
  const std::string token = w.token.size() > 1 ? quotedTokenShort(w.token, charset)
                                               : quotedByte(w.token.empty() ? '\0' : w.token[0]);
  std::string found;
  switch (w.kind) {
    case Kind::kTooFewOperands:
      found = w.token.empty()
                  ? countOf(w.count, "operand is", "operands are") + " missing at the end"
                  : token + at + (w.token == "~" ? " lacks its operand" : " lacks an operand");
      break;
    case Kind::kOperandsLeftOver:
      found = std::to_string(w.count) + " trees remain";
      break;
    case Kind::kTrailingInput:
      found = token + at + " comes after a complete expression";
      break;
    default:
      found = "no tree either";
      break;
  }
  return "read with each word as one operand, " + found;
}

// The textbook's usual mistakes that the known bytes show.
void textbookNotes(const ExpressionError& e,
                   std::string_view known,
                   Notation from,
                   Charset charset,
                   std::vector<Note>& notes) {
  const auto note = [&notes](std::string text) {
    notes.push_back({std::move(text), std::nullopt});
  };
  // Where the tokens are run together, words were not meant: only where a
  // blank parts two of them does the other reading tell anything.
  const std::size_t blank = known.find_first_of(" \t");
  const bool spaced = blank != std::string_view::npos && blank > 0 &&
                      known.find_first_not_of(" \t\n\r", blank) != std::string_view::npos &&
                      known.find_first_not_of(" \t\n\r") < blank;
  if (const ExpressionError::Words* w = e.words(); w != nullptr && spaced) {
    note(wordsFound(*w, charset));
  }
  // The byte at fault and the one before it, in the known bytes, where
  // the fault is on the first line that they hold.
  const std::size_t at = e.line() == 1 && e.column() >= 1 && e.column() - 1 <= known.size()
                             ? static_cast<std::size_t>(e.column() - 1)
                             : std::string_view::npos;
  std::size_t before = std::string_view::npos;
  if (at != std::string_view::npos && at <= known.size()) {
    for (std::size_t i = at; i-- > 0;) {
      if (known[i] != ' ' && known[i] != '\t') {
        before = i;
        break;
      }
    }
  }
  const char faulty = at < known.size() ? known[at] : '\0';
  const char previous = before != std::string_view::npos ? known[before] : '\0';
  if (from == Notation::kInfix && e.kind() == Kind::kOperatorMissing && faulty == '(' &&
      ((previous >= '0' && previous <= '9') || previous == '.' || previous == ')')) {
    note("a product is written with its '*', as in 2*(3+4), not 2(3+4)");
  }
  if (from == Notation::kInfix && e.kind() == Kind::kOperandMissing && faulty == '*' &&
      previous == '*') {
    note("'**' is no operator here: a power is written with '^', as in 2^3");
  }
  if (known.find_first_of("[]{}") != std::string_view::npos) {
    note("only '(' and ')' group: square and curly brackets are operands here");
  }
  if (from != Notation::kInfix && e.kind() == Kind::kTooFewOperands && e.byte() == '-' &&
      e.count() == 1) {
    note(std::string("in ") + nameOf(from) +
         ", '-' takes two operands; the unary minus is '~', as in " +
         (from == Notation::kPostfix ? "a~" : "~a"));
  }
}

std::vector<Note> notesOn(const ExpressionError& e,
                          const ErrorSource& source,
                          Notation from,
                          Charset charset,
                          Operators operators) {
  // The bytes known: the expression's first ones, and those of the faulty
  // line where the first ones are not all of it.
  std::string known(source.head);
  if (!source.whole) {
    known.append(source.line);
  }
  std::vector<Note> notes;
  const auto note = [&notes](std::string text) {
    notes.push_back({std::move(text), std::nullopt});
  };
  if (operators == Operators::kTextbook) {
    textbookNotes(e, known, from, charset, notes);
    if (source.whole) {
      std::optional<Note> reading = otherReading(source.head, from, charset, operators);
      if (reading.has_value()) {
        notes.push_back(std::move(*reading));
      }
    }
    return notes;
  }
  const std::size_t other = known.find_first_of("-/^%");
  if (other != std::string::npos) {
    note(quoted(known[other]) + " is an operand here: only + and * are operators");
  }
  if (known.find("\r\n") != std::string::npos ||
      (source.whole && !known.empty() && known.back() == '\r')) {
    note(
        "the input has Windows line endings, a carriage return before each newline, and "
        "each carriage return is an operand: convert it with dos2unix, or tr -d '\\r'");
  }
  if (known.find('\t') != std::string::npos) {
    note("a tab is an operand: only spaces and newlines are skipped");
  }
  for (std::size_t i = 0; i + 1 < known.size(); ++i) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (isDigit(known[i]) && isDigit(known[i + 1])) {
      std::size_t end = i;
      while (end < known.size() && isDigit(known[end])) {
        ++end;
      }
      note(quotedToken(abridged(known.substr(i, end - i), charset), charset) + " is " +
           std::to_string(end - i) + " operands: every operand is one character");
      break;
    }
  }
  const auto wide = firstWideCharacter(known);
  if (wide.first != std::string_view::npos) {
    note(quotedToken(known.substr(wide.first, wide.second - wide.first), charset) + " is " +
         std::to_string(wide.second - wide.first) +
         " bytes, each an operand of its own: only the ASCII + and * are operators");
  }
  if (source.whole) {
    std::optional<Note> reading = otherReading(source.head, from, charset, operators);
    if (reading.has_value()) {
      notes.push_back(std::move(*reading));
    }
  }
  return notes;
}

}  // namespace

ErrorSource wholeSource(std::string_view text, const ExpressionError& e) {
  return wholeSource(text, e.line());
}

Diagnosis diagnoseAt(
    Place at, std::string message, const ErrorSource& source, std::size_t width, Charset charset) {
  Diagnosis d;
  d.line = at.line + source.linesBefore;
  d.column = at.column;
  d.message = std::move(message);
  d.excerpt = excerptAt(at.column, source, width, charset);
  return d;
}

ErrorSource wholeSource(std::string_view text, std::uint64_t faultLine) {
  ErrorSource source;
  source.head = text;
  source.whole = true;
  std::size_t start = 0;
  for (std::uint64_t line = 1; line < faultLine; ++line) {
    start = text.find('\n', start);
    if (start == std::string_view::npos) {
      return source;  // the line is not in the text: no excerpt
    }
    ++start;
  }
  const std::size_t end = text.find('\n', start);
  source.line =
      text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  source.lineToEnd = true;
  return source;
}

Diagnosis diagnose(const ExpressionError& e,
                   const ErrorSource& source,
                   Notation from,
                   std::size_t width,
                   Charset charset,
                   Operators operators) {
  Diagnosis d;
  if (e.kind() != Kind::kNothingToBuild) {
    d.line = e.line() + source.linesBefore;
    d.column = e.column();
  }
  d.message = messageOf(e, source, charset);
  d.excerpt = excerptOf(e, source, width, charset);
  d.notes = notesOn(e, source, from, charset, operators);
  return d;
}

std::string oneNameNote(const node* t) {
  if (t == nullptr || t == s_z || t->l != s_z || t->r != s_z) {
    return "";
  }
  const std::string_view token = tokenOf(t);
  if (token.size() < 2 || kindOf(token) != TokenKind::kName) {
    return "";
  }
  return quotedToken(token) + " is one operand, the name " + std::string(token) +
         ": as operands of a byte each, it lacks an operator";
}

std::vector<Warning> warningsAbout(std::string_view head) {
  std::uint64_t line = 1;
  std::uint64_t column = 0;
  for (const char c : head) {
    ++column;
    if (c == '\n') {
      ++line;
      column = 0;
    } else if (c == '-' || c == '/' || c == '^' || c == '%') {
      return {{line, column, quoted(c) + " is read as an operand: only + and * are operators"}};
    }
  }
  return {};
}

std::string typesetNote() {
  return "typeset minus, times and division signs (as text copied from a PDF has them) are read "
         "as -, * and /";
}

std::optional<Warning> typesetNoteAbout(std::string_view text) {
  // Sought a lead byte at a time with memchr: the text is a whole file's
  // first 64 KiB on every read, and most have none.
  std::size_t first = text.size();
  for (const Typeset& o : kTypeset) {
    const std::string_view bytes(o.bytes);
    for (std::size_t from = 0; from < first;) {
      const void* const hit = std::memchr(text.data() + from, bytes[0], first - from);
      if (hit == nullptr) {
        break;
      }
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
      if (text.compare(at, bytes.size(), bytes) == 0) {
        first = at;
        break;
      }
      from = at + 1;
    }
  }
  if (first == text.size()) {
    return std::nullopt;
  }
  const std::string_view before = text.substr(0, first);
  const std::size_t lineStart = before.rfind('\n') + 1;  // 0 on the first line
  return Warning{static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n')) + 1,
                 first - lineStart + 1,
                 typesetNote()};
}

std::optional<Warning> splitWordNote(std::string_view text, const node* tree, Notation from) {
  // The tree is walked last, where the text has a word, as most have not:
  // it is as long as the input.
  if (from == Notation::kInfix || tree == nullptr || tree == s_z) {
    return std::nullopt;
  }
  // Tokens separated by blanks: a blank with a token on each side. Sought
  // with memchr, as most inputs of one-byte tokens have no blank at all.
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) {
    return std::nullopt;
  }
  std::size_t blank = std::string_view::npos;
  for (const char b : {' ', '\t'}) {
    if (const void* const at = std::memchr(text.data() + first, b, text.size() - first)) {
      blank = std::min(blank, static_cast<std::size_t>(static_cast<const char*>(at) - text.data()));
    }
  }
  if (blank == std::string_view::npos ||
      text.find_first_not_of(" \t\r\n", blank) == std::string_view::npos) {
    return std::nullopt;
  }
  // The first two word bytes in a row: where the byte after one is none,
  // neither pair that holds that byte is, so the search skips two bytes,
  // and blank-separated operands of a byte cost one test each.
  std::size_t at = text.size();
  for (std::size_t i = first; i + 1 < text.size();) {
    if (!isWordByte(text[i + 1])) {
      i += 2;
    } else if (!isWordByte(text[i])) {
      i += 1;
    } else {
      at = i;
      break;
    }
  }
  if (at == text.size() || hasLongTokens(tree)) {
    return std::nullopt;  // no such word, or the words were read
  }
  std::size_t end = at;
  while (end < text.size() && isWordByte(text[end])) {
    ++end;
  }
  const std::string_view word = text.substr(at, end - at);
  std::string parts;  // 'a' and 'b', 'a', 'b' and 'c', or 'a', 'b', 'c', ...
  for (std::size_t k = 0; k < word.size() && k < 3; ++k) {
    parts += (k == 0 ? "" : k + 1 == word.size() ? " and " : ", ") + quoted(word[k]);
  }
  parts += word.size() > 3 ? ", ..." : "";
  const std::string_view before = text.substr(0, at);
  return Warning{static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n')) + 1,
                 at - (before.rfind('\n') + 1) + 1,
                 quotedTokenShort(word) + " is read as " + std::to_string(word.size()) +
                     " operands, " + parts + ": as one, the expression has no single tree"};
}

}  // namespace tree_traversal
