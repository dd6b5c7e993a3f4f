// Answers matched to a worksheet's expressions.
#include "tree-traversal/worksheet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tree-traversal/errors.h"
#include "tree-traversal/front_end.h"
#include "tree-traversal/grader.h"
#include "tree-traversal/quoting.h"
#include "tree-traversal/report.h"
#include "tree-traversal/views.h"

namespace tree_traversal {

namespace {

std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The view that a label's words name, as people write them: a graded
// view's name in any case, with "order" after a walk's, with or without a
// hyphen or a space between ("Preorder", "pre-order", "level order"), or
// "bfs" for the level order.
std::optional<Answering> viewWorded(std::string_view words) {
  std::string name;
  for (const char c : words) {
    if (c != '-' && c != ' ') {
      name += lower(c);
    }
  }
  if (name == "bfs") {
    return Answering::kLevelorder;
  }
  constexpr std::string_view kOrder = "order";
  if (name.size() > kOrder.size() &&
      name.compare(name.size() - kOrder.size(), kOrder.size(), kOrder) == 0) {
    const std::string walk = name.substr(0, name.size() - kOrder.size());
    if (walk == "pre" || walk == "in" || walk == "post" || walk == "level") {
      return gradedViewNamed(walk);
    }
    return std::nullopt;
  }
  return gradedViewNamed(name);
}

// The end of the word of letters at `at`.
std::size_t wordEnd(std::string_view line, std::size_t at) {
  while (at < line.size() && isLetter(line[at])) {
    ++at;
  }
  return at;
}

// The answer without a comment: a '#' after a blank, or at the answer's
// start, begins one that runs to the line's end.
std::string_view withoutComment(std::string_view answer) {
  for (std::size_t i = 0; i < answer.size(); ++i) {
    if (answer[i] == '#' &&
        (i == 0 || blankAt(answer, i - 1) != 0 || (i >= 2 && blankAt(answer, i - 2) == 2))) {
      return answer.substr(0, i);
    }
  }
  return answer;
}

}  // namespace

Labelled labelOf(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && blankAt(line, at) != 0) {
    at += blankAt(line, at);
  }
  // One word, or two joined by a hyphen or a space, as long as they name a
  // view: "pre", "Preorder", "post-order", "level order".
  const std::size_t first = wordEnd(line, at);
  std::size_t end = first;
  std::optional<Answering> view;
  if (first > at) {
    if (first + 1 < line.size() && (line[first] == '-' || line[first] == ' ') &&
        isLetter(line[first + 1])) {
      const std::size_t second = wordEnd(line, first + 1);
      view = viewWorded(line.substr(at, second - at));
      end = second;
    }
    if (!view.has_value()) {
      view = viewWorded(line.substr(at, first - at));
      end = first;
    }
  }
  if (!view.has_value()) {
    return {std::nullopt, withoutComment(line)};
  }
  // Then ':', '=', ')' or a '-' against the word, or nothing but a blank.
  std::size_t rest = end;
  while (rest < line.size() && blankAt(line, rest) != 0) {
    rest += blankAt(line, rest);
  }
  if (rest < line.size() && (line[rest] == ':' || line[rest] == '=' || line[rest] == ')')) {
    return {view, withoutComment(line.substr(rest + 1))};
  }
  if (rest == end && end < line.size() && line[end] == '-') {
    return {view, withoutComment(line.substr(end + 1))};
  }
  if (rest > end || end == line.size()) {
    return {view, withoutComment(line.substr(end))};
  }
  return {std::nullopt, withoutComment(line)};
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `line` at `at` begins with `word`, in any case.
bool startsWord(std::string_view line, std::size_t at, std::string_view word) {
  if (line.size() - at < word.size()) {
    return false;
  }
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lower(line[at + i]) != word[i]) {
      return false;
    }
  }
  return true;
}

// An exercise's number at a line's start, as students write it, and what
// follows it.
struct Number {
  std::size_t exercise = 0;         // from 1
  std::optional<std::size_t> view;  // "1a)": the first view, "1b)" the second
  std::string_view rest;
};

std::size_t skipBlanks(std::string_view line, std::size_t at) {
  while (at < line.size() && blankAt(line, at) != 0) {
    at += blankAt(line, at);
  }
  return at;
}

