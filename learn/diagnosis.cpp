// What a person is told of an expression that cannot be read: the message,
// the excerpt with its caret, the notes, and the warnings about one that
// was read.
#include "tree-traversal/diagnosis.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/abridged.h"
#include "tree-traversal/readers.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/views.h"

namespace tree_traversal {

namespace {

using Kind = ExpressionError::Kind;

// How much of an expression a note quotes: its first and last bytes.
constexpr std::size_t kQuoted = 20;

bool shownAsItIs(char c) { return c >= 0x20 && c <= 0x7e; }

std::string quoted(char c) { return "'" + shownInMessages(std::string_view(&c, 1)) + "'"; }

std::string countOf(std::uint64_t n, const char* one, const char* many) {
  return n == 1 ? std::string("an ") + one : std::to_string(n) + " " + many;
}

std::string placeOf(const ExpressionError& e, const ErrorSource& source) {
  return source.name + ":" + std::to_string(e.line() + source.linesBefore) + ":" +
         std::to_string(e.column()) + ": ";
}

std::string messageOf(const ExpressionError& e, const ErrorSource& source) {
  const std::string at = placeOf(e, source);
  switch (e.kind()) {
    case Kind::kTooFewOperands:
      return at + quoted(e.byte()) + " needs two operands and has " +
             (e.count() == 0 ? "none" : "one");
    case Kind::kOperandsLeftOver: {
      std::string message = at + std::to_string(e.count()) + " trees remain, so " +
                            countOf(e.count() - 1, "operator is", "operators are") + " missing";
      const std::vector<std::string>& trees = e.remaining();
      for (std::size_t i = 0; i < trees.size(); ++i) {
        message += (i == 0 ? ": '" : ", '") + shownInMessages(trees[i]) + "'";
      }
      if (e.count() > trees.size() && !trees.empty()) {
        message += " and " + std::to_string(e.count() - trees.size()) + " more";
      }
      return message;
    }
    case Kind::kOperandMissing:
      return at + "an operand is missing " +
             (e.byte() == '\0' ? std::string("at the end") : "before " + quoted(e.byte()));
    case Kind::kOperatorMissing:
      return at + "an operator is missing before " + quoted(e.byte());
    case Kind::kUnclosedParenthesis:
      return at + "'(' is never closed";
    case Kind::kUnopenedParenthesis:
      return at + "')' closes no '('";
    case Kind::kTrailingInput:
      return at + quoted(e.byte()) + " comes after a complete expression";
    case Kind::kNothingToBuild:
      break;
  }
  return source.name + ": nothing to build: " +
         (e.offset() == 0 ? "it is empty" : "it holds only spaces and newlines");
}

// The faulty line, cut to fit, and a caret under the fault.
std::string excerptOf(const ExpressionError& e, const ErrorSource& source, std::size_t width) {
  const std::string_view line = source.line;
  if (line.empty() || e.kind() == Kind::kNothingToBuild || e.column() < source.lineFrom ||
      e.column() - source.lineFrom > line.size() || width < 2) {
    return "";
  }
  // Lines narrower than the terminal, so that none wraps.
  const std::size_t room = width - 1;
  const auto fault = static_cast<std::size_t>(e.column() - source.lineFrom);
  std::size_t from = 0;
  std::size_t to = line.size();
  bool cutBefore = source.lineFrom > 1;
  bool cutAfter = !source.lineToEnd;
  const auto shownWidth = [&] {
    return std::size_t{cutBefore ? 3U : 0U} + (to - from) + std::size_t{cutAfter ? 3U : 0U};
  };
  // The caret may stand just after the line.
  if (shownWidth() + (fault == line.size() && !cutAfter ? 1 : 0) > room) {
    // A window around the fault, with room for "..." on one side or both.
    bool placed = false;
    for (const std::size_t cuts : {std::size_t{3}, std::size_t{6}}) {
      if (placed || room < cuts + 2) {
        continue;
      }
      const std::size_t window = room - cuts;
      from = fault > window / 2 ? fault - window / 2 : 0;
      to = std::min(line.size(), from + window);
      if (to - from < window) {
        from = to > window ? to - window : 0;
      }
      const bool before = source.lineFrom > 1 || from > 0;
      const bool after = !source.lineToEnd || to < line.size();
      placed = std::size_t{before ? 3U : 0U} + std::size_t{after ? 3U : 0U} <= cuts;
      cutBefore = before;
      cutAfter = after;
    }
    if (!placed) {
      return "";
    }
  }
  std::string shown = cutBefore ? "..." : "";
  for (std::size_t i = from; i < to; ++i) {
    shown += shownAsItIs(line[i]) ? line[i] : '?';
  }
  if (cutAfter) {
    shown += "...";
  }
  const std::size_t caret = std::size_t{cutBefore ? 3U : 0U} + (fault - from);
  return shown + "\n" + std::string(caret, ' ') + "^\n";
}

// The first valid UTF-8 character of more than one byte that a terminal
// shows, as [begin, end); npos where there is none.
std::pair<std::size_t, std::size_t> firstWideCharacter(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = lead >= 0xf0 && lead <= 0xf4   ? 4
                               : lead >= 0xe0 && lead <= 0xef ? 3
                               : lead >= 0xc2 && lead <= 0xdf ? 2
                                                              : 0;
    if (length == 0 || i + length > bytes.size()) {
      continue;
    }
    std::uint32_t code = lead & (0x7fU >> length);
    bool valid = true;
    for (std::size_t k = 1; k < length && valid; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      valid = (next & 0xc0U) == 0x80U;
      code = code << 6 | (next & 0x3fU);
    }
    const std::uint32_t least = length == 2 ? 0xa0 : length == 3 ? 0x800 : 0x10000;
    if (valid && code >= least && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff)) {
      return {i, i + length};
    }
  }
  return {std::string_view::npos, std::string_view::npos};
}

