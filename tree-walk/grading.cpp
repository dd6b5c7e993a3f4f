// tree-walk's grading of a class: each answers file against the worksheet.
#include "tree-walk/grading.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "lib/output.h"
#include "programs/fd_buffers.h"
#include "tree-traversal/diagnosis.h"
#include "tree-traversal/errors.h"
#include "tree-traversal/grader.h"
#include "tree-traversal/lines.h"
#include "tree-traversal/worksheet.h"

namespace tree_traversal {

namespace {

// An answers file's lines, or none where it cannot be read, which is said.
std::optional<std::vector<TextLine>> linesOf(const std::string& path, const Source& named) {
  const bool standard = path == "-";
  const int fd = standard ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    say(std::strerror(errno), &named);
    return std::nullopt;
  }
  std::optional<std::vector<TextLine>> lines(std::in_place);
  // Its 64 KiB of buffer on the heap, as small stacks need.
  const auto buffer = std::make_unique<FdInput>(fd);
  std::istream in(buffer.get());
  try {
    LineReader reader(in);
    for (TextLine line; reader.next(line);) {
      lines->push_back(line);
    }
  } catch (const StreamError& e) {
    say(e.code().message(), &named);
    lines.reset();
  }
  if (!standard) {
    close(fd);
  }
  return lines;
}

}  // namespace

ClassGrading::ClassGrading(const Settings& settings,
                           std::ostream& out,
                           std::string sheet,
                           Charset charset,
                           std::size_t width)
    : settings_(settings), out_(out), sheet_(std::move(sheet)), charset_(charset), width_(width) {
  // Every view is one that can be graded where answers are (options.h);
  // a run that grades none has none to keep.
  for (const ViewOption* v : settings.views) {
    if (const std::optional<Answering> graded = v->graded()) {
      views_.push_back(*graded);
    }
  }
}

void ClassGrading::line(const std::string& text) {
  if (settings_.report != Settings::Report::kNone) {
    return;  // the report alone goes to standard output
  }
  Output o(out_);
  o.put(text);
  o.put('\n');
}

Record ClassGrading::record(const std::string& name,
                            const Exercise& e,
                            Answering view,
                            std::uint64_t answerLine) const {
  Record r;
  r.answers = name;
  r.line = e.line;
  r.answerLine = answerLine;
  r.expression = e.text;
  r.view = nameOf(view);
  return r;
}

void ClassGrading::gradeOne(const Exercise& e,
                            Answering view,
                            const Slot& slot,
                            const Source& answers,
                            const std::string& name,
                            Graded& graded) {
  std::string place = settings_.answers.size() > 1 ? name + ": " : "";
  if (!e.place.empty()) {
    place += e.place + ": ";
  }
  if (views_.size() > 1) {
    place += std::string(nameOf(view)) + ": ";
  }
  Record r = record(graded.tally.answers, e, view, slot.line->number);
  ++graded.tally.graded;
  const auto troubled = [&](const std::string& why) {
    r.trouble = why;
    line(place + "trouble: " + why);
    records_.push_back(std::move(r));
    graded.trouble = true;
  };
  if (e.tree == nullptr) {
    troubled("the expression cannot be read");
    return;
  }
  if (!slot.trouble.empty()) {
    say(slot.trouble, &answers, {slot.line->number, 1});
    troubled(slot.trouble);
    return;
  }
  // A label's bytes are read as blanks, so that an error's column is the
  // file's.
  const auto labelled = static_cast<std::size_t>(slot.answer.data() - slot.line->text.data());
  const std::string answer = std::string(labelled, ' ') + std::string(slot.answer);
  try {
    const Grade g = grade(e.tree.get(), view, answer, settings_.operators);
    r.verdict = g.right     ? Record::Verdict::kRight
                : g.skipped ? Record::Verdict::kSkipped
                            : Record::Verdict::kWrong;
    r.score = scoreText(g);
    r.mistakes = g.mistakes;
    line(place + g.says);
    if (g.right) {
      ++graded.tally.right;
    } else {
      wrong_ = true;
      if (settings_.reveal) {  // a skipped answer's key too
        line(place + "the key is " + keyOf(e.tree.get(), view));
      }
    }
    records_.push_back(std::move(r));
  } catch (const ExpressionError& error) {
    // An infix answer that is no expression, at its place in the file, and
    // with no note on notations: an answer is infix whatever it reads as.
    ErrorSource known = wholeSource(answer, error);
    known.linesBefore = slot.line->number - 1;
    known.whole = false;
    known.line = slot.line->text;
    sayLines(
        writtenAs(diagnose(error, known, Notation::kInfix, width_, charset_, settings_.operators),
                  kProgram,
                  answers,
                  FrontEnd::kCommandLine));
    troubled("the answer cannot be read as infix");
  }
}

void ClassGrading::gradeFile(const std::string& path) {
  const bool standard = path == "-";
  const std::string name = standard ? "standard input" : quotedName(path, charset_);
  const Source answers{name, !standard};
  const Source named{name, false};
  Graded graded;
  graded.tally.answers = standard ? "-" : path;
  const std::optional<std::vector<TextLine>> lines = linesOf(path, named);
  if (!lines.has_value()) {
    trouble_ = true;
    return;
  }
  const auto groups = matchAnswers(*lines, views_, exercises_.size());
  for (std::size_t k = 0; k < exercises_.size(); ++k) {
    for (std::size_t v = 0; v < views_.size(); ++v) {
      const Slot& slot = groups[k][v];
      if (slot.line != nullptr) {
        gradeOne(exercises_[k], views_[v], slot, answers, name, graded);
      }
    }
  }
  if (const std::optional<std::string> differ =
          countsDiffer(sheet_, exercises_.size(), views_.size(), name, lines->size())) {
    say(*differ);
    graded.trouble = true;
  }
  trouble_ = trouble_ || graded.trouble;
  const Tally& t = graded.tally;
  if (settings_.answers.size() > 1 || t.graded > 1) {
    line((settings_.answers.size() > 1 ? name + ": " : "") + std::to_string(t.right) + " of " +
         std::to_string(t.graded) + " right");
  }
  tallies_.push_back(t);
}

Status ClassGrading::gradeAll(bool troubleBefore) {
  trouble_ = troubleBefore;
  for (const std::string& path : settings_.answers) {
    gradeFile(path);
  }
  if (tallies_.size() > 1) {
    std::uint64_t right = 0;
    std::uint64_t graded = 0;
    for (const Tally& t : tallies_) {
      right += t.right;
      graded += t.graded;
    }
    line("all " + std::to_string(tallies_.size()) + " answers files: " + std::to_string(right) +
         " of " + std::to_string(graded) + " right");
  }
  if (settings_.report == Settings::Report::kJson) {
    writeJsonReport(records_, tallies_, out_);
  } else if (settings_.report == Settings::Report::kCsv) {
    writeCsvReport(records_, out_);
  } else {
    Output(out_).flush();
  }
  return trouble_ ? kUsage : wrong_ ? kFailed : kDone;
}

}  // namespace tree_traversal