std::optional<Number> numberAt(std::string_view line) {
  std::size_t at = skipBlanks(line, 0);
  bool worded = false;  // Q1, #1, Exercise 1: the punctuation after is optional
  for (const std::string_view word : {"exercise", "question", "problem", "ex."}) {
    if (startsWord(line, at, word)) {
      at = skipBlanks(line, at + word.size());
      worded = true;
      break;
    }
  }
  if (!worded && at < line.size() && (lower(line[at]) == 'q' || line[at] == '#')) {
    ++at;
    worded = true;
  }
  const std::size_t digits = at;
  std::size_t number = 0;
  while (at < line.size() && isDigit(line[at]) && at - digits < 6) {
    number = number * 10 + static_cast<std::size_t>(line[at] - '0');
    ++at;
  }
  if (at == digits || number == 0 || (at < line.size() && isDigit(line[at]))) {
    return std::nullopt;
  }
  Number n;
  n.exercise = number;
  if (!worded && at + 1 < line.size() && line[at] >= 'a' && line[at] <= 'z' &&
      (line[at + 1] == ')' || line[at + 1] == '.')) {
    n.view = static_cast<std::size_t>(line[at] - 'a');
    ++at;
  }
  const bool punctuated =
      at < line.size() && (line[at] == '.' || line[at] == ')' || line[at] == ':');
  if (punctuated) {
    ++at;
  } else if (!worded) {
    return std::nullopt;  // 1 2 +: a number inside an answer is the answer's
  }
  // Then a blank, or the line's end.
  if (at < line.size() && blankAt(line, at) == 0) {
    return std::nullopt;
  }
  n.rest = line.substr(at);
  return n;
}

// A comment that numbers the lines below it: "# Q3", "# Exercise 3".
std::optional<std::size_t> commentNumber(std::string_view line) {
  const std::size_t hash = skipBlanks(line, 0);
  const std::optional<Number> n = numberAt(line.substr(hash + 1));
  if (!n.has_value() || !isBlankLine(n->rest)) {
    return std::nullopt;
  }
  return n->exercise;
}

// One answer line, and the view that its number names, if any.
struct Given {
  const TextLine* line;
  std::string_view text;
  std::optional<std::size_t> view;
};

// An expression's slots from the lines that answer it: labelled lines to
// their views, numbered views ("1a)") to theirs, the rest in order to the
// views still free; a line that answers nothing takes a view left without
// one, to say so.
void fill(std::vector<Slot>& slots,
          const std::vector<Given>& given,
          const std::vector<Answering>& views) {
  const std::size_t n = views.size();
  std::vector<const Given*> unlabelled;
  std::vector<Slot> troubled;
  for (const Given& g : given) {
    const Labelled l = labelOf(g.text);
    if (!l.view.has_value()) {
      if (g.view.has_value() && *g.view < n && slots[*g.view].line == nullptr) {
        slots[*g.view] = {g.line, l.answer, ""};
      } else {
        unlabelled.push_back(&g);
      }
      continue;
    }
    const auto at = std::find(views.begin(), views.end(), *l.view);
    const std::string label = quotedWord(std::string(nameOf(*l.view)) + ":");
    if (at == views.end()) {
      troubled.push_back(
          {g.line, l.answer, "the line is labelled " + label + ", which is not graded"});
      continue;
    }
    Slot& slot = slots[static_cast<std::size_t>(at - views.begin())];
    if (slot.line != nullptr) {
      troubled.push_back(
          {g.line, l.answer, "a second line labelled " + label + " for one expression"});
      continue;
    }
    slot = {g.line, l.answer, ""};
  }
  std::size_t next = 0;
  const auto nextFree = [&]() {
    while (next < n && slots[next].line != nullptr) {
      ++next;
    }
    return next;
  };
  for (const Given* g : unlabelled) {
    if (nextFree() < n) {
      slots[next] = {g->line, labelOf(g->text).answer, ""};
    }
  }
  for (const Slot& t : troubled) {
    if (nextFree() < n) {
      slots[next] = t;
    }
  }
}

// Whether an answer is one left out on purpose: '?' or '-' alone, or
// nothing, blanks aside.
bool marksLeftOut(std::string_view answer) {
  const std::size_t start = skipBlanks(answer, 0);
  std::size_t end = answer.size();
  while (end > start && (answer[end - 1] == ' ' || answer[end - 1] == '\t')) {
    --end;
  }
  const std::string_view mark = answer.substr(start, end - start);
  return mark.empty() || mark == "?" || mark == "-";
}

