// The grader: an answer held against a view of the expression.
#include "tree-traversal/grader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "lib/infix_form.h"
#include "lib/operators.h"
#include "lib/tokens.h"
#include "lib/walks.h"
#include "tree-traversal/lines.h"
#include "tree-traversal/quoting.h"
#include "tree-traversal/readers.h"
#include "tree-traversal/tokens.h"
#include "tree-traversal/views.h"

namespace tree_traversal {

namespace {

using Tokens = std::vector<std::string_view>;

// The unary minus where the arity is asked for: no token holds a NUL
// beside other bytes, so it is told from every operand.
constexpr std::string_view kUnaryMinus("-\0unary", 7);

// The most pairs of tokens that are aligned; beyond, they are compared
// position by position.
constexpr std::uint64_t kMostPairs = std::uint64_t{1} << 22;

Walk walkFor(Answering view) {
  // An infix answer is compared in preorder, a postfix one as the postorder
  // listing, a prefix one as the preorder listing.
  switch (view) {
    case Answering::kInorder:
      return Walk::kInorder;
    case Answering::kLevelorder:
      return Walk::kLevelorder;
    case Answering::kPostorder:
    case Answering::kPostfix:
      return Walk::kPostorder;
    case Answering::kPreorder:
    case Answering::kInfix:
    case Answering::kPrefix:
      break;
  }
  return Walk::kPreorder;
}

// The tokens of a walk, each node's, the unary minus as kUnaryMinus, so
// that it is told from the binary one.
Tokens tokensOf(const node* t, Answering view) {
  Tokens tokens;
  const auto visit = [&tokens](const node* x) {
    tokens.push_back(isNegation(x) ? kUnaryMinus : tokenAt(x));
  };
  walkOf(walkFor(view), t, visit, Unwatched{});
  return tokens;
}

std::string quotedOf(std::string_view token) {
  if (token == kUnaryMinus) {
    return "the unary minus";
  }
  return quotedToken(token);
}

// As the listings write it: the unary minus as '~'.
std::string shownToken(std::string_view token) {
  return token == kUnaryMinus ? std::string(1, kNegationToken) : std::string(token);
}

// Whether the answer's token is the key's. In an answer's tokens as
// written, the unary minus may be '~', as the listings, postfix and prefix
// write it, or '-', as infix and the drawings do; in tokens of a tree read
// from the answer, it is told apart already.
struct Same {
  bool written;
  bool operator()(std::string_view due, std::string_view given) const {
    return due == given || (written && due == kUnaryMinus && given.size() == 1 &&
                            (given[0] == kNegationToken || given[0] == kNegation.token));
  }
};

// The answer's '~' as the unary minus, where no operand of the key is a
// '~' (as one of the program's reading may be).
void unaryMinusOf(const Tokens& due, Tokens& given) {
  const std::string_view tilde(&kNegationToken, 1);
  if (std::find(due.begin(), due.end(), tilde) != due.end()) {
    return;
  }
  for (std::string_view& token : given) {
    token = token == tilde ? kUnaryMinus : token;
  }
}

// Builds the mistakes of two sequences of tokens; `order` follows each
// node's number (" in preorder").
class Mistakes {
 public:
  Mistakes(const Tokens& due, const Tokens& given, const char* order, Grade& g)
      : due_(due), given_(given), order_(order), g_(g) {}

  // A node of the key, due where the answer has `found` or nothing.
  void wrong(std::size_t i, std::size_t j) {
    Mistake m{Mistake::Kind::kWrong,
              i + 1,
              shownToken(due_[i]),
              shownToken(given_[j]),
              false,
              nodeName(i + 1),
              ""};
    m.says =
        m.place + ": expected " + quotedOf(due_[i]) + ", the answer has " + quotedOf(given_[j]);
    g_.mistakes.push_back(std::move(m));
  }

  void missing(std::size_t i, bool answerEnded) {
    Mistake m{
        Mistake::Kind::kMissing, i + 1, shownToken(due_[i]), "", answerEnded, nodeName(i + 1), ""};
    m.says = m.place + ": expected " + quotedOf(due_[i]) +
             (answerEnded ? ", the answer ends" : ", the answer skips it");
    g_.mistakes.push_back(std::move(m));
  }

