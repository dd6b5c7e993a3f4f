// The traces of the readers and the walks.
#include "tree-traversal/trace.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/infix_reader.h"
#include "lib/operators.h"
#include "lib/output.h"
#include "lib/postfix.h"
#include "lib/postfix_words.h"
#include "lib/prefix_reader.h"
#include "lib/tokens.h"
#include "lib/trace_lines.h"
#include "lib/walks.h"
#include "lib/watch.h"
#include "tree-traversal/quoting.h"

namespace tree_traversal {

namespace {

// How much of each tree a trace keeps: its infix form's first and last
// bytes.
constexpr std::size_t kHead = 12;
constexpr std::size_t kTail = 12;

// A tree on a reader's stack as writeInfix writes it, kept short: made from
// its operands' in constant time as the reader makes it, so that a trace
// stays linear in the input however deep the trees.
struct Summary {
  std::string head;  // all of the infix form where it is short, else its first kHead bytes
  std::string tail;  // its last kTail bytes, where it is long
  std::uint64_t length = 0;
  int precedence = kOperandPrecedence;  // as writeInfix has it
  bool negation = false;                // a unary minus at the top

  bool isShort() const { return length <= kHead + kTail; }
  std::string text() const { return isShort() ? head : head + "..." + tail; }
};

Summary leafOf(std::string_view token) {
  Summary s;
  s.length = token.size();
  if (s.isShort()) {
    s.head = token;
  } else {
    s.head = token.substr(0, kHead);
    s.tail = token.substr(token.size() - kTail);
  }
  return s;
}

// The operator over its operands, with the parentheses that writeInfix
// writes; the unary minus over its operand where `l` is null.
Summary joined(const Summary* l, char op, const Summary& r) {
  Summary s;
  const Operator& o = l == nullptr ? kNegation : binaryAt(op);
  s.precedence = o.precedence;
  s.negation = l == nullptr;
  const bool leftParens = l != nullptr && needsParentheses(o, l->precedence, true, false);
  const bool rightParens = needsParentheses(o, r.precedence, false, r.negation);
  // The form's pieces in order: a byte, or an operand's summary.
  struct Piece {
    const Summary* operand;
    char byte;
  };
  std::array<Piece, 7> pieces{};
  std::size_t n = 0;
  const auto add = [&pieces, &n](const Summary* operand, char byte) {
    pieces[n++] = {operand, byte};
  };
  if (leftParens) {
    add(nullptr, '(');
  }
  if (l != nullptr) {
    add(l, '\0');
  }
  if (leftParens) {
    add(nullptr, ')');
  }
  add(nullptr, op);
  if (rightParens) {
    add(nullptr, '(');
  }
  add(&r, '\0');
  if (rightParens) {
    add(nullptr, ')');
  }
  s.length = (l != nullptr ? l->length : 0) + r.length + 1 + (leftParens ? 2U : 0U) +
             (rightParens ? 2U : 0U);
  // A short operand is whole in its head; a long one's head begins it and
  // its tail ends it, each as long as the form's own.
  std::string whole;
  for (std::size_t i = 0; i < n && (s.isShort() || s.head.size() < kHead); ++i) {
    if (pieces[i].operand == nullptr) {
      s.head += pieces[i].byte;
    } else {
      s.head += pieces[i].operand->head;
    }
  }
  if (s.isShort()) {
    return s;
  }
  s.head.resize(kHead);
  for (std::size_t i = n; i-- > 0 && s.tail.size() < kTail;) {
    const Summary* const operand = pieces[i].operand;
    if (operand == nullptr) {
      s.tail.insert(s.tail.begin(), pieces[i].byte);
    } else {
      s.tail.insert(0, operand->isShort() ? operand->head : operand->tail);
    }
  }
  s.tail.erase(0, s.tail.size() - kTail);
  return s;
}

std::string quoted(std::string_view token) {
  return token.size() == 1 ? quotedByte(token[0]) : quotedToken(token);
}

// A reader's trace: it mirrors the reader's stacks from what the reader
// tells of them, and writes a line for each byte once the reader is done
// with it.
class BuildTrace {
 public:
  BuildTrace(std::ostream& out,
             std::size_t width,
             Notation from,
             Operators operators,
             const std::string& preface)
      : lines_(out, width, 9, 34), from_(from), operators_set_(operators), preface_(preface) {}