// The answers due that unnumbered answers, fewer than those due, answer:
// for each, its place among the answers due (exercise * views + view),
// rising, so that the mistakes in all are fewest, and where placing an
// answer costs no more than passing over a place, placed there (so the
// K-th to the K-th). A labelled answer is placed at its view's alone.
// In order where that puts no fewer answers right. Empty where the table
// would pass kMostAlignment.
std::vector<std::size_t> alignByMistakes(const std::vector<const TextLine*>& answers,
                                         const std::vector<Answering>& views,
                                         std::size_t expressions,
                                         const MistakesOf& mistakes) {
  const std::size_t n = views.size();
  const std::size_t count = answers.size();
  const std::size_t slack = expressions * n - count;  // the places passed over
  const std::size_t width = slack + 1;
  if (count > kMostAlignment / width) {
    return {};
  }
  constexpr std::size_t kNever = static_cast<std::size_t>(-1) / 4;
  // cost[i * width + d]: answer i at place i + d.
  std::vector<std::size_t> cost(count * width);
  for (std::size_t i = 0; i < count; ++i) {
    const Labelled l = labelOf(answers[i]->text);
    const bool graded =
        l.view.has_value() && std::find(views.begin(), views.end(), *l.view) != views.end();
    for (std::size_t d = 0; d < width; ++d) {
      const std::size_t place = i + d;
      cost[i * width + d] = graded && views[place % n] != *l.view
                                ? kNever
                                : mistakes(l.answer, place / n, views[place % n]);
    }
  }
  // best[i * (width + 1) + d]: the fewest mistakes of answers i and on,
  // with answer i at place i + d or later.
  std::vector<std::size_t> best((count + 1) * (width + 1), kNever);
  for (std::size_t d = 0; d < width; ++d) {
    best[count * (width + 1) + d] = 0;
  }
  for (std::size_t i = count; i-- > 0;) {
    for (std::size_t d = width; d-- > 0;) {
      const std::size_t here =
          std::min(kNever, cost[i * width + d] + best[(i + 1) * (width + 1) + d]);
      best[i * (width + 1) + d] = std::min(here, best[i * (width + 1) + d + 1]);
    }
  }
  std::vector<std::size_t> at;
  at.reserve(count);
  std::size_t d = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Placed here where that costs no more than any later place.
    while (d + 1 < width &&
           std::min(kNever, cost[i * width + d] + best[(i + 1) * (width + 1) + d]) >
               best[i * (width + 1) + d + 1]) {
      ++d;
    }
    at.push_back(i + d);
  }
  // Only where more answers come out right than in order: fewer mistakes
  // alone, among answers all wrong, are no sign of where they belong.
  std::size_t rightInOrder = 0;
  std::size_t rightAligned = 0;
  for (std::size_t i = 0; i < count; ++i) {
    rightInOrder += cost[i * width] == 0 ? 1U : 0U;
    rightAligned += cost[i * width + (at[i] - i)] == 0 ? 1U : 0U;
  }
  if (rightAligned <= rightInOrder) {
    for (std::size_t i = 0; i < count; ++i) {
      at[i] = i;
    }
  }
  return at;
}

// Which answer each unnumbered answer was taken for, in words.
std::string alignmentSaid(const std::vector<std::size_t>& at, const std::vector<Answering>& views) {
  const std::size_t n = views.size();
  std::string list;
  for (std::size_t i = 0; i < at.size(); ++i) {
    if (i > 0) {
      list += i + 1 == at.size() ? " and " : ", ";
    }
    list += std::to_string(at[i] / n + 1);
    if (n > 1) {
      list += std::string(" ") + nameOf(views[at[i] % n]);
    }
  }
  return std::string(
             "the answers are not numbered, and fewer than the sheet asks for: they are "
             "taken, by their fewest mistakes, for ") +
         (at.size() == 1 ? "exercise " : "exercises ") + list;
}

// The words of a line: its runs of ASCII letters. (Bytes past ASCII are no
// letters: typeset operators, such as '×', are among them.)
template <class Each>
void eachWord(std::string_view line, Each each) {
  std::size_t at = 0;
  while (at < line.size()) {
    const auto inWord = [&line](std::size_t i) { return isLetter(line[i]); };
    if (!inWord(at)) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < line.size() && inWord(at)) {
      ++at;
    }
    each(line.substr(start, at - start));
  }
}

// What the sheet's expressions are made of, for telling a heading from an
// answer: each token, and each word in a token.
struct SheetWords {
  std::vector<std::string> tokens;
  std::vector<std::string> words;