  // The answer's token j, after the key's first `after` nodes.
  void extra(std::size_t after, std::size_t j) {
    const bool keyEnded = after == due_.size();
    Mistake m{Mistake::Kind::kExtra, after, "", shownToken(given_[j]), keyEnded, "", ""};
    if (keyEnded) {
      // Numbered on past the key's last node, each as its own.
      m.place = nodeName(due_.size() + 1 + extrasAtEnd_++);
      m.says = m.place + ": expected the end, the answer has " + quotedOf(given_[j]);
    } else {
      m.place = after == 0 ? "before " + nodeName(1) : "after " + nodeName(after);
      m.says = m.place + ": expected nothing, the answer has " + quotedOf(given_[j]);
    }
    g_.mistakes.push_back(std::move(m));
  }

  // The key's nodes [i, iEnd) and the answer's [j, jEnd) between two nodes
  // in place, or after the last.
  void gap(std::size_t i, std::size_t iEnd, std::size_t j, std::size_t jEnd) {
    while (i < iEnd && j < jEnd) {
      wrong(i++, j++);
    }
    while (i < iEnd) {
      missing(i++, jEnd == given_.size());
    }
    while (j < jEnd) {
      extra(i, j++);
    }
  }

 private:
  std::string nodeName(std::size_t n) const { return "node " + std::to_string(n) + order_; }

  const Tokens& due_;
  const Tokens& given_;
  const char* order_;
  Grade& g_;
  std::size_t extrasAtEnd_ = 0;
};

// The pairs (i, j) that an alignment of the fewest edits (a token
// changed, left out or put in) keeps together, in order: equal tokens in
// place, and changed ones. Of two alignments as good, the one that changes
// a token rather than leaving one out and putting another in, and that
// does so sooner, as a reader goes.
std::vector<std::pair<std::size_t, std::size_t>> aligned(const Tokens& a,
                                                         const Tokens& b,
                                                         Same same) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  const std::size_t width = m + 1;
  // The edits that make a's tokens from i on b's from j on, at i * width +
  // j, found from the ends back, so that the alignment is read forward.
  std::vector<std::uint32_t> edits((n + 1) * width);
  const auto at = [width](std::size_t i, std::size_t j) { return i * width + j; };
  for (std::size_t j = 0; j <= m; ++j) {
    edits[at(n, j)] = static_cast<std::uint32_t>(m - j);
  }
  for (std::size_t i = n; i-- > 0;) {
    edits[at(i, m)] = static_cast<std::uint32_t>(n - i);
    for (std::size_t j = m; j-- > 0;) {
      const std::uint32_t changed = edits[at(i + 1, j + 1)] + (same(a[i], b[j]) ? 0 : 1);
      const std::uint32_t gapped = std::min(edits[at(i + 1, j)], edits[at(i, j + 1)]) + 1;
      edits[at(i, j)] = std::min(changed, gapped);
    }
  }
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t i = 0, j = 0; i < n && j < m;) {
    const std::uint32_t here = edits[at(i, j)];
    if (here == edits[at(i + 1, j + 1)] + (same(a[i], b[j]) ? 0 : 1)) {
      pairs.emplace_back(i++, j++);
    } else if (here == edits[at(i + 1, j)] + 1) {
      ++i;  // the key's token is left out
    } else {
      ++j;  // the answer's is put in
    }
  }
  return pairs;
}

// The grade of two sequences of tokens.
Grade compared(const Tokens& due, const Tokens& given, const char* order, Same same) {
  Grade g{false, 0, std::max(due.size(), given.size()), {}, ""};
  Mistakes mistakes(due, given, order, g);
  const std::uint64_t pairs =
      static_cast<std::uint64_t>(due.size() + 1) * static_cast<std::uint64_t>(given.size() + 1);
  if (pairs > kMostPairs) {
    const std::size_t both = std::min(due.size(), given.size());
    for (std::size_t i = 0; i < both; ++i) {
      if (same(due[i], given[i])) {
        ++g.inPlace;
      } else {
        mistakes.wrong(i, i);
      }
    }
    mistakes.gap(both, due.size(), both, given.size());
  } else {
    std::size_t i = 0;
    std::size_t j = 0;
    for (const auto& [ki, aj] : aligned(due, given, same)) {
      mistakes.gap(i, ki, j, aj);
      if (same(due[ki], given[aj])) {
        ++g.inPlace;
      } else {
        mistakes.wrong(ki, aj);
      }
      i = ki + 1;
      j = aj + 1;
    }
    mistakes.gap(i, due.size(), j, given.size());
  }
  g.right = g.mistakes.empty();
  return g;
}

// A blank (lines.h), a newline, a comma or a semicolon of `answer` at
// `at`, and its length; 0 where none is there.
std::size_t separatorAt(std::string_view answer, std::size_t at) {
  const char c = answer[at];
  return c == '\n' || c == ',' || c == ';' ? 1 : blankAt(answer, at);
}