  // The reader has stopped at the byte of the open line, where the error
  // that it throws is.
  void fault() { did_ = "stopped: the error follows"; }

  // The line of the last byte, where one is open.
  void finish() {
    if (open_) {
      writeLine();
    }
    lines_.flush();
  }

  void token(Place at, std::string_view text) {
    if (open_) {
      writeLine();
    }
    if (!started_) {
      started_ = true;
      lines_.preface(preface_);
      const char* const stacks = from_ == Notation::kInfix    ? "operands | operators"
                                 : from_ == Notation::kPrefix ? "waiting, bottom to top"
                                                              : "stack, bottom to top";
      lines_.write(
          operators_set_ == Operators::kProgram ? "byte" : "token", "what the reader did", stacks);
    }
    open_ = true;
    step_ = std::to_string(at.line) + ":" + std::to_string(at.column) + " " + quoted(text);
    made_ = 0;
    did_.clear();
  }

  void end() {
    if (!started_) {
      return;  // nothing but blanks: no trace at all
    }
    if (open_) {
      writeLine();
    }
    open_ = true;
    step_ = "end";
    made_ = 0;
    did_.clear();
  }

  void pushedOperand(std::string_view text) {
    operands_.push_back(leafOf(text));
    say("pushed the operand");
  }

  void madeOperator(char op) {
    const Summary r = operands_.back();
    operands_.pop_back();
    const Summary l = operands_.back();
    operands_.pop_back();
    operands_.push_back(joined(&l, op, r));
    made("popped 2, pushed the operator");
  }

  void madeNegation() {
    const Summary r = operands_.back();
    operands_.pop_back();
    operands_.push_back(joined(nullptr, kNegation.token, r));
    made("popped 1, pushed the minus");
  }

  void heldOperator(char op) {
    operators_.push_back(op);
    did_ = op == '('              ? "held the parenthesis"
           : op == kNegationToken ? "held the minus"
                                  : "held the operator";
  }

  // The reader builds its trees again, the other way: the mirror is made
  // again from what it tells, and the line says so.
  void rereadAsBytes() { reread("read again, a byte an operand"); }
  void rereadAsWords() { reread("read again, a word an operand"); }

  void closedParenthesis() {
    operators_.pop_back();
    did_ = "dropped the parenthesis";
  }

  void waits(char op) {
    waiting_.push_back({op, false, Summary{}});
    say(op == kNegationToken ? "waits for its operand" : "waits for its operands");
  }

  void leaf(std::string_view text) {
    current_ = leafOf(text);
    completed_ = 0;
  }

  void filledLeft() {
    waiting_.back().hasLeft = true;
    waiting_.back().left = current_;
    say(completedText() + "filled a left operand");
  }

  void filledRight() {
    const Waiting w = waiting_.back();
    waiting_.pop_back();
    current_ = w.op == kNegationToken ? joined(nullptr, kNegation.token, current_)
                                      : joined(&w.left, w.op, current_);
    ++completed_;
    say(waiting_.empty() ? completedText() + "the tree is whole" : "");
  }

  void poppedResult() {
    operands_.clear();
    if (from_ != Notation::kPrefix) {
      did_ = (made_ > 0 ? "built " + std::to_string(made_) + ", " : std::string()) +
             "popped the result";
    } else {
      did_ = "popped the result";
    }
  }

 private:
  struct Waiting {
    char op;
    bool hasLeft;
    Summary left;
  };

  void say(const std::string& did) {
    if (!rebuilding_) {
      did_ = did;
    }
  }

