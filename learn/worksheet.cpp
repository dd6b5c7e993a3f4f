// Answers matched to a worksheet's expressions.
#include "tree-traversal/worksheet.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tree-traversal/front_end.h"
#include "tree-traversal/grader.h"
#include "tree-traversal/quoting.h"
#include "tree-traversal/report.h"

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

std::vector<std::vector<Slot>> matchAnswers(const std::vector<TextLine>& lines,
                                            const std::vector<Answering>& views,
                                            std::size_t expressions) {
  std::vector<std::vector<Slot>> groups(expressions, std::vector<Slot>(views.size()));
  const std::size_t n = views.size();
  for (std::size_t k = 0; k < expressions; ++k) {
    std::vector<Slot>& slots = groups[k];
    std::vector<const TextLine*> unlabelled;
    std::vector<Slot> troubled;
    for (std::size_t i = k * n; i < std::min(lines.size(), (k + 1) * n); ++i) {
      const TextLine& line = lines[i];
      const Labelled l = labelOf(line.text);
      if (!l.view.has_value()) {
        unlabelled.push_back(&line);
        continue;
      }
      const auto at = std::find(views.begin(), views.end(), *l.view);
      const std::string label = quotedWord(std::string(nameOf(*l.view)) + ":");
      if (at == views.end()) {
        troubled.push_back(
            {&line, l.answer, "the line is labelled " + label + ", which is not graded"});
        continue;
      }
      Slot& slot = slots[static_cast<std::size_t>(at - views.begin())];
      if (slot.line != nullptr) {
        troubled.push_back(
            {&line, l.answer, "a second line labelled " + label + " for one expression"});
        continue;
      }
      slot = {&line, l.answer, ""};
    }
    // The unlabelled lines answer, in order, the views that no label named;
    // a line that answers nothing takes a view left without one, to say so.
    std::size_t next = 0;
    const auto nextFree = [&]() {
      while (next < n && slots[next].line != nullptr) {
        ++next;
      }
      return next;
    };
    for (const TextLine* line : unlabelled) {
      if (nextFree() < n) {
        slots[next] = {line, line->text, ""};
      }
    }
    for (const Slot& t : troubled) {
      if (nextFree() < n) {
        slots[next] = t;
      }
    }
  }
  return groups;
}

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
  const auto groups = matchAnswers(lines, views, sheet.size());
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
      switch (a.record.verdict) {
        case Record::Verdict::kRight:
          ++file.tally.right;
          break;
        case Record::Verdict::kWrong:
          ++file.tally.wrong;
          break;
        case Record::Verdict::kSkipped:
          ++file.tally.skipped;
          break;
        case Record::Verdict::kTrouble:
          ++file.tally.trouble;
          break;
      }
      file.tally.score += tenThousandths(a.record.score);
      file.answers.push_back(std::move(a));
    }
  }
  return file;
}

}  // namespace tree_traversal