  explicit SheetWords(const std::vector<SheetExpression>& sheet) {
    for (const SheetExpression& e : sheet) {
      if (e.tree == nullptr) {
        continue;
      }
      std::istringstream listing(keyOf(e.tree, Answering::kPreorder));
      for (std::string token; listing >> token;) {
        eachWord(token, [this](std::string_view w) { words.emplace_back(w); });
        tokens.push_back(std::move(token));
      }
    }
    for (std::vector<std::string>* v : {&tokens, &words}) {
      std::sort(v->begin(), v->end());
      v->erase(std::unique(v->begin(), v->end()), v->end());
    }
  }

  static bool holds(const std::vector<std::string>& v, std::string_view s) {
    return std::binary_search(v.begin(), v.end(), s);
  }

  // Whether a word is the sheet's words run together, as "abc" in the
  // compact answer "*+abc" is a, b and c.
  bool madeOfWords(std::string_view w) const {
    std::vector<bool> reached(w.size() + 1, false);
    reached[0] = true;
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (!reached[i]) {
        continue;
      }
      for (std::size_t end = i + 1; end <= w.size(); ++end) {
        reached[end] = reached[end] || holds(words, w.substr(i, end - i));
      }
    }
    return reached[w.size()];
  }

  // A line with no answer in it, such as "Week 5 homework" or "Name:
  // Ana": unnumbered, unlabelled, with a word of three letters or more
  // that is not the sheet's words run together and names no view.
  bool isHeading(const TextLine& line) const {
    const std::string_view text = line.text;
    if (isBlankLine(text) || isCommentLine(text) || numberAt(text).has_value() ||
        labelOf(text).view.has_value()) {
      return false;
    }
    bool foreign = false;
    eachWord(withoutComment(text), [this, &foreign](std::string_view w) {
      foreign = foreign || (w.size() >= 3 && !madeOfWords(w) && !viewWorded(w).has_value());
    });
    return foreign;
  }

  // Whether a heading has something of an answer too: an operator, or a
  // token of the sheet's.
  bool couldAnswer(std::string_view text) const {
    if (text.find_first_of("+-*/%^") != std::string_view::npos) {
      return true;
    }
    std::istringstream in{std::string(text)};
    for (std::string token; in >> token;) {
      if (holds(tokens, token)) {
        return true;
      }
    }
    return false;
  }
};

}  // namespace

std::size_t answerLines(const std::vector<TextLine>& lines) {
  std::size_t count = 0;
  for (const TextLine& line : lines) {
    const std::optional<Number> n = numberAt(line.text);
    if (isBlankLine(line.text) || (isCommentLine(line.text) && !n.has_value())) {
      continue;
    }
    count += n.has_value() && isBlankLine(n->rest) ? 0U : 1U;
  }
  return count;
}

std::vector<std::vector<Slot>> matchAnswers(const std::vector<TextLine>& lines,
                                            const std::vector<Answering>& views,
                                            std::size_t expressions) {
  Alignment unused;
  return matchAnswers(lines, views, expressions, nullptr, unused);
}