  void made(const char* did) {
    if (from_ == Notation::kInfix) {
      operators_.pop_back();
      ++made_;
    } else {
      say(did);
    }
  }

  void reread(const char* did) {
    if (!rebuilding_) {
      rebuilding_ = true;
      operands_.clear();
      waiting_.clear();
      return;
    }
    // A line of its own, with the stacks built again; the token's own
    // line follows.
    rebuilding_ = false;
    lines_.write(step_, did, stacks());
  }

  std::string completedText() const {
    return completed_ == 0 ? "" : "completed " + std::to_string(completed_) + ", ";
  }

  void writeLine() {
    open_ = false;
    std::string did = did_;
    if (from_ == Notation::kInfix && made_ > 0 && step_ != "end") {
      did = "built " + std::to_string(made_) + ", " + did;
    }
    if (from_ == Notation::kPrefix && did.empty()) {
      did = "the tree is whole";  // a lone operand
    }
    lines_.write(step_, did, stacks());
  }

  std::string stacks() const {
    const std::size_t room = lines_.room();
    if (from_ == Notation::kPrefix) {
      return fitted(
          waiting_.size(),
          [this](std::size_t i) {
            const Waiting& w = waiting_[i];
            if (!w.hasLeft) {
              return bareOperator(w.op);
            }
            const bool parens = needsParentheses(binaryAt(w.op), w.left.precedence, true, false);
            return shown(parens ? "(" + w.left.text() + ")" : w.left.text()) + std::string(1, w.op);
          },
          room,
          false);
    }
    const auto operand = [this](std::size_t i) { return shown(operands_[i].text()); };
    if (from_ != Notation::kInfix) {
      return fitted(operands_.size(), operand, room, false);
    }
    const std::size_t natural = operators_.size() * 3;
    const std::size_t forOperators = std::min(natural, room / 3);
    const std::size_t forOperands = room > forOperators + 3 ? room - forOperators - 3 : 0;
    std::string text = fitted(operands_.size(), operand, forOperands, false);
    if (!operators_.empty()) {
      text += " | " + fitted(
                          operators_.size(),
                          [this](std::size_t i) { return std::string(1, operators_[i]); },
                          forOperators,
                          false);
    }
    return text;
  }

  static std::string bareOperator(char op) { return std::string(1, op); }

  Lines lines_;
  Notation from_;
  Operators operators_set_;
  const std::string& preface_;
  bool started_ = false;
  bool rebuilding_ = false;
  bool open_ = false;
  std::string step_;
  std::string did_;
  unsigned long made_ = 0;
  unsigned long completed_ = 0;
  std::vector<Summary> operands_;
  std::string operators_;
  std::vector<Waiting> waiting_;
  Summary current_;
};

// The textbook's table of the conversion of infix to postfix, from what
// the infix reader tells: a row for each symbol read, and one for the end,
// each with what was done, the operator stack after it and the postfix
// written so far. The reader's operands go to the postfix as they come; an
// operator it applies comes off the stack onto the postfix.
class ConvertTrace {
 public:
  ConvertTrace(std::ostream& out, std::size_t width, const std::string& preface)
      : lines_(out, width, 7, 30), preface_(preface) {}

  void fault() { said_.push_back("stopped: the error follows"); }

  void finish() {
    if (open_) {
      writeLine();
    }
    lines_.flush();
  }

  void token(Place /*at*/, std::string_view text) {
    if (open_) {
      writeLine();
    }
    if (!started_) {
      started_ = true;
      lines_.preface(preface_);
      lines_.write("symbol", "what was done", columns("operator stack", "postfix so far"));
    }
    open_ = true;
    symbol_ = quoted(text);
  }

  void end() {
    if (!started_) {
      return;  // nothing but blanks: no table at all
    }
    if (open_) {
      writeLine();
    }
    open_ = true;
    symbol_ = "end";
  }

  void pushedOperand(std::string_view text) {
    written(text);
    said_.push_back("wrote " + quoted(text));
  }

  void madeOperator(char op) { popped(op); }
  void madeNegation() { popped(kNegationToken); }