// The tokens of a listing answered: each run between separators, where the
// key has tokens of several bytes; else each character but a separator.
// A character of several bytes is one token, so that two different
// characters are never named alike.
Tokens answered(std::string_view answer, bool words) {
  Tokens tokens;
  for (std::size_t i = 0; i < answer.size();) {
    if (const std::size_t s = separatorAt(answer, i)) {
      i += s;
      continue;
    }
    std::size_t end = i + std::max<std::size_t>(1, wideCharacterAt(answer, i));
    if (words) {
      while (end < answer.size() && separatorAt(answer, end) == 0) {
        ++end;
      }
    }
    tokens.push_back(answer.substr(i, end - i));
    i = end;
  }
  return tokens;
}

std::string infixOf(const node* t) {
  std::ostringstream out;
  writeInfix(t, out);
  std::string text = out.str();
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  return text;
}

// Names each subtree of the trees given to it by its shape: two subtrees
// have one name where they are alike, in whichever tree.
class Shapes {
 public:
  // The names of t's operators' subtrees, in postorder, each beside its
  // subtree.
  std::vector<std::pair<std::uint32_t, const node*>> operatorsOf(const node* t) {
    std::vector<std::pair<std::uint32_t, const node*>> named;
    std::unordered_map<const node*, std::uint32_t> nameOf;
    nameOf[s_z] = 0;
    walkOf(
        Walk::kPostorder,
        t,
        [&](const node* x) {
          const std::string token = isNegation(x) ? "~" : std::string(tokenAt(x));
          const auto key = std::make_tuple(token, nameOf[x->l], nameOf[x->r]);
          const auto found = names_.emplace(key, static_cast<std::uint32_t>(names_.size() + 1));
          nameOf[x] = found.first->second;
          if (!isLeaf(x)) {
            named.emplace_back(found.first->second, x);
          }
        },
        Unwatched{});
    return named;
  }

 private:
  std::map<std::tuple<std::string, std::uint32_t, std::uint32_t>, std::uint32_t> names_;
};

// The first group, in postorder, of each tree that the other never has.
void groupingOf(const node* due, const node* given, Grade& g) {
  Shapes shapes;
  const auto dueGroups = shapes.operatorsOf(due);
  const auto givenGroups = shapes.operatorsOf(given);
  const auto firstApart = [](const auto& groups, const auto& others) -> const node* {
    std::set<std::uint32_t> names;
    for (const auto& o : others) {
      names.insert(o.first);
    }
    for (const auto& [name, x] : groups) {
      if (names.count(name) == 0) {
        return x;
      }
    }
    return nullptr;
  };
  const node* const key = firstApart(dueGroups, givenGroups);
  const node* const answer = firstApart(givenGroups, dueGroups);
  if (key == nullptr && answer == nullptr) {
    return;
  }
  Mistake m{Mistake::Kind::kGrouping,
            0,
            key != nullptr ? infixOf(key) : "",
            answer != nullptr ? infixOf(answer) : "",
            false,
            "grouping",
            ""};
  if (key != nullptr && answer != nullptr) {
    m.says = "the key groups " + m.expected + " first, the answer " + m.found;
  } else if (key != nullptr) {
    m.says = "the key groups " + m.expected + ", which the answer never does";
  } else {
    m.says = "the answer groups " + m.found + ", which the key never does";
  }
  g.mistakes.push_back(std::move(m));
}

void wordsOf(Grade& g) {
  if (g.right) {
    g.says = "right";
    return;
  }
  g.says = "wrong, score " + scoreText(g) + ": ";
  const std::size_t said = std::min(g.mistakes.size(), kMistakesSaid);
  for (std::size_t i = 0; i < said; ++i) {
    g.says += (i == 0 ? "" : "; ") + g.mistakes[i].says;
  }
  if (said < g.mistakes.size()) {
    const std::size_t more = g.mistakes.size() - said;
    g.says += "; and " + std::to_string(more) + (more == 1 ? " more mistake" : " more mistakes");
  }
}

}  // namespace

std::string scoreText(const Grade& g) {
  if (g.outOf == 0 || g.inPlace >= g.outOf) {
    return "1";
  }
  // Down to the ten-thousandth, in integers: so that only a right answer
  // shows 1, however long the key.
  const std::uint64_t n = std::uint64_t{g.inPlace} * 10000 / std::uint64_t{g.outOf};
  if (n == 0) {
    return "0";
  }
  std::string digits = std::to_string(n + 10000).substr(1);
  while (digits.back() == '0') {
    digits.pop_back();
  }
  return "0." + digits;
}

