// tree-walk's grading of a class: each answers file against the worksheet.
#include "tree-walk/grading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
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
#include <string_view>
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

// An answers file's lines, or none where it cannot be read, which is said;
// `cut` where it was too big to read whole, which is said too.
std::optional<std::vector<TextLine>> linesOf(const std::string& path,
                                             const Source& named,
                                             bool& cut) {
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
    // Every line: the numbers and the gaps place the answers. A file cut
    // short is graded as far as it was read, and is trouble.
    AnswerLines read = readAnswerLines(in);
    *lines = std::move(read.lines);
    if (!read.cut.empty()) {
      say(read.cut + ": the lines after it answer nothing", &named);
      cut = true;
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

// A count out of the sheet: "18 of 30 right, 12 skipped".
std::string outOf(const Tally& t) {
  return std::to_string(t.right) + " of " + std::to_string(t.graded) + " right" +
         (t.skipped > 0 ? ", " + std::to_string(t.skipped) + " skipped" : "");
}

}  // namespace

// Settings and stream are held by reference, so both must outlive this object.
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

void ClassGrading::tell(const std::string& text) {
  line(prefix_ + text);
  if (settings_.feedback.has_value()) {
    feedback_ += text;
    feedback_ += '\n';
  }
}

void ClassGrading::say(const GradedAnswer& a, const Source& answers) {
  const Exercise& e = exercises_[a.expression];
  std::string place;
  if (!e.place.empty()) {
    place += e.place + ": ";
  }
  if (views_.size() > 1) {
    place += std::string(nameOf(a.view)) + ": ";
  }
  switch (a.outcome) {
    case GradedAnswer::Outcome::kGraded:
      tell(place + a.grade->says);
      if (!a.grade->right) {
        wrong_ = true;
        if (settings_.reveal) {  // a skipped answer's key too, as any not right
          tell(place + "the key is " + keyOf(e.tree.get(), a.view));
        }
      }
      return;
    case GradedAnswer::Outcome::kNotGiven:
      tell(place + "skipped: no answer");
      wrong_ = true;
      if (settings_.reveal) {
        tell(place + "the key is " + keyOf(e.tree.get(), a.view));
      }
      return;
    case GradedAnswer::Outcome::kUnlabelled:
      tree_traversal::say(a.record.trouble, &answers, {a.line->number, 1});
      break;
    case GradedAnswer::Outcome::kUnreadableAnswer:
      try {
        std::rethrow_exception(a.error);
      } catch (const ExpressionError& error) {
        // An infix answer that is no expression, at its place in the file,
        // and with no note on notations: an answer is infix whatever it
        // reads as.
        ErrorSource known = wholeSource(a.answer, error);
        known.linesBefore = a.line->number - 1;
        known.whole = false;
        known.line = a.line->text;
        sayLines(writtenAs(
            diagnose(error, known, Notation::kInfix, width_, charset_, settings_.operators),
            kProgram,
            answers,
            FrontEnd::kCommandLine));
      }
      break;
    case GradedAnswer::Outcome::kNoExpression:
      break;
  }
  tell(place + "trouble: " + a.record.trouble);
}

void ClassGrading::gradeFile(const std::string& path, const std::vector<SheetExpression>& sheet) {
  const bool standard = path == "-";
  const std::string name = standard ? "standard input" : quotedName(path, charset_);
  const Source answers{name, !standard};
  const Source named{name, false};
  prefix_ = settings_.answers.size() > 1 ? name + ": " : "";
  feedback_.clear();
  // A file that cannot be read is said so, and graded as empty.
  bool cut = false;
  const std::optional<std::vector<TextLine>> read = linesOf(path, named, cut);
  const std::vector<TextLine> none;
  const std::vector<TextLine>& lines = read.has_value() ? *read : none;
  trouble_ = trouble_ || !read.has_value() || cut;
  GradedFile graded =
      gradeAnswers(sheet, views_, lines, standard ? "-" : path, settings_.operators);
  for (const TextLine* heading : graded.headings) {
    const std::string note =
        "passed over as a heading: it has words that no expression of the sheet has";
    tree_traversal::say(note, &answers, {heading->number, 1}, Severity::kNote);
    if (settings_.feedback.has_value()) {
      feedback_ += "note: line " + std::to_string(heading->number) + " " + note + "\n";
    }
  }
  if (const Alignment& aligned = graded.aligned; aligned.first != nullptr) {
    tree_traversal::say(aligned.says, &answers, {aligned.first->number, 1}, Severity::kNote);
    if (settings_.feedback.has_value()) {
      feedback_ += "note: " + aligned.says + "\n";
    }
  }
  bool typographic = false;
  for (GradedAnswer& a : graded.answers) {
    if (!typographic && a.grade.has_value() && a.grade->typographic) {
      typographic = true;  // said once for the file, at its first
      const std::string note = typesetNote();
      tree_traversal::say(note, &answers, {a.line->number, 1}, Severity::kNote);
      if (settings_.feedback.has_value()) {
        feedback_ += "note: " + note + "\n";
      }
    }
    say(a, answers);
    records_.push_back(std::move(a.record));
  }
  if (graded.beyondSheet) {
    tree_traversal::say(
        *countsDiffer(sheet_, exercises_.size(), views_.size(), name, graded.answerLines));
  }
  trouble_ = trouble_ || graded.trouble;
  const Tally& t = graded.tally;
  if (settings_.answers.size() > 1 || t.graded > 1) {
    line(prefix_ + outOf(t));
  }
  if (settings_.feedback.has_value()) {
    feedback_ +=
        outOf(t) + "; score " + decimalOf(t.score) + " of " + std::to_string(t.graded) + "\n";
    writeFeedback(path, name);
  }
  tallies_.push_back(t);
}

namespace {

// The first line of every feedback file, by which a later run knows it
// for its own and may write it again.
constexpr std::string_view kFeedbackMark = "# tree-walk feedback on ";

// Writes all of `text` to fd; the error where it cannot.
int writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Whether the open file is empty or a feedback file of tree-walk's.
bool isOwnFeedback(int fd, const struct stat& st) {
  if (st.st_size == 0) {
    return true;
  }
  char head[64] = {};
  const ssize_t n = pread(fd, head, kFeedbackMark.size(), 0);
  return n == static_cast<ssize_t>(kFeedbackMark.size()) &&
         std::string_view(head, kFeedbackMark.size()) == kFeedbackMark;
}

}  // namespace

void ClassGrading::writeFeedback(const std::string& path, const std::string& name) {
  const std::string& dir = *settings_.feedback;
  const std::size_t slash = path.find_last_of('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string target = dir + (dir.back() == '/' ? "" : "/") + base;
  const Source named{quotedName(target, charset_), false};
  const auto refuse = [this, &named](const std::string& why) {
    tree_traversal::say("no feedback written: " + why, &named);
    trouble_ = true;
  };
  if (base.empty() || base == "." || base == "..") {
    refuse("the answers file " + name + " names no file");
    return;
  }
  for (const std::string& done : fed_) {
    if (done == base) {
      refuse("it holds the feedback on another answers file of the same name");
      return;
    }
  }
  // The directory is made where it is not, but not its parents.
  const int at = mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST
                     ? -1
                     : open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (at < 0) {
    const Source folder{quotedName(dir, charset_), false};
    tree_traversal::say(std::string("no feedback written: ") + std::strerror(errno), &folder);
    trouble_ = true;
    return;
  }
  // Never through a symbolic link, which may lead out of the directory.
  const int fd = openat(at, base.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  const int openError = errno;
  close(at);
  if (fd < 0) {
    refuse(openError == ELOOP ? "it is a symbolic link" : std::strerror(openError));
    return;
  }
  struct stat st {};
  int error = fstat(fd, &st) != 0 ? errno : 0;
  if (error == 0 && !S_ISREG(st.st_mode)) {
    close(fd);
    refuse("it is not a regular file");
    return;
  }
  if (error == 0 && !isOwnFeedback(fd, st)) {
    close(fd);
    refuse("it is there already, and is no feedback of tree-walk's");
    return;
  }
  if (error == 0 && ftruncate(fd, 0) != 0) {
    error = errno;
  }
  if (error == 0) {
    error = writeAll(fd, std::string(kFeedbackMark) + name + "\n" + feedback_);
  }
  if (close(fd) != 0 && error == 0) {
    error = errno;
  }
  if (error != 0) {
    refuse(std::strerror(error));
    return;
  }
  fed_.push_back(base);
}

Status ClassGrading::gradeAll(bool troubleBefore) {
  trouble_ = troubleBefore;
  std::vector<SheetExpression> sheet;
  for (const Exercise& e : exercises_) {
    sheet.push_back(SheetExpression{e.line, e.text, e.tree.get()});
  }
  for (const std::string& path : settings_.answers) {
    gradeFile(path, sheet);
  }
  if (tallies_.size() > 1) {
    Tally all;
    for (const Tally& t : tallies_) {
      all.right += t.right;
      all.graded += t.graded;
      all.skipped += t.skipped;
    }
    line("all " + std::to_string(tallies_.size()) + " answers files: " + outOf(all));
  }
  if (settings_.report == Settings::Report::kJson) {
    writeJsonReport(records_, tallies_, out_);
  } else if (settings_.report == Settings::Report::kCsv) {
    writeCsvReport(records_, out_);
  } else if (settings_.report == Settings::Report::kCsvFiles) {
    writeCsvFiles(tallies_, out_);
  } else if (settings_.report == Settings::Report::kCsvExercises) {
    writeCsvExercises(records_, out_);
  } else {
    Output(out_).flush();
  }
  return trouble_ ? kUsage : wrong_ ? kFailed : kDone;
}

}  // namespace tree_traversal