  void heldOperator(char op) {
    stack_.push_back(op);
    said_.push_back("pushed " + quoted(std::string_view(&op, 1)));
  }

  void closedParenthesis() {
    stack_.pop_back();
    said_.push_back("dropped '('");
  }

  void poppedResult() {}
  void rereadAsBytes() {}
  void rereadAsWords() {}

 private:
  // An operator off the stack, onto the postfix: "popped '*'", or where
  // the last thing done was a pop too, its operator after the others.
  void popped(char op) {
    stack_.pop_back();
    written(std::string_view(&op, 1));
    const std::string text = quoted(std::string_view(&op, 1));
    if (!said_.empty() && said_.back().compare(0, 7, "popped ") == 0) {
      said_.back() += " " + text;
    } else {
      said_.push_back("popped " + text);
    }
  }

  void written(std::string_view token) {
    // Blanks between tokens once one is longer than a byte, as postfix
    // writes them.
    if (token.size() > 1 && !spaced_) {
      spaced_ = true;
      std::string with;
      for (const std::string& t : tokens_) {
        with += (with.empty() ? "" : " ") + t;
      }
      postfix_ = with;
    }
    tokens_.emplace_back(token);
    postfix_ += (spaced_ && tokens_.size() > 1 ? " " : "") + std::string(token);
  }

  // The stack's column and the postfix's, side by side.
  std::string columns(const std::string& stack, const std::string& postfix) const {
    return (stack.size() < kStack ? stack + std::string(kStack - stack.size(), ' ') : stack) +
           "  " + postfix;
  }

  void writeLine() {
    std::string did;
    for (const std::string& d : said_) {
      did += (did.empty() ? "" : "; ") + d;
    }
    said_.clear();
    const std::string stack = fitted(
        stack_.size(), [this](std::size_t i) { return std::string(1, stack_[i]); }, kStack, false);
    const std::size_t room = lines_.room();
    const std::size_t forPostfix = room > kStack + 2 ? room - kStack - 2 : 0;
    // Where the postfix outgrows its room, its end, which was written last.
    const std::string postfix = postfix_.size() <= forPostfix || forPostfix < 4
                                    ? postfix_
                                    : "..." + postfix_.substr(postfix_.size() - (forPostfix - 3));
    lines_.write(symbol_, did, columns(stack, postfix));
    open_ = false;
  }

  static constexpr std::size_t kStack = 16;

  Lines lines_;
  const std::string& preface_;
  bool started_ = false;
  bool open_ = false;
  std::string symbol_;
  std::vector<std::string> said_;
  std::string stack_;  // the operators, '(' and '~' among them
  std::vector<std::string> tokens_;
  std::string postfix_;
  bool spaced_ = false;
};

// A walk's stack or queue, mirrored from what the walk tells of it: what
// the walk's trace shows, and what its steps as data hold.
class WorkMirror {
 public:
  explicit WorkMirror(bool queue) : queue_(queue) {}

  void push(const node* t) { items_.push_back(t); }
  void pop() {
    if (queue_) {
      items_.pop_front();
    } else {
      items_.pop_back();
    }
  }

  bool isQueue() const { return queue_; }
  const std::deque<const node*>& items() const { return items_; }

 private:
  bool queue_;
  std::deque<const node*> items_;
};

// A walk's trace: it mirrors the walk's stack or queue, and writes a line
// at the end of each of its steps.
class WalkTrace {
 public:
  WalkTrace(std::ostream& out, std::size_t width, bool queue, bool twoStacks = false)
      : lines_(out, width, 7, 36), work_(queue), second_(false), twoStacks_(twoStacks) {
    lines_.write("step",
                 "what it did",
                 twoStacks ? "first | second, bottom to top"
                 : queue   ? "queue, first to last"
                           : "stack, bottom to top");
  }