const char* nameOf(Notation n) {
  switch (n) {
    case Notation::kInfix:
      return "infix";
    case Notation::kPrefix:
      return "prefix";
    case Notation::kPostfix:
      break;
  }
  return "postfix";
}

std::string trimmed(std::string_view bytes) {
  const std::size_t first = bytes.find_first_not_of(" \n");
  if (first == std::string_view::npos) {
    return "";
  }
  const std::size_t last = bytes.find_last_not_of(" \n");
  return std::string(bytes.substr(first, last - first + 1));
}

std::string abridged(std::string_view bytes) {
  tree_traversal::Abridged text(kQuoted, kQuoted);
  for (const char c : bytes) {
    text.put(c);
  }
  return shownInMessages(text.text());
}

// Where the whole expression reads in another notation: what it is, so
// read, in the notation asked for.
std::string otherReading(std::string_view whole, Notation from) {
  const std::string text(whole);
  for (const Notation other : {Notation::kPostfix, Notation::kInfix, Notation::kPrefix}) {
    if (other == from) {
      continue;
    }
    std::istringstream in(text);
    Tree tree;
    try {
      tree.reset(buildTree(in, other));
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
    return std::string("read as ") + nameOf(other) + ", " + abridged(trimmed(text)) + " is " +
           abridged(written) + " in " + nameOf(from) + ": --from=" + nameOf(other) + " reads it so";
  }
  return "";
}

std::vector<std::string> notesOn(const ErrorSource& source, Notation from) {
  // The bytes known: the expression's first ones, and those of the faulty
  // line where the first ones are not all of it.
  std::string known(source.head);
  if (!source.whole) {
    known.append(source.line);
  }
  std::vector<std::string> notes;
  const std::size_t other = known.find_first_of("-/^%");
  if (other != std::string::npos) {
    notes.push_back(quoted(known[other]) + " is an operand here: only + and * are operators");
  }
  if (known.find("\r\n") != std::string::npos ||
      (source.whole && !known.empty() && known.back() == '\r')) {
    notes.push_back(
        "the input has Windows line endings, a carriage return before each newline, and "
        "each carriage return is an operand: convert it with dos2unix, or tr -d '\\r'");
  }
  if (known.find('\t') != std::string::npos) {
    notes.push_back("a tab is an operand: only spaces and newlines are skipped");
  }
  for (std::size_t i = 0; i + 1 < known.size(); ++i) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (isDigit(known[i]) && isDigit(known[i + 1])) {
      std::size_t end = i;
      while (end < known.size() && isDigit(known[end])) {
        ++end;
      }
      notes.push_back("'" + abridged(known.substr(i, end - i)) + "' is " + std::to_string(end - i) +
                      " operands: every operand is one character");
      break;
    }
  }
  const auto wide = firstWideCharacter(known);
  if (wide.first != std::string_view::npos) {
    notes.push_back("'" + known.substr(wide.first, wide.second - wide.first) + "' is " +
                    std::to_string(wide.second - wide.first) +
                    " bytes, each an operand of its own: only the ASCII + and * are operators");
  }
  if (source.whole) {
    std::string reading = otherReading(source.head, from);
    if (!reading.empty()) {
      notes.push_back(std::move(reading));
    }
  }
  return notes;
}

}  // namespace

ErrorSource wholeSource(const std::string& name, std::string_view text, const ExpressionError& e) {
  ErrorSource source;
  source.name = name;
  source.head = text;
  source.whole = true;
  std::size_t start = 0;
  for (std::uint64_t line = 1; line < e.line(); ++line) {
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

std::string shownInMessages(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  for (const char c : bytes) {
    shown += shownAsItIs(c) ? c : '?';
  }
  return shown;
}

std::string quotedName(std::string_view name, bool always) {
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("%+,-./:=@_^").find(c) != std::string_view::npos;
  };
  if (!name.empty() && std::all_of(name.begin(), name.end(), plain)) {
    return always ? "'" + std::string(name) + "'" : std::string(name);
  }
  // Printable bytes in single quotes, a quote as \', the rest as $'\ooo'.
  std::string quoted;
  bool open = false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\'') {
      quoted += open ? "'\\''" : "\\'";
      continue;
    }
    if (byte >= 0x20 && byte != 0x7f) {
      if (!open) {
        quoted += '\'';
        open = true;
      }
      quoted += c;
      continue;
    }
    if (open) {
      quoted += '\'';
      open = false;
    }
    static const char* const kNamed[] = {"\\a", "\\b", "\\t", "\\n", "\\v", "\\f", "\\r"};
    if (byte >= 7 && byte <= 13) {
      quoted += std::string("$'") + kNamed[byte - 7] + "'";
    } else {
      const char digits[] = {static_cast<char>('0' + (byte >> 6)),
                             static_cast<char>('0' + ((byte >> 3) & 7)),
                             static_cast<char>('0' + (byte & 7)),
                             '\0'};
      quoted += std::string("$'\\") + digits + "'";
    }
  }
  if (open) {
    quoted += '\'';
  }
  return quoted.empty() ? "''" : quoted;
}

Diagnosis diagnose(const ExpressionError& e,
                   const ErrorSource& source,
                   Notation from,
                   std::size_t width) {
  return {messageOf(e, source), excerptOf(e, source, width), notesOn(source, from)};
}

std::string writtenAs(const Diagnosis& d, const std::string& program) {
  std::string text = program + ": " + d.message + "\n" + d.excerpt;
  for (const std::string& note : d.notes) {
    text.append(program).append(": note: ").append(note).append("\n");
  }
  return text;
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

}  // namespace tree_traversal