namespace {

Grade graded(const node* t, Answering view, std::string_view answer, Operators operators) {
  Grade g;
  if (view == Answering::kInfix) {
    std::istringstream in{std::string(answer)};
    const Tree given(readExpression(in, Notation::kInfix, operators));
    g = compared(tokensOf(t, view), tokensOf(given.get(), view), " in preorder", Same{false});
    if (!g.right) {
      groupingOf(t, given.get(), g);
    }
  } else {
    const Tokens due = tokensOf(t, view);
    Tokens given = answered(answer, hasLongTokens(t));
    unaryMinusOf(due, given);
    g = compared(due, given, "", Same{true});
  }
  wordsOf(g);
  return g;
}

// Whether an answer says that it was left out: nothing but separators, or
// "?" or "-" alone among them.
bool isLeftOut(std::string_view answer) {
  const Tokens tokens = answered(answer, true);
  return tokens.empty() || (tokens.size() == 1 && (tokens[0] == "?" || tokens[0] == "-"));
}

// Whether a token of the tree holds one of them: then they are its own.
bool holdsTypeset(const node* t) {
  std::vector<const node*> work{t};
  while (!work.empty()) {
    const node* const x = work.back();
    work.pop_back();
    if (x == nullptr || x == s_z) {
      continue;
    }
    for (const Typeset& o : kTypeset) {
      if (tokenAt(x).find(o.bytes) != std::string_view::npos) {
        return true;
      }
    }
    work.push_back(x->l);
    work.push_back(x->r);
  }
  return false;
}

// The answer with its typeset operators typed, or none where it has none.
std::optional<std::string> typed(std::string_view answer) {
  std::string out;
  bool changed = false;
  for (std::size_t i = 0; i < answer.size();) {
    bool matched = false;
    for (const Typeset& o : kTypeset) {
      const std::string_view set(o.bytes);
      if (answer.compare(i, set.size(), set) == 0) {
        out += o.typed;
        i += set.size();
        matched = changed = true;
        break;
      }
    }
    if (!matched) {
      out += answer[i++];
    }
  }
  return changed ? std::optional(out) : std::nullopt;
}

// The grade of an answer left out on purpose: 0 out of `outOf`, and no
// node named.
Grade skippedOutOf(std::size_t outOf) {
  Grade g{false, 0, outOf, {}, "skipped"};
  g.skipped = true;
  return g;
}

// The text without blanks at its ends.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && blankAt(text, 0) != 0) {
    text.remove_prefix(blankAt(text, 0));
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// Whether an answer of one word, trimmed, is left out: nothing, or "?" or
// "-" alone.
bool isLeftOutWord(std::string_view text) { return text.empty() || text == "?" || text == "-"; }

Grade ungraded(const node* t, Answering view, std::string_view answer, Operators operators) {
  if (!isLeftOut(answer)) {
    return graded(t, view, answer, operators);
  }
  // "?" or "-" may be the whole right answer where it is an operand.
  try {
    Grade g = graded(t, view, answer, operators);
    if (g.right) {
      return g;
    }
  } catch (const ExpressionError&) {
    // an empty or lone "-" infix answer: left out all the same
  }
  return skippedOutOf(tokensOf(t, view).size());
}

}  // namespace

Grade grade(const node* t, Answering view, std::string_view answer, Operators operators) {
  if (operators == Operators::kTextbook) {
    if (const std::optional<std::string> plain = typed(answer)) {
      if (!holdsTypeset(t)) {
        Grade g = ungraded(t, view, *plain, operators);
        g.typographic = true;
        return g;
      }
    }
  }
  return ungraded(t, view, answer, operators);
}

Grade gradeValue(const node* t, std::string_view answer, const Names& names) {
  const Fraction due = evaluate(t, names);
  const std::optional<std::string> plain = typed(answer);
  const std::string_view text = trimmed(plain.has_value() ? std::string_view(*plain) : answer);
  if (isLeftOutWord(text)) {
    return skippedOutOf(1);
  }
  Grade g{false, 0, 1, {}, ""};
  // "7/2 = 3.5", as --value writes it: both sides one value.
  std::optional<Fraction> given;
  if (const std::size_t equals = text.find(" = "); equals != std::string_view::npos) {
    given = numberOf(text.substr(0, equals), true);
    const std::optional<Fraction> decimal = numberOf(text.substr(equals + 3), true);
    if (!decimal.has_value() || !given.has_value() || !(*decimal == *given)) {
      given.reset();
    }
  } else {
    given = numberOf(text, true);
  }
  if (!given.has_value()) {
    throw std::invalid_argument(
        "the answer " + quotedToken(text) +
        " is no value: a value is an integer, a decimal or a fraction, such as 12, -2.5 or -3/8");
  }
  if (*given == due) {
    g.right = true;
    g.inPlace = 1;
    g.says = "right";
  } else {
    g.says =
        "wrong, score 0: the answer's value, " + shownValue(*given) + ", is not the expression's";
  }
  return g;
}