  void pushed(const node* t) {
    work_.push(t);
    log('+', t);
  }
  void popped(const node* t) {
    work_.pop();
    log('-', t);
  }
  void visited(const node* t) { log('w', t); }
  void pushedSecond(const node* t) {
    second_.push(t);
    log('>', t);
  }
  void poppedSecond(const node* t) {
    second_.pop();
    log('<', t);
  }

  void step(const char* name) {
    // A node popped off the first stack and pushed on the second is moved.
    for (std::size_t i = 0; i + 1 < events_.size(); ++i) {
      if (events_[i].first == '-' && events_[i + 1].first == '>' &&
          events_[i].second == events_[i + 1].second) {
        events_[i].first = 'm';
        events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      }
    }
    std::string did;
    char kind = '\0';
    const bool queue = work_.isQueue();
    for (const auto& [k, t] : events_) {
      if (k != kind) {
        did += (did.empty() ? "" : "; ") +
               std::string(k == '+' || k == '>'   ? (queue ? "put" : "pushed")
                           : k == '-' || k == '<' ? (queue ? "took" : "popped")
                           : k == 'm'             ? "moved"
                                                  : "wrote");
        kind = k;
      }
      did += " " + entryOf(t);
    }
    events_.clear();
    lines_.write(name, did, stacks());
  }

  void flush() { lines_.flush(); }

 private:
  static std::string entryOf(const node* t) { return t == s_z ? "z" : quoted(listedToken(t)); }

  void log(char kind, const node* t) { events_.emplace_back(kind, t); }

  // The work stack or queue, or both stacks, split by " | ", each given
  // room in proportion to its entries.
  std::string stacks() const {
    const auto of = [](const WorkMirror& m, std::size_t room) {
      return fitted(
          m.items().size(),
          [&m](std::size_t i) { return entryOf(m.items()[i]); },
          room,
          m.isQueue());
    };
    const std::size_t room = lines_.room();
    if (!twoStacks_) {
      return of(work_, room);
    }
    const std::size_t entries = work_.items().size() + second_.items().size();
    const std::size_t rest = room > 3 ? room - 3 : 0;
    const std::size_t forFirst =
        entries == 0 ? rest / 2 : std::max<std::size_t>(rest * work_.items().size() / entries, 5);
    const std::size_t forSecond = rest > forFirst ? rest - forFirst : 0;
    std::string text = of(work_, forFirst);
    return text + (text.empty() ? "| " : " | ") + of(second_, forSecond);
  }

  Lines lines_;
  WorkMirror work_;
  WorkMirror second_;  // of the walk on two stacks
  bool twoStacks_;
  std::vector<std::pair<char, const node*>> events_;
};

// A walk's steps as data: it mirrors the walk's stack or queue, each node
// by its number in level order.
class StepRecorder {
 public:
  StepRecorder(const node* t, bool queue) : work_(queue) {
    std::size_t next = 0;
    levelorderWalk(
        t, [this, &next](const node* x) { number_[x] = next++; }, Unwatched{});
  }

  void pushed(const node* t) {
    work_.push(t);
    if (pushed_ == nullptr && t != s_z) {
      pushed_ = t;
    }
  }
  void popped(const node* t) {
    work_.pop();
    if (taken_ == nullptr && t != s_z) {
      taken_ = t;
    }
  }
  void visited(const node* t) { step_.wrote.push_back(number_.at(t)); }
  void pushedSecond(const node* t) {
    second_.push(t);
    if (pushed_ == nullptr) {
      pushed_ = t;
    }
  }
  void poppedSecond(const node* t) {
    second_.pop();
    if (taken_ == nullptr) {
      taken_ = t;
    }
  }

  void step(const char* name) {
    step_.name = name;
    const node* const other = taken_ != nullptr ? taken_ : pushed_;
    step_.current = !step_.wrote.empty() ? step_.wrote.front()
                    : other != nullptr   ? number_.at(other)
                                         : WalkStep::kMarker;
    for (const node* x : work_.items()) {
      step_.stack.push_back(x == s_z ? WalkStep::kMarker : number_.at(x));
    }
    for (const node* x : second_.items()) {
      step_.second.push_back(number_.at(x));
    }
    steps_.push_back(std::move(step_));
    step_ = WalkStep{};
    taken_ = nullptr;
    pushed_ = nullptr;
  }

