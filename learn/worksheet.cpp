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

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

Labelled labelOf(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && blank(line[at])) {
    ++at;
  }
  std::size_t end = at;
  while (end < line.size() && line[end] >= 'a' && line[end] <= 'z') {
    ++end;
  }
  if (end < line.size() && line[end] == ':') {
    if (const std::optional<Answering> view = gradedViewNamed(line.substr(at, end - at))) {
      return {view, line.substr(end + 1)};
    }
  }
  return {std::nullopt, line};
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