namespace {

// The text without blanks at its ends, in lower case.
std::string trimmedLower(std::string_view text) {
  std::string lower(trimmed(text));
  for (char& c : lower) {
    c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return lower;
}

// A whole number of decimal digits alone, within 64 bits.
std::optional<std::uint64_t> wholeOf(std::string_view text) {
  if (text.empty() || text.size() > 19 ||
      text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::stoull(std::string(text));
}

}  // namespace

Grade gradeFigure(const node* t, Figure which, std::string_view answer) {
  const Figures f = figuresOf(t);
  const std::string text = trimmedLower(answer);
  if (isLeftOutWord(text)) {
    return skippedOutOf(1);
  }
  Grade g{false, 0, 1, {}, ""};
  const std::string name = nameOf(which);
  bool right = false;
  std::string unit;  // where a bare height was right in one unit
  const std::string& shown = text;
  if (which == Figure::kPerfect || which == Figure::kComplete || which == Figure::kBalanced) {
    if (text != "yes" && text != "no") {
      throw std::invalid_argument("the answer " + quotedToken(answer) + " is no answer to " +
                                  quotedToken(name) + ": it is yes or no");
    }
    const bool is = which == Figure::kPerfect    ? f.perfect
                    : which == Figure::kComplete ? f.complete
                                                 : f.balanced;
    right = (text == "yes") == is;
    g.says =
        right ? "right" : "wrong, score 0: the tree is " + std::string(is ? "" : "not ") + name;
  } else {
    // A number, and for the height a unit after it.
    const std::size_t space = text.find(' ');
    const std::string_view number = std::string_view(text).substr(0, space);
    const std::string_view after =
        space == std::string::npos ? std::string_view() : std::string_view(text).substr(space + 1);
    const std::optional<std::uint64_t> n = wholeOf(number);
    const bool levels = after == "level" || after == "levels";
    const bool edges = after == "edge" || after == "edges";
    if (!n.has_value() || (!after.empty() && (which != Figure::kHeight || (!levels && !edges)))) {
      throw std::invalid_argument(
          "the answer " + quotedToken(answer) + " is no answer to " + quotedToken(name) +
          (which == Figure::kHeight ? ": it is a whole number, of levels or of edges (4, 4 "
                                      "levels, 3 edges)"
                                    : ": it is a whole number"));
    }
    const std::uint64_t due = which == Figure::kNodes           ? f.nodes
                              : which == Figure::kOperatorNodes ? f.operators
                              : which == Figure::kOperands      ? f.operands
                              : which == Figure::kWidth         ? f.width
                                                                : f.height;
    if (which != Figure::kHeight) {
      right = *n == due;
    } else if (levels) {
      right = *n == f.height;
    } else if (edges) {
      right = *n == f.edges;
    } else {
      right = *n == f.height || *n == f.edges;
      unit = *n == f.height && *n == f.edges ? "" : *n == f.height ? "levels" : "edges";
    }
    const std::string what =
        which == Figure::kHeight || which == Figure::kWidth ? name : "number of " + name;
    g.says = right ? (unit.empty() ? "right" : "right, in " + unit)
                   : "wrong, score 0: the tree's " + what + " is not " + shown;
  }
  g.right = right;
  g.inPlace = right ? 1 : 0;
  return g;
}

std::string keyOf(const node* t, Answering view) {
  std::ostringstream out;
  if (view == Answering::kInfix) {
    writeInfix(t, out);
  } else if (view == Answering::kPostfix) {
    writePostfix(t, out);
  } else if (view == Answering::kPrefix) {
    writePrefix(t, out);
  } else {
    const Tokens tokens = tokensOf(t, view);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      out << (i == 0 ? "" : " ") << shownToken(tokens[i]);
    }
  }
  std::string key = out.str();
  if (!key.empty() && key.back() == '\n') {
    key.pop_back();
  }
  return key;
}

}  // namespace tree_traversal