  std::vector<WalkStep> steps() { return std::move(steps_); }

 private:
  WorkMirror work_;
  WorkMirror second_{false};
  std::unordered_map<const node*, std::size_t> number_;
  WalkStep step_{};
  const node* taken_ = nullptr;
  const node* pushed_ = nullptr;
  std::vector<WalkStep> steps_;
};

// Reads as buildTree(in, from) does, the reader's every step watched by
// `trace`.
node* readWatched(std::istream& in, Notation from, Operators operators, BuildTrace& trace) {
  const Watching<BuildTrace> watching{trace};
  makeSentinel();
  switch (from) {
    case Notation::kInfix: {
      InfixReader<Watching<BuildTrace>> reader(in, operators, watching);
      return reader.read();
    }
    case Notation::kPrefix: {
      PrefixReader<Watching<BuildTrace>> reader(in, operators, watching);
      return reader.read();
    }
    case Notation::kPostfix:
      break;
  }
  if (operators == Operators::kTextbook) {
    PostfixWords<Watching<BuildTrace>> reader(in, watching);
    return reader.read();
  }
  return buildPostfix(in, watching);
}

// A read that `trace` watches: the lines up to a faulty byte go out
// before the error is told, and the tree is released where the last lines
// cannot be written.
template <class Trace, class Read>
node* readTraced(Trace& trace, Read read) {
  node* root = nullptr;
  try {
    root = read();
  } catch (const ExpressionError&) {
    trace.fault();
    trace.finish();
    throw;
  }
  try {
    trace.finish();
  } catch (...) {
    releaseTree(root);
    throw;
  }
  return root;
}

}  // namespace

node* buildTreeTraced(std::istream& in,
                      Notation from,
                      std::ostream& out,
                      std::size_t width,
                      const std::string& preface) {
  return buildTreeTraced(in, from, Operators::kProgram, out, width, preface);
}

node* buildTreeTraced(std::istream& in,
                      Notation from,
                      Operators operators,
                      std::ostream& out,
                      std::size_t width,
                      const std::string& preface) {
  BuildTrace trace(out, width, from, operators, preface);
  return readTraced(trace, [&] { return readWatched(in, from, operators, trace); });
}

node* convertTraced(std::istream& in,
                    Operators operators,
                    std::ostream& out,
                    std::size_t width,
                    const std::string& preface) {
  ConvertTrace trace(out, width, preface);
  return readTraced(trace, [&] {
    makeSentinel();
    InfixReader<Watching<ConvertTrace>> reader(in, operators, Watching<ConvertTrace>{trace});
    return reader.read();
  });
}

std::vector<WalkStep> walkSteps(const node* t, Walk walk, PostorderBy by) {
  StepRecorder recorder(t, walk == Walk::kLevelorder);
  const Watching<StepRecorder> watching{recorder};
  if (walk == Walk::kPostorder) {
    postorderWalkBy(
        by, t, [](const node* /*x*/) {}, watching);
  } else {
    walkOf(
        walk, t, [](const node* /*x*/) {}, watching);
  }
  return recorder.steps();
}

void traceWalk(const node* t, Walk walk, std::ostream& out, std::size_t width, PostorderBy by) {
  const bool postorder = walk == Walk::kPostorder;
  WalkTrace walkTrace(
      out, width, walk == Walk::kLevelorder, postorder && by == PostorderBy::kTwoStacks);
  const Watching<WalkTrace> trace{walkTrace};
  if (postorder) {
    postorderWalkBy(
        by, t, [](const node* /*x*/) {}, trace);
  } else {
    walkOf(
        walk, t, [](const node* /*x*/) {}, trace);
  }
  walkTrace.flush();
}

}  // namespace tree_traversal
