// The values of expressions: exact fractions of 64-bit terms, every step
// checked, computed in postorder on a work stack.
#include "tree-traversal/values.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <numeric>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "lib/abridged.h"
#include "lib/infix_form.h"
#include "lib/operators.h"
#include "lib/scanner.h"
#include "lib/tokens.h"
#include "lib/trace_lines.h"
#include "lib/walks.h"
#include "tree-traversal/quoting.h"
#include "tree-traversal/tokens.h"

namespace tree_traversal {

namespace {

using Kind = ValueError::Kind;

// Every term within +-(2^63 - 1): INT64_MIN is never made, so that every
// term can be negated.
constexpr std::int64_t kLeast = -INT64_MAX;

// The builtin writes r and says whether the sum overflowed. The second test turns away INT64_MIN,
// which fits 64 bits but has no positive twin, as in -INT64_MAX + -1. The terms come by value, so
// r may be one of them.
bool add(std::int64_t a, std::int64_t b, std::int64_t& r) {
  return !__builtin_add_overflow(a, b, &r) && r >= kLeast;
}
bool multiply(std::int64_t a, std::int64_t b, std::int64_t& r) {
  return !__builtin_mul_overflow(a, b, &r) && r >= kLeast;
}

// n/d in lowest terms, d made positive; false where a term is too big.
bool reduced(std::int64_t n, std::int64_t d, Fraction& r) {
  // Since d is not 0, neither is g. For n = 0 the gcd is the magnitude of d, so every zero becomes
  // 0/1.
  const std::int64_t g = std::gcd(n, d);  // both within +-INT64_MAX
  n /= g;
  d /= g;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  r = {n, d};
  return true;
}

// The sum, computed in 128 bits and reduced there before it is narrowed:
// its terms before the reduction may be past 64 bits where the value is
// not, as in 9223372036854775807/2 + 1/2, which is 2^62.
bool sum(const Fraction& a, const Fraction& b, Fraction& r) {
  __extension__ using Wide = __int128;
  // Only the lowest common denominator is needed: for 1/6 + 1/4, g is 2, n is 1*2 + 1*3 = 5 and d
  // is 3*4 = 12. Each product is below 2^126, so that their sum cannot overflow 128 bits.
  const std::int64_t g = std::gcd(a.denominator, b.denominator);
  const Wide n = Wide{a.numerator} * (b.denominator / g) + Wide{b.numerator} * (a.denominator / g);
  const Wide d = Wide{a.denominator / g} * b.denominator;  // positive
  // Euclid's, on magnitudes below 2^127.
  Wide x = n < 0 ? -n : n;
  Wide y = d;
  while (y != 0) {
    const Wide rest = x % y;
    x = y;
    y = rest;
  }
  const Wide common = x == 0 ? 1 : x;  // n is 0: 0/d is 0/1 once d is divided
  const Wide top = n / common;
  const Wide bottom = n == 0 ? 1 : d / common;
  const Wide most = INT64_MAX;
  // The range is tested while the terms are still wide, since the casts below would drop the high
  // bits. In the example above n is 2^63 and d is 2, and after the division 2^62 and 1 pass.
  if (top > most || top < -most || bottom > most) {
    return false;
  }
  r = {static_cast<std::int64_t>(top), static_cast<std::int64_t>(bottom)};
  return true;
}

// Common factors are taken out crosswise before multiplying, so that for operands in lowest terms
// a failure means that the product itself is too big: 2/3 * 9/4 has g1 = 2 and g2 = 3, and gives
// 3/2 from 1*3 and 1*2. r is written last, after the operands are read, so it may be the same
// object as either, as power needs.
bool product(const Fraction& a, const Fraction& b, Fraction& r) {
  const std::int64_t g1 = std::gcd(a.numerator, b.denominator);
  const std::int64_t g2 = std::gcd(b.numerator, a.denominator);
  std::int64_t n = 0;
  std::int64_t d = 0;
  // Neither is 0: a denominator never is.
  return multiply(a.numerator / g1, b.numerator / g2, n) &&
         multiply(a.denominator / g2, b.denominator / g1, d) && reduced(n, d, r);
}

// The sign moves to the new numerator to keep the denominator positive: -2/3 becomes -3/2. The
// numerator must not be 0, which applied checks before either use.
Fraction inverse(const Fraction& a) {
  return a.numerator < 0 ? Fraction{-a.denominator, -a.numerator}
                         : Fraction{a.denominator, a.numerator};
}

// Repeated squaring, a round for each bit of the exponent: for 3^5, bits 101, the result is 3,
// then the base goes to 9 and 81, and 3*81 is 243. The caller rules out a base of 0 with an
// exponent of 0 or below.
bool power(Fraction base, std::int64_t exponent, Fraction& r) {
  if (exponent < 0) {
    base = inverse(base);
    exponent = -exponent;
  }
  Fraction result{1, 1};
  while (exponent > 0) {
    if ((exponent & 1) != 0 && !product(result, base, result)) {
      return false;
    }
    exponent >>= 1;
    // No squaring after the last bit, since its unused result could be too big where the power is
    // not: 2^32 would fail on squaring 2^32 itself.
    if (exponent > 0 && !product(base, base, base)) {
      return false;
    }
  }
  r = result;
  return true;
}

std::string shownToken(const node* t) {
  const std::string_view token = tokenAt(t);
  return token.size() == 1 ? quotedByte(token[0]) : quotedTokenShort(token);
}

// An operand's infix form, short, for a message.
std::string infixOf(const node* t) {
  Abridged text(20, 20);
  writeInfixTo(t, text);
  return quotedToken(text.text());
}

// Being noreturn, it lets a case end in a call to it without a return or a break.
[[noreturn]] void fail(Kind kind, const node* at, const std::string& message) {
  throw ValueError(kind, at, message);
}

// An operand's value: a number's, or a name's from `names`.
Fraction operandValue(const node* t, const Names& names) {
  const std::string_view token = tokenAt(t);
  switch (kindOf(token)) {
    case TokenKind::kNumber: {
      // The token is already known to be a number, so that a missing value here means a term out
      // of range.
      const std::optional<Fraction> v = numberOf(token);
      if (!v.has_value()) {
        fail(Kind::kTooBig, t, shownToken(t) + " is too big: values are within +-(2^63 - 1)");
      }
      return *v;
    }
    case TokenKind::kName:
      // Searched from the back, so that the later of two entries for a name counts: after x = 1
      // and x = 2, x is 2.
      for (auto i = names.rbegin(); i != names.rend(); ++i) {
        if (i->first == token) {
          return i->second;
        }
      }
      fail(Kind::kNoValue, t, shownToken(t) + " has no value");
    case TokenKind::kOther:
      break;
  }
  std::size_t points = 0;
  for (const char c : token) {
    points += c == '.' ? 1 : 0;
  }
  // This only picks the clearer message: 1.2.3 starts as a number does and has two points, while a
  // token that starts otherwise gets the general one.
  if (points > 1 && !token.empty() && ((token[0] >= '0' && token[0] <= '9') || token[0] == '.')) {
    fail(Kind::kNotANumber, t, shownToken(t) + " is no number: a number has one point at most");
  }
  fail(Kind::kNotANumber, t, shownToken(t) + " is neither a number nor a name");
}

// What an operator makes of its operands' values.
Fraction applied(const node* op, const Fraction* l, const Fraction& r) {
  Fraction v;
  // It throws, so the return after each call is reached only with v filled in. The operand's text
  // is built only on this path.
  const auto tooBig = [op] {
    fail(Kind::kTooBig,
         op,
         "the value of " + infixOf(op) + " is too big: values are within +-(2^63 - 1)");
  };
  if (l == nullptr) {  // the unary minus
    // Negating keeps lowest terms and cannot overflow, as INT64_MIN is never a term.
    return {-r.numerator, r.denominator};
  }
  switch (op->info) {
    case '+':
      if (!sum(*l, r, v)) {
        tooBig();
      }
      return v;
    case '-':
      if (!sum(*l, Fraction{-r.numerator, r.denominator}, v)) {
        tooBig();
      }
      return v;
    case '*':
      if (!product(*l, r, v)) {
        tooBig();
      }
      return v;
    case '/':
      // This must come before inverse, which would make a denominator of 0.
      if (r.numerator == 0) {
        fail(
            Kind::kDivisionByZero, op, "division by zero: the divisor " + infixOf(op->r) + " is 0");
      }
      if (!product(*l, inverse(r), v)) {
        tooBig();
      }
      return v;
    case '%':
      // Both operands are tested at once, and the message names the left one if both are
      // fractions.
      if (l->denominator != 1 || r.denominator != 1) {
        fail(Kind::kWholeOperands,
             op,
             "'%' takes whole numbers, and " + infixOf(l->denominator != 1 ? op->l : op->r) +
                 " is not whole");
      }
      if (r.numerator == 0) {
        fail(Kind::kDivisionByZero,
             op,
             "division by zero: the divisor " + infixOf(op->r) + " of '%' is 0");
      }
      // The remainder takes the sign of the left operand, as in C++: -7 % 3 is -1.
      return {l->numerator % r.numerator, 1};
    case '^':
      if (r.denominator != 1) {
        fail(Kind::kWholeExponent,
             op,
             "'^' takes a whole exponent, and " + infixOf(op->r) + " is not whole");
      }
      if (l->numerator == 0 && r.numerator == 0) {
        fail(Kind::kZeroToZero, op, "0^0 has no value");
      }
      // A negative exponent makes power invert its base, which a base of 0 does not allow.
      if (l->numerator == 0 && r.numerator < 0) {
        fail(Kind::kZeroToNegative, op, "0 to a negative power has no value: it divides by zero");
      }
      if (!power(*l, r.numerator, v)) {
        tooBig();
      }
      return v;
    default:
      break;
  }
  fail(Kind::kNotANumber, op, shownToken(op) + " is no operator that has a value");
}

// The evaluation, over whoever watches it: pushed(node, value), and
// applied(node, operands popped, value).
template <class Watch>
Fraction evaluateWatched(const node* t, const Names& names, Watch watch) {
  // Holds the values of the finished subtrees whose parent is yet to come. For 5 - 3 * 2 it goes
  // 5; 5 3; 5 3 2; 5 6; -1.
  std::vector<Fraction> values;
  postorderWalk(
      t,
      [&](const node* x) {
        if (x->l == s_z && x->r == s_z) {
          values.push_back(operandValue(x, names));
          watch.pushed(x, values);
          return;
        }
        // A unary operator has its operand on the right, so only one value is popped for it.
        const bool unary = x->l == s_z;
        // The right operand was finished last and is on top. It is copied, because pop_back ends
        // the life of what back() refers to.
        const Fraction r = values.back();
        values.pop_back();
        Fraction l;
        if (!unary) {
          l = values.back();
          values.pop_back();
        }
        values.push_back(applied(x, unary ? nullptr : &l, r));
        // Told after the push, so that the watcher finds the result at values.back() and the
        // operands in l and r.
        watch.applied(x, unary ? nullptr : &l, r, values);
      },
      Unwatched{});
  // The stack is empty only if the walk met no node; else the root's value is left.
  return values.empty() ? Fraction{} : values.back();
}

// Lets evaluate share the traced evaluation's code with calls that do nothing.
struct NobodyWatches {
  void pushed(const node* /*x*/, const std::vector<Fraction>& /*values*/) {}
  void applied(const node* /*x*/,
               const Fraction* /*l*/,
               const Fraction& /*r*/,
               const std::vector<Fraction>& /*values*/) {}
};

std::string fractionText(const Fraction& v) {
  std::string text = std::to_string(v.numerator);
  if (v.denominator != 1) {
    text += "/" + std::to_string(v.denominator);
  }
  return text;
}

// The trace's lines.
class ValueTrace {
 public:
  ValueTrace(std::ostream& out, std::size_t width) : lines_(out, width, 8, 34) {
    lines_.write("node", "what it did", "values, bottom to top");
  }