std::vector<std::vector<Slot>> matchAnswers(const std::vector<TextLine>& lines,
                                            const std::vector<Answering>& views,
                                            std::size_t expressions,
                                            const MistakesOf& mistakes,
                                            Alignment& aligned) {
  std::vector<std::vector<Slot>> groups(expressions, std::vector<Slot>(views.size()));
  std::vector<std::vector<Given>> given(expressions);
  const std::size_t n = views.size();
  // Numbered where any line is.
  bool numbered = false;
  // "#2 a b +" is a numbered answer, "# Q2" a comment that numbers.
  const auto isComment = [](const TextLine& line) {
    return isCommentLine(line.text) && !numberAt(line.text).has_value();
  };
  for (const TextLine& line : lines) {
    numbered = numbered || (isComment(line) ? commentNumber(line.text).has_value()
                                            : numberAt(line.text).has_value());
  }
  if (numbered) {
    std::optional<std::size_t> current;
    std::size_t sequential = 0;  // lines before the first number, in order
    for (const TextLine& line : lines) {
      if (isBlankLine(line.text)) {
        continue;
      }
      if (isComment(line)) {
        if (const std::optional<std::size_t> k = commentNumber(line.text)) {
          current = *k - 1;
        }
        continue;
      }
      const std::optional<Number> number = numberAt(line.text);
      std::string_view text = line.text;
      std::optional<std::size_t> view;
      if (number.has_value()) {
        current = number->exercise - 1;
        view = number->view;
        text = number->rest;
        if (isBlankLine(text)) {
          continue;  // a number alone numbers the lines below it
        }
      }
      const std::size_t k =
          current.has_value() ? *current : sequential++ / std::max<std::size_t>(n, 1);
      if (k < expressions) {
        given[k].push_back({&line, text, view});
      }
    }
  } else {
    // The answers and the blank lines between them (and before the first):
    // where counting each such blank line as an answer gives as many as are
    // due, each is one left out.
    std::vector<const TextLine*> answers;
    std::vector<const TextLine*> withGaps;
    std::size_t blanks = 0;
    for (const TextLine& line : lines) {
      if (isCommentLine(line.text)) {
        continue;
      }
      if (isBlankLine(line.text)) {
        ++blanks;
        withGaps.push_back(nullptr);
        continue;
      }
      answers.push_back(&line);
      withGaps.push_back(&line);
    }
    while (!withGaps.empty() && withGaps.back() == nullptr) {
      withGaps.pop_back();  // blank lines after the last answer
    }
    const bool gapsAreSkips =
        blanks > 0 && answers.size() < expressions * n && withGaps.size() == expressions * n;
    // A file that marks the answers it leaves out ("?", "-") keeps its
    // answers where it put them.
    const bool marked = std::any_of(answers.begin(), answers.end(), [](const TextLine* line) {
      return marksLeftOut(labelOf(line->text).answer);
    });
    if (!gapsAreSkips && !marked && mistakes && n > 0 && !answers.empty() &&
        answers.size() < expressions * n) {
      const std::vector<std::size_t> at = alignByMistakes(answers, views, expressions, mistakes);
      if (!at.empty()) {
        for (std::size_t i = 0; i < answers.size(); ++i) {
          given[at[i] / n].push_back({answers[i], answers[i]->text, at[i] % n});
        }
        if (at.back() != answers.size() - 1) {
          aligned = {answers.front(), alignmentSaid(at, views)};
        }
        for (std::size_t k = 0; k < expressions; ++k) {
          fill(groups[k], given[k], views);
        }
        return groups;
      }
    }
    const std::vector<const TextLine*>& order = gapsAreSkips ? withGaps : answers;
    for (std::size_t i = 0; i < order.size() && n > 0; ++i) {
      if (order[i] != nullptr && i / n < expressions) {
        // In its own view's place, where the blank lines stand for views.
        given[i / n].push_back(
            {order[i], order[i]->text, gapsAreSkips ? std::optional(i % n) : std::nullopt});
      }
    }
  }
  for (std::size_t k = 0; k < expressions; ++k) {
    fill(groups[k], given[k], views);
  }
  return groups;
}

// For 2 expressions, 3 views and 5 answers it says "2 expressions, 6 answers with 3 views, and",
// then the answers' name and "5 answers".
std::optional<std::string> countsDiffer(std::string_view sheet,
                                        std::size_t expressions,
                                        std::size_t views,
                                        std::string_view answers,
                                        std::size_t answerLines) {
  const std::size_t due = expressions * views;
  if (due == answerLines) {
    return std::nullopt;
  }
  std::string says =
      std::string(sheet) + " has " + plural(expressions, "expression", "expressions");
  if (views > 1) {
    says += ", " + plural(due, "answer", "answers") + " with " + std::to_string(views) + " views,";
  }
  return says + " and " + std::string(answers) + " " + plural(answerLines, "answer", "answers");
}