  void pushed(const node* x, const std::vector<Fraction>& values) {
    lines_.write(shownToken(x), "pushed " + fractionText(values.back()), stack(values));
  }

  // For 3 * 2 the middle column reads "popped 3, 2; 3*2 = 6".
  void applied(const node* x,
               const Fraction* l,
               const Fraction& r,
               const std::vector<Fraction>& values) {
    const std::string popped = l == nullptr ? "popped " + fractionText(r)
                                            : "popped " + fractionText(*l) + ", " + fractionText(r);
    const std::string op = l == nullptr ? "-" + wrapped(r) : wrapped(*l) + x->info + wrapped(r);
    lines_.write(
        shownToken(x), popped + "; " + op + " = " + fractionText(values.back()), stack(values));
  }

  void flush() { lines_.flush(); }

 private:
  // Brackets keep the shown operation unambiguous: 5-(-3), and (1/2)^2 rather than 1/2^2.
  static std::string wrapped(const Fraction& v) {
    const std::string text = fractionText(v);
    return v.denominator != 1 || v.numerator < 0 ? "(" + text + ")" : text;
  }

  std::string stack(const std::vector<Fraction>& values) const {
    return fitted(
        values.size(),
        [&values](std::size_t i) { return fractionText(values[i]); },
        lines_.room(),
        false);
  }