GradedFile gradeAnswers(const std::vector<SheetExpression>& sheet,
                        const std::vector<Answering>& views,
                        const std::vector<TextLine>& lines,
                        const std::string& name,
                        Operators operators) {
  GradedFile file;
  file.tally.answers = name;
  // Headings are passed over as comments are: matched in a copy of the
  // lines where they are, the slots then point into `lines` again.
  const SheetWords known(sheet);
  std::vector<TextLine> copy;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (known.isHeading(lines[i])) {
      if (copy.empty()) {
        copy = lines;  // only where a heading is
      }
      copy[i].text = "#";
      if (known.couldAnswer(lines[i].text)) {
        file.headings.push_back(&lines[i]);
      }
    }
  }
  const std::vector<TextLine>& read = copy.empty() ? lines : copy;
  file.answerLines = answerLines(read);
  file.beyondSheet = file.answerLines > sheet.size() * views.size();
  file.trouble = file.beyondSheet;
  // An answer's mistakes for aligning it: as graded; where it cannot be
  // read, one for each of its bytes and one more, as many as any grade
  // could find; and never fewer than anywhere else where its expression
  // cannot be read, so that no answer is drawn there.
  const MistakesOf mistakes = [&sheet, operators](
                                  std::string_view answer, std::size_t k, Answering view) {
    const std::size_t unreadable = answer.size() + 1;
    if (sheet[k].tree == nullptr) {
      return kMostAlignment + unreadable;
    }
    try {
      const Grade g = grade(sheet[k].tree, view, answer, operators);
      return g.outOf - g.inPlace;
    } catch (const ExpressionError&) {
      return unreadable;
    }
  };
  auto groups = matchAnswers(read, views, sheet.size(), mistakes, file.aligned);
  const auto original = [&lines, &read](const TextLine* line) {
    return &lines[static_cast<std::size_t>(line - read.data())];
  };
  for (std::vector<Slot>& group : groups) {
    for (Slot& slot : group) {
      if (slot.line != nullptr) {
        const TextLine* const there = original(slot.line);
        slot.answer = std::string_view(
            there->text.data() + (slot.answer.data() - slot.line->text.data()), slot.answer.size());
        slot.line = there;
      }
    }
  }
  if (file.aligned.first != nullptr) {
    file.aligned.first = original(file.aligned.first);
  }
  for (std::size_t k = 0; k < sheet.size(); ++k) {
    for (std::size_t v = 0; v < views.size(); ++v) {
      const Slot& slot = groups[k][v];
      const SheetExpression& e = sheet[k];
      GradedAnswer a;
      a.expression = k;
      a.view = views[v];
      a.line = slot.line;
      a.record.answers = name;
      a.record.line = e.line;
      a.record.answerLine = slot.line != nullptr ? slot.line->number : 0;
      a.record.expression = e.text;
      a.record.view = nameOf(views[v]);
      a.record.exercise = k + 1;
      ++file.tally.graded;
      const auto troubled = [&](GradedAnswer::Outcome outcome, const std::string& why) {
        a.outcome = outcome;
        a.record.trouble = why;
        file.trouble = true;
      };
      if (e.tree == nullptr) {
        troubled(GradedAnswer::Outcome::kNoExpression, "the expression cannot be read");
      } else if (slot.line == nullptr) {
        a.outcome = GradedAnswer::Outcome::kNotGiven;
        a.record.verdict = Record::Verdict::kSkipped;
      } else if (!slot.trouble.empty()) {
        troubled(GradedAnswer::Outcome::kUnlabelled, slot.trouble);
      } else {
        // A label's bytes are read as blanks, so that an error's column is
        // the file's.
        const auto labelled = static_cast<std::size_t>(slot.answer.data() - slot.line->text.data());
        a.answer = std::string(labelled, ' ') + std::string(slot.answer);
        try {
          const Grade g = grade(e.tree, views[v], a.answer, operators);
          a.record.verdict = g.right     ? Record::Verdict::kRight
                             : g.skipped ? Record::Verdict::kSkipped
                                         : Record::Verdict::kWrong;
          a.record.score = scoreText(g);
          a.record.mistakes = g.mistakes;
          a.grade = g;
        } catch (const ExpressionError&) {
          a.error = std::current_exception();
          troubled(GradedAnswer::Outcome::kUnreadableAnswer, "the answer cannot be read as infix");
        }
      }
      countVerdict(file.tally, a.record.verdict);
      file.tally.score += tenThousandths(a.record.score);
      file.answers.push_back(std::move(a));
    }
  }
  return file;
}

std::string sheetLine(std::uint64_t number, const node* t, Notation notation) {
  std::ostringstream text;
  text << number << ". ";
  switch (notation) {
    case Notation::kInfix:
      writeInfix(t, text);
      break;
    case Notation::kPrefix:
      writePrefix(t, text);
      break;
    case Notation::kPostfix:
      writePostfix(t, text);
      break;
  }
  return text.str();  // the writer's newline ends it
}

std::string numberedAnswers(std::uint64_t number,
                            const std::vector<Answering>& views,
                            const node* key,
                            std::string_view filler) {
  const std::string head = std::to_string(number) + ". ";
  std::string lines;
  for (const Answering view : views) {
    lines += head;
    lines += nameOf(view);
    lines += ':';
    const std::string answer = key != nullptr ? keyOf(key, view) : std::string(filler);
    if (!answer.empty()) {
      lines += ' ';
      lines += answer;
    }
    lines += '\n';
  }
  return lines;
}

}  // namespace tree_traversal