  Lines lines_;
};

// The watcher is passed by value, so it holds a reference: its copies all write to the one trace,
// which must outlive the evaluation and which the caller flushes.
struct Tracing {
  ValueTrace& trace;
  void pushed(const node* x, const std::vector<Fraction>& values) { trace.pushed(x, values); }
  void applied(const node* x,
               const Fraction* l,
               const Fraction& r,
               const std::vector<Fraction>& values) {
    trace.applied(x, l, r, values);
  }
};

}  // namespace

std::optional<Fraction> numberOf(std::string_view text, bool sign) {
  // A fraction, as --let takes one: a number over a whole number, not 0.
  if (const std::size_t slash = text.find('/'); sign && slash != std::string_view::npos) {
    // The part before the slash may be a decimal: 1.5/3 is 3/2 times 1/3, or 1/2.
    const std::optional<Fraction> over = numberOf(text.substr(0, slash), true);
    const std::optional<Fraction> under = numberOf(text.substr(slash + 1));
    // Whole is judged by value, not by spelling: 3/2.0 passes as 3/2, and 3/1.5 is refused.
    if (!over.has_value() || !under.has_value() || under->denominator != 1 ||
        under->numerator == 0) {
      return std::nullopt;
    }
    Fraction v;
    return product(*over, {1, under->numerator}, v) ? std::optional<Fraction>(v) : std::nullopt;
  }
  bool negative = false;
  if (sign && !text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (kindOf(text) != TokenKind::kNumber) {
    return std::nullopt;
  }
  // Zeros that end the decimals change nothing, and would only take the
  // denominator past 64 bits: 1.0000000000000000000 is 1.
  if (text.find('.') != std::string_view::npos) {
    // The point itself stops this loop, so the text cannot run empty: 1.000 becomes "1.".
    while (text.back() == '0') {
      text.remove_suffix(1);
    }
  }
  std::int64_t n = 0;
  std::int64_t d = 1;
  bool point = false;
  for (const char c : text) {
    if (c == '.') {
      point = true;
      continue;
    }
    // The digits build n as if there were no point, and each one after it also multiplies d by 10:
    // 2.5 gives 25 and 10, reduced to 5/2.
    if (!multiply(n, 10, n) || !add(n, c - '0', n) || (point && !multiply(d, 10, d))) {
      return std::nullopt;
    }
  }
  Fraction v;
  reduced(negative ? -n : n, d, v);
  return v;
}

std::string shownValue(const Fraction& v) {
  std::string text = fractionText(v);
  if (v.denominator == 1) {
    return text;
  }
  // A finite decimal where the denominator has no prime but 2 and 5.
  std::int64_t d = v.denominator;
  // In lowest terms, a prime other than 2 and 5 left in d means that the decimal never ends, so
  // 1/3 is shown as a fraction alone.
  std::size_t twos = 0;
  std::size_t fives = 0;
  while (d % 2 == 0) {
    d /= 2;
    ++twos;
  }
  while (d % 5 == 0) {
    d /= 5;
    ++fives;
  }
  if (d != 1) {
    return text;
  }
  // The smallest power of ten that the denominator divides: 40 is 2^3 * 5, so 3/40 takes 3 digits
  // and is shown as "3/40 = 0.075".
  const std::size_t digits = std::max(twos, fives);
  const auto magnitude = static_cast<std::uint64_t>(v.numerator < 0 ? -v.numerator : v.numerator);
  const auto denominator = static_cast<std::uint64_t>(v.denominator);
  // The sign is written apart, as the whole part of -1/2 is 0 and would lose it.
  std::string decimal =
      (v.numerator < 0 ? "-" : "") + std::to_string(magnitude / denominator) + ".";
  // Long division: a remainder below 2^63 times 10 fits in 128 bits.
  __extension__ using Wide = unsigned __int128;
  Wide rest = magnitude % denominator;
  for (std::size_t i = 0; i < digits; ++i) {
    rest *= 10;
    decimal += static_cast<char>('0' + static_cast<int>(rest / denominator));
    rest %= denominator;
  }
  return text + " = " + decimal;
}

Fraction evaluate(const node* t, const Names& names) {
  return evaluateWatched(t, names, NobodyWatches{});
}

// The trace is flushed on failure too, so that the steps before the error are shown. The failing
// node has no line, because its error is thrown before the watcher is told.
Fraction traceEvaluation(const node* t, const Names& names, std::ostream& out, std::size_t width) {
  ValueTrace trace(out, width);
  try {
    const Fraction v = evaluateWatched(t, names, Tracing{trace});
    trace.flush();
    return v;
  } catch (const ValueError&) {
    trace.flush();
    throw;
  }
}

std::optional<Place> placeOf(
    const node* root, const node* x, std::string_view text, Notation from, Operators operators) {
  // Counts the nodes that the walk meets before x, which is the number of tokens, brackets aside,
  // to skip in the text.
  std::uint64_t index = 0;
  bool found = false;
  const auto visit = [&](const node* n) {
    // Compared by address, so that the second x of x + x is told from the first.
    if (n == x) {
      found = true;
    }
    if (!found) {
      ++index;
    }
  };
  // Each notation's tokens come in its walk's order.
  const Walk walk = from == Notation::kPostfix  ? Walk::kPostorder
                    : from == Notation::kPrefix ? Walk::kPreorder
                                                : Walk::kInorder;
  walkOf(walk, root, visit, Unwatched{});
  if (!found) {
    return std::nullopt;
  }
  std::istringstream in{std::string(text)};
  Scanner scan(
      in, operators, from == Notation::kInfix ? '\0' : kNegationToken, from == Notation::kInfix);
  // Where every token is one byte, a run such as "ab+" holds several of them, and the scanner must
  // be told so before its first token.
  const bool words = hasLongTokens(root) || from == Notation::kInfix;
  if (!words) {
    scan.readBytes();
  }
  for (Token t = scan.next(); t.type != TokenType::kEnd; t = scan.next()) {
    if (t.type == TokenType::kOpen || t.type == TokenType::kClose) {
      continue;
    }
    if (!words && t.text.size() > 1) {
      // A run read as bytes by the prefix reader: each its own token.
      if (index < t.text.size()) {
        // The index is now the byte's position in the run: with 2 left, "ab+" gives the place of
        // '+'.
        return Place{t.place.offset + index, t.place.line, t.place.column + index};
      }
      index -= t.text.size();
      continue;
    }
    if (index == 0) {
      return t.place;
    }
    --index;
  }
  // The text ended before the token was reached.
  return std::nullopt;
}

}  // namespace tree_traversal
